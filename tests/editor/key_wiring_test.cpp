// The panel keys: what lights them, what a press does, their help captions, and the
// composing keys' seeds.
#include <cstring>

#include "editor/help.h"
#include "editor/ui/key.h"
#include "editor_fixture.h"

namespace vk::test {

// Looks keys up by id among the editor's direct children.
class KeyWiring : public EditorFixture {
protected:
    ui::Key& key(const char* id) {
        auto* k = find<ui::Key>(id);
        EXPECT_NE(k, nullptr) << id;
        return *k;
    }
    // Works out from alwaysLit and isLit whether a key should show lit now, without waiting for a
    // tick to update the key's lit field.
    bool lit(const char* id) {
        auto& k = key(id);
        return k.alwaysLit || (k.isLit && k.isLit());
    }
    // Compares the whole Part as raw bytes, so a change in any field makes the two differ.
    bool samePart(const Part& a, const Part& b) { return std::memcmp(&a, &b, sizeof(Part)) == 0; }
};

// A part key sets proc->selPart and marks the editor dirty at once, but lit fields change only on
// the next tick. The lane stays 7 across a switch to melody and back to pad. The four flag keys
// are exclusive: after each click, exactly the clicked one is lit.
TEST_F(KeyWiring, SelectionKeysLightForTheSelection) {
    key("partBass").onClick();
    EXPECT_EQ(proc->selPart, kBass);
    EXPECT_TRUE(impl().dirty);
    tick();
    EXPECT_TRUE(key("partBass").lit);
    EXPECT_FALSE(key("partMel").lit);
    EXPECT_FALSE(key("partPad").lit);

    key("partPad").onClick();
    key("lane7").onClick();
    EXPECT_EQ(proc->lane, 7);
    tick();
    EXPECT_TRUE(key("lane7").lit);
    key("partMel").onClick();
    tick();
    EXPECT_TRUE(key("lane0").lit) << "INVERT counts as NOTE on the melody";
    EXPECT_FALSE(key("lane7").lit);
    EXPECT_EQ(proc->lane, 7);
    key("partPad").onClick();
    tick();
    EXPECT_TRUE(key("lane7").lit);
    EXPECT_FALSE(key("lane0").lit);

    for (int f = 0; f < 4; ++f) {
        const juce::String id = "flag" + juce::String(f);
        key(id.toRawUTF8()).onClick();
        EXPECT_EQ(proc->flagMode, f);
        for (int g = 0; g < 4; ++g) EXPECT_EQ(lit(("flag" + juce::String(g)).toRawUTF8()), g == f) << f << " " << g;
    }
}

// Lanes 6 to 8 act only for the pad. On melody and bass they leave both lane and dirty untouched,
// while lane5 works for every part.
TEST_F(KeyWiring, PadLanesDoNothingForMelodyAndBass) {
    for (int part : {kMelody, kBass}) {
        proc->selPart = part;
        proc->lane = 2;
        for (const char* id : {"lane6", "lane7", "lane8"}) {
            impl().dirty = false;
            key(id).onClick();
            EXPECT_EQ(proc->lane, 2) << id;
            EXPECT_FALSE(impl().dirty) << id;
        }
        key("lane5").onClick();
        EXPECT_EQ(proc->lane, 5);
    }
    proc->selPart = kPad;
    impl().dirty = false;
    key("lane8").onClick();
    EXPECT_EQ(proc->lane, 8);
    EXPECT_TRUE(impl().dirty);
}

// diceAll and dice light through alwaysLit alone and have no isLit. The other keys listed have
// neither, so they are unlit both computed and after a tick.
TEST_F(KeyWiring, OnlyDiceAllAndDiceAreAlwaysLit) {
    tick();
    for (const char* id : {"diceAll", "dice"}) {
        EXPECT_TRUE(key(id).alwaysLit) << id;
        EXPECT_FALSE(key(id).isLit) << id;
    }
    for (const char* id : {"vary", "pagePrev", "pageNext", "lockBar", "clearBar", "unlockAll", "dragMel", "dragBass",
                           "dragPad", "dragAll"}) {
        EXPECT_FALSE(lit(id)) << id;
        EXPECT_FALSE(key(id).lit) << id;
    }
}

// Hovering sets helpKey to the key's id and its caption, with no value text. pagePrev then
// resolves to the same help row as "page" through the prefix lookup. The closing loop requires
// every key in the editor to have onHover.
TEST_F(KeyWiring, HoverCaptions) {
    struct Row {
        const char* id;
        const char* caption;
    };
    const Row rows[] = {{"pagePrev", "PREVIOUS"}, {"pageNext", "NEXT"},       {"dragAll", "DRAG ALL THREE"},
                        {"dragBass", "DRAG BASS"}, {"diceAll", "DICE ALL"},  {"lane0", "NOTE"},
                        {"flag3", "LOCK"},         {"partPad", "PAD"},       {"unlockAll", "UNLOCK ALL"}};
    for (const Row& r : rows) {
        ASSERT_TRUE(key(r.id).onHover) << r.id;
        key(r.id).onHover();
        EXPECT_EQ(impl().helpKey, r.id);
        EXPECT_EQ(impl().helpCaption, r.caption) << r.id;
        EXPECT_FALSE(impl().helpValueText) << r.id;
    }
    key("pagePrev").onHover();
    EXPECT_EQ(juce::String(helpTextFor(impl().helpKey)), juce::String(helpTextFor("page")));
    for (auto* child : editor->getChildren())
        if (auto* k = dynamic_cast<ui::Key*>(child)) EXPECT_TRUE(k->onHover) << k->id;
}

// Each DICE and each VARY click advances seedCounter by one, four in all. DICE gives a new seed
// each time. VARY keeps the seed, changes only varySeed and marks the editor dirty.
TEST_F(KeyWiring, DiceGivesANewIdeaAndVaryKeepsIt) {
    proc->selPart = kBass;
    const uint32_t counter = proc->seedCounter;
    const Part start = song().parts[kBass];
    key("dice").onClick();
    const Part first = song().parts[kBass];
    key("dice").onClick();
    const Part second = song().parts[kBass];
    EXPECT_EQ(proc->seedCounter, counter + 2);
    EXPECT_NE(first.seed, start.seed);
    EXPECT_NE(second.seed, first.seed);
    EXPECT_FALSE(samePart(first, second)) << "two DICE clicks, two parts";

    impl().dirty = false;
    key("vary").onClick();
    const Part varied = song().parts[kBass];
    key("vary").onClick();
    const Part variedAgain = song().parts[kBass];
    EXPECT_TRUE(impl().dirty);
    EXPECT_EQ(proc->seedCounter, counter + 4);
    EXPECT_EQ(varied.seed, second.seed) << "VARY keeps the idea";
    EXPECT_EQ(variedAgain.seed, second.seed);
    EXPECT_NE(varied.varySeed, second.varySeed);
    EXPECT_NE(variedAgain.varySeed, varied.varySeed);
}

// The whole song is copied before the click. DICE ALL must take one seed, bump songVersion by
// exactly one and change every part.
TEST_F(KeyWiring, DiceAllComposesTheWholeSong) {
    const auto before = std::make_unique<Song>(song());
    const uint32_t counter = proc->seedCounter;
    const int32_t version = proc->songVersion.load();
    impl().dirty = false;
    key("diceAll").onClick();
    EXPECT_EQ(proc->seedCounter, counter + 1);
    EXPECT_EQ(proc->songVersion.load(), version + 1) << "one commit";
    EXPECT_TRUE(impl().dirty);
    for (int p = 0; p < kPartCount; ++p) EXPECT_FALSE(samePart(song().parts[p], before->parts[p])) << p;
}

}  // namespace vk::test
