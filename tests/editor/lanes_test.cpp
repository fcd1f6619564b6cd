// The lane table: field to knob value and back for every lane and part, the examples of each
// mapping, the step read-out texts, and steps holding bytes the editor never writes.
#include <cmath>
#include <cstring>
#include <limits>

#include "editor/lane_table.h"
#include "editor/layout.h"
#include "step_bank_fixture.h"

namespace vk::test {

using Lanes = StepBankFixture;

// Sweeps every part and lane. Each knob position is written to a fresh step, read back, and
// written again from the read value. A round trip must not drift, and on a detented lane it must
// not change any byte.
TEST_F(Lanes, FieldToValueToFieldIsStableOnEveryDetent) {
    for (int p = 0; p < kPartCount; ++p)
        for (int lane = 0; lane < lanes::kLaneCount; ++lane) {
            proc->selPart = p;
            const int d = impl().laneDetents(lane);
            SCOPED_TRACE(testing::Message() << "part " << p << " lane " << lane << " detents " << d);
            // Detented lanes are sampled on each detent, the others on nine even points. A lane
            // with 4 detents gets v = 0, 1/3, 2/3 and 1; a lane with 0 detents gets 0, 0.125, and
            // so on up to 1.
            const int positions = d >= 2 ? d : 9;
            for (int k = 0; k < positions; ++k) {
                const float v = static_cast<float>(k) / static_cast<float>(positions - 1);
                Step a;
                impl().setLaneValue(a, lane, v);
                const float back = impl().laneValue(a, lane);
                EXPECT_NEAR(back, v, 1e-5f) << "position " << k;
                // b starts as a copy of a. Where detents snap the value, a second write of the
                // read-back value must reproduce a exactly. Continuous lanes are held only to the
                // read-back value.
                Step b = a;
                impl().setLaneValue(b, lane, back);
                if (d >= 2)
                    EXPECT_EQ(std::memcmp(&a, &b, sizeof(Step)), 0) << "position " << k;
                else
                    EXPECT_NEAR(impl().laneValue(b, lane), v, 1e-5f) << "position " << k;
            }
        }
}

TEST_F(Lanes, DetentsAndDefaultsFollowThePart) {
    // Between the pad and the other parts, only lane 0's detent count differs. Lanes 1 to 4 report
    // 0 detents, so the sweep above samples them as continuous.
    const int melody[lanes::kLaneCount] = {22, 0, 0, 0, 0, 4, 12, 4, 3};
    const int pad[lanes::kLaneCount] = {15, 0, 0, 0, 0, 4, 12, 4, 3};
    const float defaults[lanes::kLaneCount] = {0, 0.7f, 1.0f, 2.0f / 7.0f, 0.5f, 0, 0, 0, 0};
    for (int p = 0; p < kPartCount; ++p) {
        proc->selPart = p;
        for (int lane = 0; lane < lanes::kLaneCount; ++lane) {
            EXPECT_EQ(impl().laneDetents(lane), p == kPad ? pad[lane] : melody[lane]) << p << " " << lane;
            // Lane 0's default depends on the part, so it is checked separately below.
            if (lane > 0) EXPECT_FLOAT_EQ(impl().laneDefault(lane), defaults[lane]) << p << " " << lane;
        }
        EXPECT_FLOAT_EQ(impl().laneDefault(0), p == kPad ? 0.5f : 1.0f / 3.0f);
        Step s;
        s.note = 9;
        // The NOTE default lands on note 0 in both mappings. The melody's 22 detents run from -7,
        // and 1/3 of its 21 steps is 7 above -7. The pad's 15 detents end at 7, and 0.5 of its 14
        // steps is also 7 above -7.
        impl().setLaneValue(s, 0, impl().laneDefault(0));
        EXPECT_EQ(s.note, 0) << "the NOTE default is note 0";
        // Beyond the table: SPREAD's mapping, no detents, default 0.
        EXPECT_EQ(impl().laneDetents(9), 0);
        EXPECT_EQ(impl().laneDetents(-1), 0);
        EXPECT_FLOAT_EQ(impl().laneDefault(9), 0.0f);
    }
    // Any lane outside the table, here 42 and -3, writes and reads the spread field. A value of
    // 1.0 gives spread 2 and 0.5 gives spread 1, so spread 1 reads back as 0.5.
    Step s;
    impl().setLaneValue(s, 42, 1.0f);
    EXPECT_EQ(s.spread, 2);
    impl().setLaneValue(s, -3, 0.5f);
    EXPECT_EQ(s.spread, 1);
    EXPECT_FLOAT_EQ(impl().laneValue(s, 12), 0.5f);
}

TEST_F(Lanes, MappingExamples) {
    proc->selPart = kMelody;
    Step s;
    // The melody note maps 0 to -7 and 1 to 14, which is 22 values, one per detent. The pad tops
    // out at 7, which matches its 15 detents counted from -7.
    impl().setLaneValue(s, 0, 0.0f);
    EXPECT_EQ(s.note, -7);
    EXPECT_EQ(s.on, 1) << "writing a note switches the step on";
    impl().setLaneValue(s, 0, 1.0f);
    EXPECT_EQ(s.note, 14);
    proc->selPart = kPad;
    impl().setLaneValue(s, 0, 1.0f);
    EXPECT_EQ(s.note, 7);

    struct Row {
        int lane;
        float v;
        float Step::*field;
        float want;
    };
    // Length follows 0.25·128^v, so 0.5 gives 0.25·√128 ≈ 2.828 steps. Timing is linear over -0.5
    // to 0.5, and velocity and chance pass through. Values outside 0 to 1 clamp: 1.7 gives chance
    // 1 and 9 gives length 32.
    const Row rows[] = {
        {3, 0.0f, &Step::length, 0.25f}, {3, 0.5f, &Step::length, 2.828427f}, {3, 1.0f, &Step::length, 32.0f},
        {4, 0.5f, &Step::timing, 0.0f},  {4, 0.0f, &Step::timing, -0.5f},     {4, 1.0f, &Step::timing, 0.5f},
        {1, 0.3f, &Step::velocity, 0.3f}, {2, 1.7f, &Step::chance, 1.0f},     {1, -2.0f, &Step::velocity, 0.0f},
        {3, 9.0f, &Step::length, 32.0f},
    };
    for (const Row& r : rows) {
        Step st;
        st.on = 0;
        impl().setLaneValue(st, r.lane, r.v);
        EXPECT_NEAR(st.*r.field, r.want, 1e-4f) << "lane " << r.lane << " v " << r.v;
        EXPECT_EQ(st.on, 0) << "only NOTE switches the step on";
        // untouched differs from a fresh step only in the lane's own field, which is copied from
        // st. The memcmp therefore fails if the write touched any other byte or switched the step
        // on.
        Step untouched;
        untouched.on = 0;
        untouched.*r.field = st.*r.field;
        EXPECT_EQ(std::memcmp(&st, &untouched, sizeof(Step)), 0) << "only the lane's field is written";
    }
    // Lane 5 has four detents, and 0.4 lands on the second of them, which is stored as ratchet 2.
    Step r;
    impl().setLaneValue(r, 5, 0.4f);
    EXPECT_EQ(r.ratchet, 2);
    // Reads clamp as well. A length below 0.25 reads 0, and notes outside the melody range, at -28
    // and 28, read 0 and 1.
    r.length = 0.1f;
    EXPECT_FLOAT_EQ(impl().laneValue(r, 3), 0.0f);
    r.note = -28;
    EXPECT_FLOAT_EQ(impl().laneValue(r, 0), 0.0f);
    r.note = 28;
    EXPECT_FLOAT_EQ(impl().laneValue(r, 0), 1.0f);
}

// The stored lane stays as written, and currentLane only reinterprets it. Lane 7 shows as NOTE on
// the melody and bass but returns on the pad, while lane 5 passes through on the melody.
TEST_F(Lanes, StoredLaneOfThePadReadsAsNoteElsewhere) {
    proc->lane = 7;
    proc->selPart = kMelody;
    EXPECT_EQ(impl().currentLane(), 0);
    proc->selPart = kBass;
    EXPECT_EQ(impl().currentLane(), 0);
    proc->selPart = kPad;
    EXPECT_EQ(impl().currentLane(), 7);
    EXPECT_EQ(proc->lane, 7);
    proc->lane = 5;
    proc->selPart = kMelody;
    EXPECT_EQ(impl().currentLane(), 5);
}

TEST_F(Lanes, ReadoutTexts) {
    // In this view step 18 is bar 2, step 3, since 18 = 16 + 2 with 16 steps a bar. The later test
    // matches this, showing step 200 as bar 13, step 9.
    show(kMelody, 2, 16);
    struct Row {
        int part, lane;
        std::function<void(Step&)> set;
        const char* want;
    };
    // Pad voicing 17 reads as SEVENTH, the same text as voicing 5, because lane 6 has 12 detents
    // and 17 − 12 = 5. Lane 99 on the pad falls back to spread, like any lane outside the table.
    const Row rows[] = {
        {kMelody, 0, [](Step& s) { s.on = 1; }, "BAR 2  STEP 3   A2"},
        {kMelody, 0, [](Step& s) { s.on = 0; }, "BAR 2  STEP 3   OFF"},
        {kBass, 0, [](Step& s) { s.on = 1, s.note = 2; }, "BAR 2  STEP 3   C1"},
        {kMelody, 1, [](Step&) {}, "BAR 2  STEP 3   VELOCITY 70 %"},
        {kMelody, 2, [](Step& s) { s.chance = 0.333f; }, "BAR 2  STEP 3   CHANCE 33 %"},
        {kMelody, 3, [](Step&) {}, "BAR 2  STEP 3   LENGTH 1.00 STEPS"},
        {kMelody, 3, [](Step& s) { s.length = 2.828427f; }, "BAR 2  STEP 3   LENGTH 2.83 STEPS"},
        {kMelody, 4, [](Step& s) { s.timing = 0.125f; }, "BAR 2  STEP 3   TIMING +13 % OF A STEP"},
        {kMelody, 4, [](Step&) {}, "BAR 2  STEP 3   TIMING 0 % OF A STEP"},
        {kMelody, 4, [](Step& s) { s.timing = -0.3f; }, "BAR 2  STEP 3   TIMING -30 % OF A STEP"},
        {kBass, 5, [](Step&) {}, "BAR 2  STEP 3   1 HIT"},
        {kBass, 5, [](Step& s) { s.ratchet = 3; }, "BAR 2  STEP 3   3 HITS"},
        {kPad, 0, [](Step& s) { s.on = 1; }, "BAR 2  STEP 3   Am TRIAD"},
        {kPad, 0, [](Step& s) { s.on = 1, s.note = 2, s.voicing = 5; }, "BAR 2  STEP 3   C SEVENTH"},
        {kPad, 0, [](Step& s) { s.on = 1, s.voicing = 2; }, "BAR 2  STEP 3   Am SUS 4"},
        {kPad, 6, [](Step& s) { s.on = 0, s.note = 4, s.voicing = 11; }, "BAR 2  STEP 3   Em SUS 2 + 7"},
        {kPad, 6, [](Step& s) { s.voicing = 17; }, "BAR 2  STEP 3   Am SEVENTH"},  // rows wrap
        {kPad, 7, [](Step& s) { s.invert = 2; }, "BAR 2  STEP 3   INVERSION 2"},
        {kPad, 8, [](Step&) {}, "BAR 2  STEP 3   CLOSED"},
        {kPad, 8, [](Step& s) { s.spread = 1; }, "BAR 2  STEP 3   OPEN"},
        {kPad, 8, [](Step& s) { s.spread = 2; }, "BAR 2  STEP 3   WIDE"},
        {kPad, 99, [](Step& s) { s.spread = 1; }, "BAR 2  STEP 3   OPEN"},
    };
    for (const Row& r : rows) {
        edit([&r](Song& s) {
            s.parts[r.part].grid = 2;
            // Each row starts from a default step, so unset fields show their defaults: velocity
            // 70 %, length 1.00, one hit and CLOSED spread.
            s.parts[r.part].steps[18] = Step{};
            r.set(s.parts[r.part].steps[18]);
        });
        proc->selPart = r.part;
        // stepReadout returns a callable, which is called at once here, after the song edit.
        EXPECT_EQ(impl().stepReadout(18, r.lane)(), juce::String(r.want)) << "part " << r.part << " lane " << r.lane;
    }
}

// Note names follow the song's key and scale. With key 0 and scale 0, note 0 names C3 and note -7
// drops one octave to C2.
TEST_F(Lanes, NoteNamesTheWrittenNote) {
    edit([](Song& s) {
        s.key = 0;
        s.scale = 0;
        s.parts[kMelody].steps[0].note = 0;
        s.parts[kMelody].steps[1].note = -7;
    });
    proc->selPart = kMelody;
    EXPECT_EQ(impl().noteText(step(kMelody, 0)), "C3");
    EXPECT_EQ(impl().noteText(step(kMelody, 1)), "C2");
    // Moving the transpose parameter to its maximum must leave the written note's name unchanged.
    proc->apvts.getParameter("transpose")->setValueNotifyingHost(1.0f);
    EXPECT_EQ(impl().noteText(step(kMelody, 0)), "C3") << "transpose belongs to playing";
}

TEST_F(Lanes, ReadoutPastTheEndIsEmptyAndTripletBarsCountTo24) {
    show(kMelody, 2, 16);
    // The readout callable is kept across the edit. Once the song shrinks to 8 bars, the same
    // callable returns empty, so it reads the song anew on each call.
    const auto late = impl().stepReadout(200, 1);
    EXPECT_TRUE(late().startsWith("BAR 13  STEP 9"));
    edit([](Song& s) { s.bars = 8; });
    EXPECT_TRUE(late().isEmpty()) << "the song became shorter under the pointer";
    // Eight bars of 16 steps end at step 127, so 128 is one past the end.
    EXPECT_TRUE(impl().stepReadout(128, 0)().isEmpty());
    EXPECT_TRUE(impl().stepReadout(-1, 0)().isEmpty());
    EXPECT_TRUE(impl().stepReadout(kMaxSteps + 5, 0)().isEmpty());

    // In this view a bar holds 24 steps. Step k is bar k/24 + 1, step k%24 + 1, so step 30 shows
    // as BAR 2 STEP 7.
    show(kMelody, 3, 8);
    for (int k = 0; k < 48; ++k) {
        const juce::String want = "BAR " + juce::String(k / 24 + 1) + "  STEP " + juce::String(k % 24 + 1) + "   ";
        EXPECT_TRUE(impl().stepReadout(k, 5)().startsWith(want)) << k;
    }
}

// Steps from a linked instance, an older state or the composer can hold any byte; nothing the
// knobs, the read-out or the chord names index may leave its table.
TEST_F(Lanes, ExtremeStepsStayInsideEveryTable) {
    const float inf = std::numeric_limits<float>::infinity();
    const float floats[] = {std::nanf(""), inf, -inf, -1.0f, 5.0f, 1e30f, -1e30f, 0.0f};
    const uint8_t bytes[] = {0, 1, 2, 3, 4, 5, 11, 12, 13, 127, 128, 200, 254, 255};
    edit([](Song& s) {
        s.key = 11;
        s.scale = 9;
    });
    for (int p = 0; p < kPartCount; ++p) {
        proc->selPart = p;
        for (int note = -128; note <= 127; ++note)
            for (uint8_t b : bytes) {
                Step st;
                st.note = static_cast<int8_t>(note);
                st.on = 1;
                st.ratchet = st.voicing = st.invert = st.spread = b;
                // Every note byte from -128 to 127 is paired with bytes at and around the table
                // edges. The float fields share one value per step, picked by (note + 128 + b) %
                // 8, so the combinations cycle through all eight floats, NaN and both infinities
                // included.
                const float f = floats[(note + 128 + b) % 8];
                st.velocity = st.chance = st.length = st.timing = f;
                // Lanes -1 and 9 lie just outside the table on either side.
                for (int lane = -1; lane <= 9; ++lane) {
                    const float v = impl().laneValue(st, lane);
                    ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << "part " << p << " note " << note << " byte " << int(b)
                                                        << " lane " << lane << " value " << v;
                }
                const juce::String name = impl().noteText(st);
                ASSERT_FALSE(name.isEmpty());
                bool known = false;
                // A note name must begin with one of the layout's key names.
                for (const char* k : layout::keyNames) known = known || name.startsWith(k);
                ASSERT_TRUE(known) << name;
                // The step is stored as step 0, so stepReadout reads the same bytes that laneValue
                // and noteText just saw.
                edit([p, st](Song& s) { s.parts[p].steps[0] = st; });
                for (int lane = -1; lane <= 9; ++lane) ASSERT_FALSE(impl().stepReadout(0, lane)().isEmpty());
            }
    }
    // A NaN never reaches a step.
    Step st;
    const Step before = st;
    // Lane 1 covers a continuous field and lane 5 a detented one. Writing NaN to either must leave
    // the step byte-identical.
    impl().setLaneValue(st, 1, std::nanf(""));
    impl().setLaneValue(st, 5, std::nanf(""));
    EXPECT_EQ(std::memcmp(&st, &before, sizeof(Step)), 0);
}

}  // namespace vk::test
