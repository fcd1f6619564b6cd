// Where the controls stand, in which order they lie, and the label layer's marks.
#include <set>

#include "editor/layout.h"
#include "editor/ui/key.h"
#include "editor/ui/knob.h"
#include "editor/ui/rocker.h"
#include "editor_fixture.h"

namespace vk::test {

namespace layout = vk::layout;
using Layout = EditorFixture;

// Each case names a control by id and the exact bounds it must get in editor coordinates. The
// table mixes knobs, rockers and keys.
TEST_F(Layout, EveryControlStandsWhereItsRowPutsIt) {
    struct Case {
        const char* id;
        juce::Rectangle<int> bounds;
    };
    const Case cases[] = {
        {"key", {77, 103, 58, 58}},         {"length", {82, 234, 48, 48}},   {"trait0", {527, 83, 66, 66}},
        {"trait7", {839, 211, 66, 66}},     {"out", {1212, 88, 48, 48}},     {"link", {1305, 79, 42, 62}},
        {"mute", {263, 649, 42, 62}},       {"shift", {255, 789, 58, 58}},   {"diceAll", {196, 232, 132, 54}},
        {"dice", {914, 84, 72, 56}},        {"pageNext", {1312, 500, 50, 46}}, {"lane8", {1104, 502, 94, 42}},
        {"flag3", {684, 775, 94, 42}},      {"dragAll", {1182, 279, 180, 37}},
    };
    for (const auto& c : cases) {
        // find returns null when the id belongs to a different type. The lookup therefore tries
        // Knob, then Rocker, then Key, and fails only if none matches.
        juce::Component* control = find<vk::ui::Knob>(c.id);
        if (control == nullptr) control = find<vk::ui::Rocker>(c.id);
        if (control == nullptr) control = find<vk::ui::Key>(c.id);
        ASSERT_NE(control, nullptr) << c.id;
        EXPECT_EQ(control->getBounds(), c.bounds) << c.id;
    }
    EXPECT_EQ(impl().display.getBounds(), juce::Rectangle<int>(40, 328, 1320, 134));
    EXPECT_EQ(impl().stepBank.getBounds(), juce::Rectangle<int>(422, 554, 930, 182));
}

TEST_F(Layout, ChildrenLieInTableOrderAboveTheDisplayAndTheStepBank) {
    const auto& children = editor->getChildren();
    // The display and step bank come first. After them comes one child per knob-table row, then
    // one per key-table row.
    ASSERT_EQ(children.size(), 2 + layout::kKnobRowCount + layout::kKeyRowCount);
    EXPECT_EQ(children[0], &impl().display);
    EXPECT_EQ(children[1], &impl().stepBank);
    for (int i = 0; i < layout::kKnobRowCount; ++i) {
        const auto* knob = dynamic_cast<vk::ui::Knob*>(children[2 + i]);
        const auto* rocker = dynamic_cast<vk::ui::Rocker*>(children[2 + i]);
        // A child that is neither a knob nor a rocker gets an empty id, which then fails the
        // comparison with the table.
        const juce::String id = knob != nullptr ? knob->id : rocker != nullptr ? rocker->id : juce::String();
        EXPECT_EQ(id, juce::String(layout::knobTable[i].id)) << i;
        // A row of kind kRocker must be built as a Rocker, and any other row as a Knob.
        EXPECT_EQ(rocker != nullptr, layout::knobTable[i].kind == layout::kRocker) << i;
    }
    for (int i = 0; i < layout::kKeyRowCount; ++i) {
        const auto* key = dynamic_cast<vk::ui::Key*>(children[2 + layout::kKnobRowCount + i]);
        ASSERT_NE(key, nullptr) << i;
        EXPECT_EQ(key->id, juce::String(layout::keyTable[i].id));
    }
    // Knobs and rockers share the knob table, which here yields 22 knobs and 2 rockers.
    EXPECT_EQ(impl().knobs.size(), 22);
    EXPECT_EQ(impl().rockers.size(), 2);
    EXPECT_EQ(impl().keys.size(), 28);
}

// Kind and label depend on the id alone. Flag keys are of kind lane, and the page keys get an
// empty label. idNumber reads a trailing number and gives 0 when there is none.
TEST(LayoutTables, KeysTakeTheirKindLabelAndExtrasFromTheirId) {
    struct Case {
        const char* id;
        const char* kind;
        const char* label;
    };
    const Case cases[] = {
        {"partMel", "part", "MELODY"},  {"partBass", "part", "BASS"},      {"partPad", "part", "PAD"},
        {"dragMel", "drag", "DRAG MELODY"}, {"dragAll", "drag", "DRAG ALL THREE"}, {"lane6", "lane", "VOICING"},
        {"flag3", "lane", "LOCK"},      {"diceAll", "diceAll", "DICE ALL"}, {"vary", "dice", "VARY"},
        {"pagePrev", "page", ""},       {"clearBar", "bar", "CLEAR THESE"}, {"unlockAll", "bar", "UNLOCK ALL"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(layout::keyKind(c.id), juce::String(c.kind)) << c.id;
        EXPECT_EQ(layout::keyLabel(c.id), juce::String(c.label)) << c.id;
    }
    EXPECT_EQ(layout::idNumber("trait3"), 3);
    EXPECT_EQ(layout::idNumber("lane8"), 8);
    EXPECT_EQ(layout::idNumber("dice"), 0);
}

// Keys of one kind can still differ: dice is always lit while vary is not. The two page keys get
// arrows of opposite sign.
TEST_F(Layout, KeyExtrasFollowTheTable) {
    EXPECT_FLOAT_EQ(find<vk::ui::Key>("diceAll")->labelSize, 11.5f);
    EXPECT_FLOAT_EQ(find<vk::ui::Key>("partBass")->labelSize, 10.4f);
    EXPECT_FLOAT_EQ(find<vk::ui::Key>("lockBar")->labelSize, 9.6f);
    EXPECT_TRUE(find<vk::ui::Key>("diceAll")->alwaysLit);
    EXPECT_TRUE(find<vk::ui::Key>("dice")->alwaysLit);
    EXPECT_FALSE(find<vk::ui::Key>("vary")->alwaysLit);
    EXPECT_EQ(find<vk::ui::Key>("pagePrev")->arrow, -2);
    EXPECT_EQ(find<vk::ui::Key>("pageNext")->arrow, 2);
}

TEST(LabelPlacement, KeyKnobLabelsRunAroundTheSweep) {
    // The key knob carries 12 detent labels. Those left of the sweep's top are right-justified,
    // those at the top are centred, and those to its right are left-justified.
    const auto& key = *layout::findKnobRow("key");
    struct Case {
        int i;
        juce::Justification justification;
    };
    const Case cases[] = {
        {0, juce::Justification::centredRight},  // C, lower left
        {1, juce::Justification::centredRight},  {5, juce::Justification::centred},  // F, next to the top
        {6, juce::Justification::centred},       // F#
        {10, juce::Justification::centredLeft},  // A#, lower right
        {11, juce::Justification::centredLeft},  // B
    };
    for (const auto& c : cases)
        EXPECT_EQ(layout::detentLabelPlace(key, c.i, 12).justification.getFlags(), c.justification.getFlags()) << c.i;
    // A centred label is moved 22 to the left of its point, so it straddles it.
    const auto f = layout::detentLabelPlace(key, 5, 12).area;
    // Detent 5 of 12 on a sweep from -150 to 150 degrees sits at -150 + 300·5/11 = -150/11
    // degrees. The 106 is the key knob's centre, 77 + 58/2.
    EXPECT_NEAR(f.getX(), 106.0f + 37.0f * std::sin(-150.0f / 11.0f * 0.017453292f) - 22.0f, 1e-3f);
    EXPECT_FLOAT_EQ(f.getWidth(), 44.0f);
}

// The gap is not set by the label count alone. Length and transpose both carry 5 labels yet get 12
// and 20, and rows without labels get 22.
TEST(LabelPlacement, CaptionGapsDependOnLabelsAndSweep) {
    struct Case {
        const char* id;
        int labels;
        int gap;
    };
    const Case cases[] = {{"key", 12, 20}, {"out", 4, 12}, {"length", 5, 12}, {"gate", 0, 22}, {"trait0", 0, 22},
                          {"transpose", 5, 20}};
    for (const auto& c : cases) EXPECT_EQ(layout::captionGap(*layout::findKnobRow(c.id), c.labels), c.gap) << c.id;
}

TEST_F(Layout, LabelLayerIsTransparentButWhereItDrawsCream) {
    // The layer holds two pixels per editor unit, so each editor point and area is doubled before
    // sampling.
    const juce::Image& layer = impl().labelLayer;
    ASSERT_EQ(layer.getWidth(), 2800);
    ASSERT_EQ(layer.getHeight(), 1800);
    ASSERT_TRUE(layer.hasAlphaChannel());
    // Points far from every text, mark and rule: inside knobs, keys and the display.
    const juce::Point<int> empty[] = {{106, 132}, {560, 116}, {872, 244}, {700, 395}, {262, 259},
                                      {1300, 400}, {800, 650}, {150, 620}, {1082, 128}};
    for (auto p : empty) EXPECT_EQ(layer.getPixelAt(p.x * 2, p.y * 2).getAlpha(), 0) << p.toString();

    // Somewhere inside each of these areas the layer draws opaque cream.
    const juce::Rectangle<int> inked[] = {
        {1190, 838, 170, 26},  // VELKORA
        {30, 26, 316, 18},     // SEQUENCE
        {350, 26, 640, 18},    // CHARACTER
        {527, 169, 66, 13},    // DENSITY
        {366, 516, 66, 13},    // KNOBS
        {366, 760, 988, 2},    // the rule across the steps
    };
    for (auto area : inked) {
        // A pixel counts as cream when it is nearly opaque and bright in all three channels. More
        // than 20 such pixels must lie within each doubled area.
        int cream = 0;
        for (int y = area.getY() * 2; y < area.getBottom() * 2; ++y)
            for (int x = area.getX() * 2; x < area.getRight() * 2; ++x) {
                const auto c = layer.getPixelAt(x, y);
                if (c.getAlpha() > 250 && c.getRed() > 235 && c.getGreen() > 230 && c.getBlue() > 220) ++cream;
            }
        EXPECT_GT(cream, 20) << area.toString();
    }
}

}  // namespace vk::test
