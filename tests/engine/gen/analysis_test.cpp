// The harmony of a reference: chord estimation from notes, chord reading from pad steps.
#include <gtest/gtest.h>

#include <memory>

#include "engine/gen/analysis.h"
#include "clip_fixture.h"

namespace {

using vk::TimedNote;

TimedNote note(double start, double length, int pitch) { return vktest::clipNote(start, length, pitch); }

std::unique_ptr<vk::Song> cMajor(int bars = 8) {
    auto song = std::make_unique<vk::Song>();
    song->key = 0;
    song->scale = 0;
    song->bars = bars;
    for (int b = 0; b < vk::kMaxBars; ++b) {
        song->chordDegree[b] = 3;
        song->chordQuality[b] = 5;
    }
    return song;
}

TEST(AnalyseHarmony, NoNotesKeepsTheSongsHarmony) {
    auto song = cMajor();
    const vk::Harmony h = vk::analyseHarmony(*song, {});
    for (int b = 0; b < vk::kMaxBars; ++b) {
        EXPECT_EQ(h.chordDegree[b], 3);
        EXPECT_EQ(h.chordQuality[b], 5);
    }
}

TEST(AnalyseHarmony, TriadAndSeventhInOneBar) {
    auto song = cMajor(1);
    std::vector<TimedNote> notes = {note(0, 4, 60), note(0, 4, 64), note(0, 4, 67)};
    vk::Harmony h = vk::analyseHarmony(*song, notes);
    EXPECT_EQ(h.chordDegree[0], 0);
    EXPECT_EQ(h.chordQuality[0], 0);
    EXPECT_EQ(h.chordDegree[1], 3);  // beyond the song: kept
    EXPECT_EQ(h.chordQuality[1], 5);
    notes.push_back(note(0, 4, 71));  // B: 6 of 24 is above 0.15
    h = vk::analyseHarmony(*song, notes);
    EXPECT_EQ(h.chordDegree[0], 0);
    EXPECT_EQ(h.chordQuality[0], 5);
    // A short B off the beat, 0.5 of 18.5: below 0.15 of the total.
    notes.back() = note(1.5, 0.5, 71);
    h = vk::analyseHarmony(*song, notes);
    EXPECT_EQ(h.chordQuality[0], 0);
}

TEST(AnalyseHarmony, KeyShiftsThePitchClasses) {
    auto song = cMajor(1);
    song->key = 7;  // G major: G B D is the tonic, A C E degree 1
    const vk::Harmony h = vk::analyseHarmony(*song, {note(0, 4, 57), note(0, 4, 60), note(0, 4, 64)});
    EXPECT_EQ(h.chordDegree[0], 1);
}

TEST(AnalyseHarmony, SilentBarsHoldThePreviousChord) {
    auto song = cMajor(4);
    // Bar 0 silent, bar 1 G major, bar 2 silent, bar 3 F major.
    const std::vector<TimedNote> notes = {note(4, 4, 67), note(4, 4, 71), note(4, 4, 74),
                                          note(12, 4, 65), note(12, 4, 69), note(12, 4, 72)};
    const vk::Harmony h = vk::analyseHarmony(*song, notes);
    const int expected[4] = {0, 4, 4, 3};
    for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(h.chordDegree[b], expected[b]) << b;
        EXPECT_EQ(h.chordQuality[b], 0);
    }
}

// An A struck first, then C E G held: a bass line takes the A as its chord's root.
std::vector<TimedNote> aThenCMajor(int octave, int tinyPitch) {
    return {note(0, 1, 45 + octave), note(1, 3, 48 + octave), note(1, 3, 52 + octave), note(1, 3, 55 + octave),
            note(0.5, 0.01, tinyPitch)};
}

TEST(AnalyseHarmony, ABassLineVotesForTheRootOfItsFirstNote) {
    struct Case { int octave, tiny; int expected; };
    const Case cases[] = {
        {-12, 37, 5},  // low: the first note's root wins
        {12, 61, 0},   // high: C major
        {0, 49, 5},    // mean 49.8: a bass line
        {0, 50, 0},    // mean 50.0: not one
    };
    for (const Case& c : cases) {
        auto song = cMajor(1);
        const vk::Harmony h = vk::analyseHarmony(*song, aThenCMajor(c.octave, c.tiny));
        EXPECT_EQ(h.chordDegree[0], c.expected) << c.octave << " " << c.tiny;
    }
}

TEST(AnalyseHarmony, OnBeatWeightAndFirstNoteEdges) {
    struct Case { double start; bool expectFirst; };
    // A note of bar 1 starting just before the bar: at 3.98 it is an earlier bar's note;
    // at 3.995 it counts as this bar's, on the beat.
    const Case cases[] = {{3.98, false}, {3.995, true}};
    for (const Case& c : cases) {
        auto song = cMajor(2);
        // Bar 1: a low A (a bass line) near the bar line, then a C with the same weight.
        const double aLen = 8.0 - c.start - 2.0;
        const std::vector<TimedNote> notes = {note(c.start, aLen, 45), note(6, 2, 48)};
        const vk::Harmony h = vk::analyseHarmony(*song, notes);
        EXPECT_EQ(h.chordDegree[1] == 5, c.expectFirst) << c.start << " got " << int(h.chordDegree[1]);
    }
}

TEST(AnalyseHarmony, PentatonicScalesAnalyseOnTheirParent) {
    auto song = cMajor(1);
    song->scale = 8;  // major pentatonic: chords on the major parent
    const vk::Harmony h = vk::analyseHarmony(*song, {note(0, 4, 62), note(0, 4, 65), note(0, 4, 69)});
    EXPECT_EQ(h.chordDegree[0], 1);  // D F A
    for (int b = 0; b < vk::kMaxBars; ++b) EXPECT_LE(h.chordDegree[b], 6);
}

TEST(AnalyseHarmony, OversizedBarCountsAndHugeNotesStayInBounds) {
    auto song = cMajor(1000);
    const std::vector<TimedNote> notes = {note(1e300, 1e300, 60), note(-1e300, 1e300, 64), note(252, 4, 67),
                                          note(0, 1e18, 62)};
    const vk::Harmony h = vk::analyseHarmony(*song, notes);
    for (int b = 0; b < vk::kMaxBars; ++b) {
        EXPECT_LE(h.chordDegree[b], 6);
        EXPECT_TRUE(h.chordQuality[b] == 0 || h.chordQuality[b] == 5);
    }
}

struct PadFixture {
    std::unique_ptr<vk::Song> song = std::make_unique<vk::Song>();
    explicit PadFixture(int grid = 2, int bars = 8) {
        song->bars = bars;
        song->parts[vk::kPad].grid = grid;
        for (int b = 0; b < vk::kMaxBars; ++b) {
            song->chordDegree[b] = 6;
            song->chordQuality[b] = 5;
        }
    }
    void sound(int step, int root) {
        song->parts[vk::kPad].steps[step].on = 1;
        song->parts[vk::kPad].steps[step].note = static_cast<int8_t>(root);
    }
};

TEST(HarmonyFromPad, SilentPadKeepsTheSongsHarmony) {
    PadFixture f;
    const vk::Harmony h = vk::harmonyFromPad(*f.song);
    for (int b = 0; b < vk::kMaxBars; ++b) {
        EXPECT_EQ(h.chordDegree[b], 6);
        EXPECT_EQ(h.chordQuality[b], 5);
    }
}

TEST(HarmonyFromPad, OneSoundingBarCarriesRoundTheLoop) {
    PadFixture f;
    f.sound(2 * 16 + 3, 4);
    const vk::Harmony h = vk::harmonyFromPad(*f.song);
    for (int b = 0; b < 8; ++b) {
        EXPECT_EQ(h.chordDegree[b], 4) << b;
        EXPECT_EQ(h.chordQuality[b], 0);
    }
    EXPECT_EQ(h.chordDegree[8], 6);
    EXPECT_EQ(h.chordQuality[8], 5);
}

TEST(HarmonyFromPad, TheBarsMiddleDecidesAndTheLastEighthIsNotRead) {
    PadFixture f;
    f.sound(0, 1);
    f.sound(8, 2);       // second half of bar 0: decides bar 1
    f.sound(16 + 14, 5); // last eighth of bar 1: never read
    f.sound(2 * 16 + 7, -3);  // negative roots wrap
    const vk::Harmony h = vk::harmonyFromPad(*f.song);
    // Bar 0 carries the song's last sounding step: -3 -> 4, then step 0 replaces it.
    EXPECT_EQ(h.chordDegree[0], 1);
    EXPECT_EQ(h.chordDegree[1], 2);
    EXPECT_EQ(h.chordDegree[2], 4);
    EXPECT_EQ(h.chordDegree[7], 4);
}

TEST(HarmonyFromPad, TheSongsLastStepMayLieInALastEighth) {
    PadFixture f(0, 8);  // "1/8": 8 steps a bar, the last one unread
    f.sound(7, 3);
    f.sound(2 * 8 + 1, 2);
    f.sound(7 * 8 + 7, 5);  // the song's very last step
    const vk::Harmony h = vk::harmonyFromPad(*f.song);
    EXPECT_EQ(h.chordDegree[0], 5);  // from the end, not the unread step 7
    EXPECT_EQ(h.chordDegree[1], 5);
    EXPECT_EQ(h.chordDegree[2], 2);
    EXPECT_EQ(h.chordDegree[7], 2);
}

TEST(HarmonyFromPad, OversizedBarCountsStayInsideTheSteps) {
    PadFixture f(4, 500);
    f.sound(vk::kMaxSteps - 1, 3);
    const vk::Harmony h = vk::harmonyFromPad(*f.song);
    for (int b = 0; b < vk::kMaxBars; ++b) EXPECT_EQ(h.chordDegree[b], 3);
}

}  // namespace
