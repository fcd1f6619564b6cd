// What each knob and rocker shows, what turning it does, its detents, default and help.
#include <cstring>

#include "editor/layout.h"
#include "editor/ui/knob.h"
#include "editor/ui/rocker.h"
#include "editor_fixture.h"

namespace vk::test {

namespace {

// Counts a parameter's gesture starts and ends, and its value changes.
struct GestureCounter : juce::AudioProcessorParameter::Listener {
    // Counts gesture begins and ends, and value changes, across everything one test does.
    int begins = 0, ends = 0, changes = 0;
    bool changedOutsideGesture = false;
    void parameterValueChanged(int, float) override {
        ++changes;
        // When begins equals ends, no gesture is open, so a change at that moment was written
        // outside a gesture.
        if (begins == ends) changedOutsideGesture = true;
    }
    // Chooses which counter to raise by the starting flag.
    void parameterGestureChanged(int, bool starting) override { ++(starting ? begins : ends); }
};

}  // namespace

class Wiring : public EditorFixture {
protected:
    vk::ui::Knob& knob(const char* id) {
        auto* k = find<vk::ui::Knob>(id);
        EXPECT_NE(k, nullptr) << id;
        return *k;
    }
    juce::RangedAudioParameter& param(const juce::String& id) { return *proc->apvts.getParameter(id); }
    // Takes a plain value in the parameter's own units and converts it to the 0..1 range before
    // setting it with host notification. For example, transpose -7 becomes its normalised
    // position.
    void setPlain(const juce::String& id, float v) {
        auto& p = param(id);
        p.setValueNotifyingHost(p.convertTo0to1(v));
    }
    juce::String hoverText(vk::ui::Knob& k) {
        k.onHover();
        return impl().helpValueText ? impl().helpValueText() : juce::String("<none>");
    }
    // Sends a left-button event at the component's centre with a click count of 2.
    void doubleClick(juce::Component& c) {
        const juce::Point<float> centre = c.getLocalBounds().getCentre().toFloat();
        c.mouseDoubleClick(mouseEvent(c, centre, centre, juce::ModifierKeys::leftButtonModifier, 2));
    }
};

TEST_F(Wiring, SteppedSongKnobsHaveTheirDetentsDefaultsAndSetters) {
    struct Case {
        const char* id;
        int steps;
        int defaultIndex;
        int index;                         // turned to this detent
        std::function<int(const vk::Song&)> field;  // what the song shows afterwards
        int expected;
    };
    const Case cases[] = {
        {"key", 12, 9, 4, [](const vk::Song& s) { return s.key; }, 4},
        {"scale", 10, 1, 6, [](const vk::Song& s) { return s.scale; }, 6},
        {"length", 5, 1, 4, [](const vk::Song& s) { return s.bars; }, 64},
        {"grid", 5, 2, 1, [](const vk::Song& s) { return s.parts[0].grid; }, 1},
        {"follow", 5, 0, 4, [](const vk::Song& s) { return s.parts[0].follow; }, 4},
    };
    for (const auto& c : cases) {
        auto& k = knob(c.id);
        EXPECT_EQ(k.numSteps, c.steps) << c.id;
        EXPECT_FLOAT_EQ(k.defaultValue, static_cast<float>(c.defaultIndex) / static_cast<float>(c.steps - 1)) << c.id;
        tick();
        k.setValue(static_cast<float>(c.index) / static_cast<float>(c.steps - 1));
        EXPECT_EQ(c.field(song()), c.expected) << c.id;
        EXPECT_TRUE(impl().dirty) << c.id;
        // The knob must stay on the detent it was set to, within 1e-6, after the song edit feeds
        // back.
        EXPECT_NEAR(k.getValue(), static_cast<float>(c.index) / static_cast<float>(c.steps - 1), 1e-6f) << c.id;
    }
}

// BASS is selected and every knob is driven to 0, then double-clicked. The expected defaults are
// key 9, scale 1, 16 bars, grid 2, follow 0 and trait0 0.5. MELODY's grid staying at 2 shows the
// per-part knobs touched only part 1.
TEST_F(Wiring, DoubleClickRestoresEachDefault) {
    proc->selPart = 1;  // BASS: the per-part knobs act on it
    for (const char* id : {"key", "scale", "length", "grid", "follow", "trait0"}) knob(id).setValue(0.0f);
    ASSERT_NE(song().key, 9);
    for (const char* id : {"key", "scale", "length", "grid", "follow", "trait0"}) doubleClick(knob(id));
    EXPECT_EQ(song().key, 9);
    EXPECT_EQ(song().scale, 1);
    EXPECT_EQ(song().bars, 16);
    EXPECT_EQ(song().parts[1].grid, 2);
    EXPECT_EQ(song().parts[1].follow, 0);
    EXPECT_FLOAT_EQ(song().parts[1].traits[0], 0.5f);  // MELODY's default, not BASS's 0.55
    EXPECT_EQ(song().parts[0].grid, 2);
}

// These knobs copy numSteps, default and current value from their parameters. Swing, gate, vel,
// chance and accent are expected to have numSteps 0. The m_ ids are used because MELODY is the
// part selected at the start.
TEST_F(Wiring, ParameterKnobsTakeDetentsAndDefaultsFromTheirParameters) {
    struct Case {
        const char* id;
        const char* param;
        int steps;
    };
    const Case cases[] = {{"out", "out", 4},          {"swing", "swing", 0},      {"transpose", "transpose", 49},
                          {"shift", "shift", 15},     {"oct", "m_oct", 5},        {"gate", "m_gate", 0},
                          {"vel", "m_vel", 0},        {"chance", "m_chance", 0},  {"accent", "m_accent", 0}};
    for (const auto& c : cases) {
        auto& k = knob(c.id);
        EXPECT_EQ(k.numSteps, c.steps) << c.id;
        EXPECT_FLOAT_EQ(k.defaultValue, param(c.param).getDefaultValue()) << c.id;
        EXPECT_FLOAT_EQ(k.getValue(), param(c.param).getValue()) << c.id;
    }
}

// A drag, a double click and a wheel move must each write inside exactly one begin/end pair: three
// pairs in all, with no change outside them.
TEST_F(Wiring, ParameterWritesHappenInsideGestures) {
    GestureCounter counter;
    param("transpose").addListener(&counter);
    auto& k = knob("transpose");
    // The press at 29,29 is followed by three moves upward to y 0.
    pressDragRelease(k, {29, 29}, {{29, 20}, {29, 10}, {29, 0}});
    doubleClick(k);
    k.mouseWheelMove(mouseEvent(k, {29, 29}, {29, 29}), wheel(1.0f));
    param("transpose").removeListener(&counter);
    EXPECT_GT(counter.changes, 0);
    EXPECT_EQ(counter.begins, counter.ends);
    EXPECT_EQ(counter.begins, 3);
    EXPECT_FALSE(counter.changedOutsideGesture);
}

// oct has 5 detents around 0, shown with a sign. vel 0.667 is shown rounded to 67 %. Key's default
// index 9 reads A. Scale 1 reads MINOR, and scale 6/9 reads HARMONIC MINOR.
TEST_F(Wiring, HelpValueTexts) {
    proc->selPart = 1;
    setPlain("b_oct", 1.0f);
    EXPECT_EQ(hoverText(knob("oct")), "BASS  +1");
    EXPECT_EQ(impl().helpCaption, "OCTAVE");
    EXPECT_EQ(impl().helpKey, "oct");
    setPlain("b_oct", -2.0f);
    EXPECT_EQ(hoverText(knob("oct")), "BASS  -2");
    proc->selPart = 0;
    EXPECT_EQ(hoverText(knob("gate")), "MELODY  x 1.00");
    setPlain("m_vel", 0.667f);
    EXPECT_EQ(hoverText(knob("vel")), "MELODY  67 %");
    setPlain("transpose", 12.0f);
    EXPECT_EQ(hoverText(knob("transpose")), "+12 SEMITONES");
    setPlain("transpose", 0.0f);
    EXPECT_EQ(hoverText(knob("transpose")), "0 SEMITONES");
    setPlain("transpose", -7.0f);
    EXPECT_EQ(hoverText(knob("transpose")), "-7 SEMITONES");
    setPlain("shift", -3.0f);
    EXPECT_EQ(hoverText(knob("shift")), "-3 SCALE STEPS");
    EXPECT_EQ(hoverText(knob("out")), "ALL PARTS");
    EXPECT_EQ(hoverText(knob("swing")), "0 %");
    EXPECT_EQ(hoverText(knob("key")), "A");
    EXPECT_EQ(hoverText(knob("scale")), "MINOR");
    knob("scale").setValue(6.0f / 9.0f);
    EXPECT_EQ(hoverText(knob("scale")), "HARMONIC MINOR");
    EXPECT_EQ(hoverText(knob("length")), "16 BARS");
    EXPECT_EQ(hoverText(knob("grid")), "1/16");
    EXPECT_EQ(hoverText(knob("follow")), "FREE");
    // Trait 3 reads 20 % and sets the caption to POLYMETER.
    EXPECT_EQ(hoverText(knob("trait3")), "20 %");
    EXPECT_EQ(impl().helpCaption, "POLYMETER");
}

// One mouseDown on the rocker must flip link from OFF to ON inside a single begin/end pair, and
// the help text must follow the new state.
TEST_F(Wiring, RockersToggleTheirParametersInOneGesture) {
    auto* link = find<vk::ui::Rocker>("link");
    ASSERT_NE(link, nullptr);
    link->onHover();
    EXPECT_EQ(impl().helpValueText(), "OFF");
    EXPECT_EQ(impl().helpCaption, "LINK");
    GestureCounter counter;
    param("link").addListener(&counter);
    link->mouseDown(mouseEvent(*link, {21, 31}, {21, 31}, juce::ModifierKeys::leftButtonModifier));
    param("link").removeListener(&counter);
    EXPECT_TRUE(link->getState());
    EXPECT_EQ(counter.begins, 1);
    EXPECT_EQ(counter.ends, 1);
    EXPECT_FALSE(counter.changedOutsideGesture);
    EXPECT_EQ(impl().helpValueText(), "ON");

    auto* mute = find<vk::ui::Rocker>("mute");
    // The mute caption takes the name of whichever part is selected, while the value reads ON for
    // each part.
    for (int part = 0; part < 3; ++part) {
        proc->selPart = part;
        mute->onHover();
        EXPECT_EQ(impl().helpCaption, juce::String(vk::layout::partNames[part]));
        EXPECT_EQ(impl().helpValueText(), "ON");
    }
    // Setting p_on to 0 turns the rocker off and shows MUTED. setState(true) must write the raw
    // value back above 0.5.
    setPlain("p_on", 0.0f);
    EXPECT_FALSE(mute->getState());
    EXPECT_EQ(impl().helpValueText(), "MUTED");
    mute->setState(true);
    EXPECT_GT(proc->apvts.getRawParameterValue("p_on")->load(), 0.5f);
}

// Part 2 has grid 4 and follow 3. Over 5 detents these read 1.0 and 3/4 = 0.75. p_oct -1 sits at
// index 1 of 4, which is 0.25. Only selection and a tick change these knobs, so the song version
// must not move.
TEST_F(Wiring, PerPartKnobsFollowTheSelectionWithoutAnEdit) {
    proc->editSong([](vk::Song& s) {
        s.parts[2].grid = 4;
        s.parts[2].follow = 3;
        s.parts[2].traits[5] = 0.9f;
    });
    setPlain("p_gate", 1.5f);
    setPlain("p_oct", -1.0f);
    const int32_t version = proc->songVersion.load();
    proc->selPart = 2;
    tick();
    EXPECT_FLOAT_EQ(knob("grid").getValue(), 1.0f);
    EXPECT_FLOAT_EQ(knob("follow").getValue(), 0.75f);
    EXPECT_FLOAT_EQ(knob("trait5").getValue(), 0.9f);
    EXPECT_FLOAT_EQ(knob("gate").getValue(), param("p_gate").getValue());
    EXPECT_FLOAT_EQ(knob("oct").getValue(), 0.25f);
    EXPECT_EQ(proc->songVersion.load(), version);
}

// 0.5 over 5 detents is index 2, the grid part 0 already has. The song bytes, its version and page
// 3 must all stay unchanged, yet dirty is set.
TEST_F(Wiring, GridOnTheCurrentGridChangesNothingButRepaints) {
    proc->knobPage[0] = 3;
    tick();
    const auto before = std::make_unique<vk::Song>(song());
    const int32_t version = proc->songVersion.load();
    knob("grid").setValue(0.5f);  // 1/16 already
    EXPECT_EQ(proc->songVersion.load(), version);
    EXPECT_EQ(std::memcmp(before.get(), &song(), sizeof(vk::Song)), 0);
    EXPECT_EQ(proc->knobPage[0], 3);
    EXPECT_TRUE(impl().dirty);
}

// BASS steps 0, 3, 6, 9, 12 and 15 are locked with notes i - 5. The drag sends four moves, two of
// them far past each end. Every trait must stay finite within 0..1, and each locked step must stay
// byte-identical after recomposition.
TEST_F(Wiring, CharacterDragRecomposesOnEveryEventAndKeepsLockedSteps) {
    proc->editSong([](vk::Song& s) {
        for (int i = 0; i < 16; i += 3) {
            s.parts[1].steps[i].lock = 1;
            s.parts[1].steps[i].on = 1;
            s.parts[1].steps[i].note = static_cast<int8_t>(i - 5);
        }
    });
    proc->selPart = 1;
    const auto locked = std::make_unique<vk::Song>(song());
    auto& k = knob("trait0");
    const int32_t version = proc->songVersion.load();
    // Far beyond both ends: values stay finite and inside 0..1.
    pressDragRelease(k, {33, 33}, {{33, 20}, {33, -400}, {33, 900}, {33, 30}});
    // Four move events, each with at least two commits, give at least 8 version steps.
    EXPECT_GE(proc->songVersion.load() - version, 4 * 2);  // the value commit and the recomposed part, per event
    for (int step = 0; step < 16; step += 3)
        EXPECT_EQ(std::memcmp(&song().parts[1].steps[step], &locked->parts[1].steps[step], sizeof(vk::Step)), 0);
    for (int part = 0; part < 3; ++part)
        for (float t : song().parts[part].traits) {
            EXPECT_TRUE(std::isfinite(t));
            EXPECT_GE(t, 0.0f);
            EXPECT_LE(t, 1.0f);
        }
    // A NaN set directly on the knob must not reach the song as a non-finite trait.
    k.setValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(std::isfinite(song().parts[1].traits[0]));
}

}  // namespace vk::test
