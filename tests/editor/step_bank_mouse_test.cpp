// The step bank under synthesised mouse events: knob drags per lane, the wheel,
// double-clicks, key presses and painting drags, and columns without a step.
#include <cmath>

#include "editor/lane_table.h"
#include "step_bank_fixture.h"

namespace vk::test {

using StepBankMouse = StepBankFixture;

// Pixels of vertical travel for the whole range of a lane.
float travel(VelkoraEditor::Impl& impl, int lane, bool shift) {
    // Lanes with fewer than two detents are continuous, with 180 pixels for the full range or 700
    // with Shift; detented lanes take 9 pixels a detent with a floor of 90, so a 22-detent lane
    // takes 198 and any lane of up to 10 detents takes 90.
    const int d = impl.laneDetents(lane);
    return d < 2 ? (shift ? 700.0f : 180.0f) : static_cast<float>(std::max(90, 9 * d));
}

TEST_F(StepBankMouse, KnobDragTravelPerLane) {
    struct Row {
        int part, lane;
        float pixels;  // full range, without Shift
    };
    // The figures follow travel(): melody and bass NOTE at 198 is 22 detents, pad NOTE at 135 is
    // 15, pad lane 6 at 108 is 12, and each 180 is a continuous lane.
    const Row rows[] = {{kMelody, 0, 198}, {kBass, 0, 198}, {kPad, 0, 135}, {kMelody, 1, 180}, {kMelody, 2, 180},
                        {kBass, 3, 180},   {kBass, 4, 180}, {kMelody, 5, 90}, {kPad, 6, 108},   {kPad, 7, 90},
                        {kPad, 8, 90}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "part " << r.part << " lane " << r.lane);
        show(r.part, 2, 16);
        proc->lane = r.lane;
        ASSERT_FLOAT_EQ(travel(impl(), r.lane, false), r.pixels);
        const int d = impl().laneDetents(r.lane);
        // Start every drag from the bottom of the range.
        edit([this, r](Song& s) { impl().setLaneValue(s.parts[r.part].steps[5], r.lane, 0.0f); });
        ASSERT_FLOAT_EQ(impl().laneValue(step(r.part, 5), r.lane), 0.0f);

        const auto at = knobPoint(5);
        press(at);
        // Upwards raises; x does not count, the pressed column is edited wherever the pointer is.
        dragTo(at.translated(300.0f, -r.pixels), at);
        EXPECT_FLOAT_EQ(impl().laneValue(step(r.part, 5), r.lane), 1.0f);
        dragTo(at.translated(0.0f, -2.0f * r.pixels), at);
        EXPECT_FLOAT_EQ(impl().laneValue(step(r.part, 5), r.lane), 1.0f) << "held at the top";
        // Continuous lanes: half of 180 pixels gives 0.5, and with Shift 350 of 700 pixels gives
        // the same 0.5.
        if (d < 2) {
            dragTo(at.translated(0.0f, -r.pixels * 0.5f), at);
            EXPECT_NEAR(impl().laneValue(step(r.part, 5), r.lane), 0.5f, 1e-5f);
            dragTo(at.translated(0.0f, -350.0f), at, juce::ModifierKeys::shiftModifier);
            EXPECT_NEAR(impl().laneValue(step(r.part, 5), r.lane), 0.5f, 1e-5f) << "Shift: 700 pixels";
        } else {
            // Short of the top by more than half a detent's pixels stays below it.
            const float shortOfTop = std::ceil(r.pixels * 0.5f / static_cast<float>(d - 1)) + 1.0f;
            dragTo(at.translated(0.0f, -(r.pixels - shortOfTop)), at);
            EXPECT_NEAR(impl().laneValue(step(r.part, 5), r.lane), 1.0f - 1.0f / static_cast<float>(d - 1), 1e-5f);
        }
        // 1000 pixels down overshoots any range and clamps at 0.
        dragTo(at.translated(0.0f, 1000.0f), at);
        EXPECT_FLOAT_EQ(impl().laneValue(step(r.part, 5), r.lane), 0.0f) << "held at the bottom";
        release(at, at);
        EXPECT_EQ(bank().pressedColumn, -1);
        EXPECT_EQ(step(r.part, 4).on + step(r.part, 6).on, 0) << "neighbours untouched";
    }
}

// Each drag event writes the song once, even when the pointer has not moved, so two drags bump the
// version by two.
TEST_F(StepBankMouse, EveryDragEventCommitsAndNoteSwitchesTheStepOn) {
    show(kMelody, 2, 16);
    proc->lane = 0;
    const auto at = knobPoint(3);
    press(at);
    EXPECT_EQ(step(kMelody, 3).on, 0) << "a press in the knob row changes nothing";
    const int32_t before = version();
    dragTo(at, at);
    dragTo(at, at);
    EXPECT_EQ(version(), before + 2);
    EXPECT_EQ(step(kMelody, 3).on, 1);
    release(at, at);

    proc->lane = 1;  // VELOCITY leaves `on` alone
    edit([](Song& s) { s.parts[kMelody].steps[4].on = 0; });
    press(knobPoint(4));
    // 18 of VELOCITY's 180 pixels is 0.1 of the range, taking the default 0.7 to 0.8 without
    // turning the step on.
    dragTo(knobPoint(4).translated(0, -18), knobPoint(4));
    release(knobPoint(4), knobPoint(4));
    EXPECT_NEAR(step(kMelody, 4).velocity, 0.8f, 1e-5f);
    EXPECT_EQ(step(kMelody, 4).on, 0);
}

// A detented lane steps one detent per wheel event whatever the size of deltaY, and only its sign
// picks the direction: RATCHET goes 1→2→3→2→3.
TEST_F(StepBankMouse, WheelMovesOneDetentPerEvent) {
    show(kMelody, 2, 16);
    proc->lane = 5;  // RATCHET
    turn(knobPoint(2), 0.05f);
    EXPECT_EQ(step(kMelody, 2).ratchet, 2);
    turn(knobPoint(2), 3.0f);
    EXPECT_EQ(step(kMelody, 2).ratchet, 3);
    turn(knobPoint(2), -0.01f);
    EXPECT_EQ(step(kMelody, 2).ratchet, 2);
    turn(keyPoint(2), 1.0f);
    EXPECT_EQ(step(kMelody, 2).ratchet, 3) << "the wheel works over the key row too";

    // A continuous lane moves by deltaY × 0.2: 0.7 + 0.25 × 0.2 = 0.75; a deltaY of 10 clamps at
    // 1.0.
    proc->lane = 1;  // continuous: 0.2 per unit of deltaY
    turn(knobPoint(2), 0.25f);
    EXPECT_NEAR(step(kMelody, 2).velocity, 0.75f, 1e-5f);
    turn(knobPoint(2), 10.0f);
    EXPECT_FLOAT_EQ(step(kMelody, 2).velocity, 1.0f);

    proc->lane = 0;  // NOTE: a detent up from note 0 and the step sounds
    turn(knobPoint(7), 0.1f);
    EXPECT_EQ(step(kMelody, 7).note, 1);
    EXPECT_EQ(step(kMelody, 7).on, 1);
}

// Wheel events with only a sideways delta must neither bump the version nor change a byte of the
// song, on a note, a continuous and a detented lane.
TEST_F(StepBankMouse, SidewaysWheelChangesNothing) {
    show(kMelody, 2, 16);
    for (int lane : {0, 1, 5}) {
        proc->lane = lane;
        const auto before = std::make_unique<Song>(song());
        const int32_t v = version();
        turn(knobPoint(2), 0.0f, 0.6f);
        turn(knobPoint(2), 0.0f, -0.6f);
        EXPECT_EQ(version(), v) << "lane " << lane;
        EXPECT_TRUE(sameSong(song(), *before)) << "lane " << lane;
    }
}

// Step 9 is first filled with values other than the defaults, so a double-click shows both that
// the shown lane is reset and that `on` and the other fields stay as they were.
TEST_F(StepBankMouse, DoubleClickRestoresTheLaneDefaultAndKeepsOn) {
    struct Row {
        int part, lane;
        uint8_t on;
    };
    for (const Row r : {Row{kMelody, 0, 0}, Row{kMelody, 0, 1}, Row{kPad, 0, 0}, Row{kBass, 1, 1}, Row{kMelody, 3, 0},
                        Row{kBass, 4, 1}, Row{kPad, 6, 0}, Row{kPad, 8, 1}}) {
        SCOPED_TRACE(testing::Message() << "part " << r.part << " lane " << r.lane << " on " << int(r.on));
        show(r.part, 2, 16);
        proc->lane = r.lane;
        edit([r](Song& s) {
            Step& st = s.parts[r.part].steps[9];
            st = Step{};
            st.on = r.on;
            st.note = 5;
            st.velocity = 0.2f;
            st.length = 8.0f;
            st.timing = -0.25f;
            st.voicing = 7;
            st.spread = 2;
        });
        doubleClick(knobPoint(9));
        const Step& st = step(r.part, 9);
        EXPECT_EQ(st.on, r.on);
        EXPECT_FLOAT_EQ(impl().laneValue(st, r.lane), impl().laneDefault(r.lane));
        if (r.lane == 0) EXPECT_EQ(st.note, 0);
        if (r.lane == 1) EXPECT_FLOAT_EQ(st.velocity, 0.7f);
        if (r.lane == 3) EXPECT_FLOAT_EQ(st.length, 1.0f);
        if (r.lane == 4) EXPECT_FLOAT_EQ(st.timing, 0.0f);
        if (r.lane != 3) EXPECT_FLOAT_EQ(st.length, 8.0f) << "other fields untouched";
    }
}

// A double-click on a key must write nothing of its own to the song.
TEST_F(StepBankMouse, DoubleClickOnAKeyAddsNothingToItsPresses) {
    show(kMelody, 2, 16);
    const int32_t v = version();
    doubleClick(keyPoint(4));
    EXPECT_EQ(version(), v);
}

// flagMode 0 to 3 picks on, accent, slide or lock; the press itself toggles the flag, and
// pressedKey holds the column until the release clears it to −1.
TEST_F(StepBankMouse, KeyPressTogglesTheSelectedFlag) {
    show(kBass, 2, 16);
    for (int mode = 0; mode < 4; ++mode) {
        proc->flagMode = mode;
        const auto flag = [this, mode] {
            const Step& st = step(kBass, 6);
            return mode == 0 ? st.on : mode == 1 ? st.accent : mode == 2 ? st.slide : st.lock;
        };
        press(keyPoint(6));
        EXPECT_EQ(flag(), 1) << "mode " << mode;
        EXPECT_EQ(bank().pressedKey, 6);
        release(keyPoint(6), keyPoint(6));
        EXPECT_EQ(bank().pressedKey, -1);
        press(keyPoint(6));
        release(keyPoint(6), keyPoint(6));
        EXPECT_EQ(flag(), 0) << "mode " << mode;
    }
    const Step& st = step(kBass, 6);
    EXPECT_EQ(st.on + st.accent + st.slide + st.lock, 0);
}

// A drag from a key paints the value the press gave that key onto every other key the pointer
// reaches.
TEST_F(StepBankMouse, DragAcrossKeysPaintsThePressedKeysNewValue) {
    show(kMelody, 2, 16);
    proc->flagMode = 1;  // ACCENT
    edit([](Song& s) { s.parts[kMelody].steps[4].accent = 1; });
    const auto from = keyPoint(2);
    press(from);  // off: turns on, and paints on
    // Only x counts: the pointer wanders off the row and out of the bank.
    for (int c : {3, 4, 5, 6}) dragTo(keyPoint(c).translated(0.0f, c == 5 ? -400.0f : 60.0f), from);
    for (int c = 2; c <= 6; ++c) EXPECT_EQ(step(kMelody, c).accent, 1) << c;
    EXPECT_EQ(step(kMelody, 7).accent, 0);

    // Back over a key already written: it is written again.
    edit([](Song& s) { s.parts[kMelody].steps[5].accent = 0; });
    dragTo(keyPoint(5), from);
    EXPECT_EQ(step(kMelody, 5).accent, 1);
    const int32_t v = version();
    // 10 pixels is well inside one 58-pixel column, so the key under the pointer is the same and
    // nothing is written.
    dragTo(keyPoint(5).translated(10.0f, 0.0f), from);
    EXPECT_EQ(version(), v) << "moving within one key writes nothing";
    release(keyPoint(5), from);

    // Column 3 was painted on, so this press turns it off and the drag paints off; jumping from
    // column 4 to column 8 leaves columns 5 to 7 alone, as column 6 shows.
    press(keyPoint(3));  // on: turns off, and paints off
    dragTo(keyPoint(4), keyPoint(3));
    dragTo(keyPoint(8), keyPoint(3));
    release(keyPoint(8), keyPoint(3));
    EXPECT_EQ(step(kMelody, 3).accent, 0);
    EXPECT_EQ(step(kMelody, 4).accent, 0);
    EXPECT_EQ(step(kMelody, 8).accent, 0);
    EXPECT_EQ(step(kMelody, 6).accent, 1) << "a column jumped over is not written";
}

// With the triplet grid only twelve steps fit, so every gesture over columns 12 to 15 leaves the
// song unchanged, presses nothing, and a hover shows the general STEPS help with no value readout.
TEST_F(StepBankMouse, EmptyColumnsOnlyShowTheirHelp) {
    show(kMelody, 3, 16);  // 1/16 TRIPLET: columns 12..15 hold no step
    proc->lane = 5;
    const auto before = std::make_unique<Song>(song());
    for (int c = 12; c < 16; ++c) {
        for (const auto& at : {knobPoint(c), keyPoint(c)}) {
            press(at);
            EXPECT_EQ(bank().pressedColumn, -1);
            dragTo(at.translated(0.0f, -100.0f), at);
            release(at, at);
            doubleClick(at);
            turn(at, 1.0f);
        }
        hover(knobPoint(c));
        EXPECT_EQ(impl().helpKey, "step");
        EXPECT_EQ(impl().helpCaption, "STEPS");
        EXPECT_FALSE(impl().helpValueText);
    }
    EXPECT_TRUE(sameSong(song(), *before));

    // A drag that starts on an empty key paints nothing even when it crosses steps.
    press(keyPoint(13));
    dragTo(keyPoint(10), keyPoint(13));
    release(keyPoint(10), keyPoint(13));
    EXPECT_TRUE(sameSong(song(), *before));
}

// Page 1, column 2 is step 18, read out as bar 2, step 3; the readout is a function called each
// time, so it reflects a later edit at once.
TEST_F(StepBankMouse, HoverShowsTheLaneAndALiveReadout) {
    show(kMelody, 2, 16, 1);
    proc->lane = 1;
    hover(local(steps::columnCentre(2), 560.0f));  // over the LED: only x matters
    EXPECT_EQ(impl().helpKey, "step");
    EXPECT_EQ(impl().helpCaption, "VELOCITY");
    ASSERT_TRUE(impl().helpValueText);
    EXPECT_EQ(impl().helpValueText(), "BAR 2  STEP 3   VELOCITY 70 %");
    edit([](Song& s) { s.parts[kMelody].steps[18].velocity = 0.25f; });
    EXPECT_EQ(impl().helpValueText(), "BAR 2  STEP 3   VELOCITY 25 %");

    // INVERT does not apply to MELODY, so the caption falls back to NOTE; step 16 is off, hence
    // OFF.
    proc->lane = 7;  // INVERT belongs to the pad: MELODY shows NOTE
    press(knobPoint(0));
    EXPECT_EQ(impl().helpCaption, "NOTE") << "a press shows the pressed step";
    EXPECT_EQ(impl().helpValueText(), "BAR 2  STEP 1   OFF");
    release(knobPoint(0), knobPoint(0));

    bank().mouseExit(mouseEvent(bank(), {0, 0}, {0, 0}));
    EXPECT_TRUE(impl().helpKey.isEmpty());
}

// Column borders fall every 58 pixels from 481, where column 1 starts, to 1293, where column 15
// starts; anything left of 481 is column 0, anything right of 1293 is column 15, and NaN also
// gives column 0.
TEST_F(StepBankMouse, ColumnUnderThePointer) {
    struct Row {
        float editorX;
        int column;
    };
    for (const Row r : {Row{400, 0}, Row{423, 0}, Row{480.9f, 0}, Row{481, 1}, Row{452 + 58 * 7, 7},
                        Row{1292.9f, 14}, Row{1293, 15}, Row{1400, 15}, Row{NAN, 0}})
        EXPECT_EQ(steps::columnAt(r.editorX), r.column) << r.editorX;
}

}  // namespace vk::test
