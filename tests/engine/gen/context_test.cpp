// The generation context: meter, harmony queries, metric weight, phrase arc, style choice.
#include <gtest/gtest.h>

#include <memory>

#include "engine/gen/context.h"
#include "engine/gen/generators.h"

namespace {

// The grid index sets steps per bar and beat. Grid 4 has 16 steps a bar but a stretch of 2, which
// doubles gridSteps to 32. Out-of-range indexes clamp: -3 behaves as grid 0 and 9 as grid 4.
// totalSteps stays stepsPerBar times the 8 bars, without the stretch.
TEST(Grid, GridsGiveGeneratorStepsAndStretch) {
    struct Case { int grid, stepsPerBar, stepsPerBeat, stretch, gridSteps; };
    const Case cases[] = {{0, 8, 2, 1, 8}, {1, 12, 3, 1, 12}, {2, 16, 4, 1, 16}, {3, 24, 6, 1, 24},
                          {4, 16, 4, 2, 32}, {-3, 8, 2, 1, 8}, {9, 16, 4, 2, 32}};
    for (const Case& c : cases) {
        const vk::Grid g(c.grid, 8);
        EXPECT_EQ(g.stepsPerBar, c.stepsPerBar) << c.grid;
        EXPECT_EQ(g.stepsPerBeat, c.stepsPerBeat) << c.grid;
        EXPECT_EQ(g.stretch, c.stretch) << c.grid;
        EXPECT_EQ(g.gridSteps, c.gridSteps) << c.grid;
        EXPECT_EQ(g.totalSteps, c.stepsPerBar * 8) << c.grid;
    }
}

// Bar counts clamp to 1..64 in both Grid and HarmonyView, and even the stretched grid 4 at 64 bars
// stays within kMaxSteps. clampBar pins bar indexes to 0..bars-1.
TEST(Grid, BarCountsOutsideOneToSixtyFourAreClamped) {
    struct Case { int bars, expected; };
    const Case cases[] = {{0, 1}, {-7, 1}, {1, 1}, {8, 8}, {64, 64}, {65, 64}, {100000, 64}};
    for (const Case& c : cases) {
        auto song = std::make_unique<vk::Song>();
        song->bars = c.bars;
        song->parts[vk::kMelody].grid = 4;
        const vk::Grid g(*song, vk::kMelody);
        EXPECT_EQ(g.bars, c.expected);
        EXPECT_LE(g.gridSteps * g.bars, vk::kMaxSteps);
        const vk::HarmonyView h(*song);
        EXPECT_EQ(h.bars, c.expected);
        EXPECT_EQ(h.clampBar(1000), c.expected - 1);
        EXPECT_EQ(h.clampBar(-5), 0);
    }
}

TEST(Grid, HalfBeatSteps) {
    // Half a beat rounds down: the triplet grid's three steps a beat give 1, and the six-step grid
    // gives 3.
    const int expected[vk::kGridCount] = {1, 1, 2, 3, 2};
    for (int g = 0; g < vk::kGridCount; ++g) EXPECT_EQ(vk::halfBeatSteps(vk::Grid(g, 8)), expected[g]) << g;
}

// On 1/16 the downbeat weighs 1.0, the half bar 0.8, the other beats 0.6, eighths 0.4 and
// sixteenths 0.2. Steps 16 and -8 wrap into the bar and weigh the same as 0 and 8.
TEST(MetricWeight, StrongAndWeakPositionsPerGrid) {
    struct Case { int grid, step; float weight; };
    const Case cases[] = {
        {2, 0, 1.0f}, {2, 8, 0.8f}, {2, 4, 0.6f}, {2, 12, 0.6f}, {2, 2, 0.4f}, {2, 1, 0.2f}, {2, 16, 1.0f},
        {2, -8, 0.8f}, {3, 3, 0.4f}, {3, 2, 0.3f}, {3, 1, 0.15f}, {3, 12, 0.8f}, {1, 1, 0.3f}, {1, 2, 0.3f},
        {1, 6, 0.8f}, {0, 1, 0.4f}, {0, 2, 0.6f}, {0, 4, 0.8f}, {4, 2, 0.4f}, {4, 8, 0.8f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(vk::metricWeight(vk::Grid(c.grid, 4), c.step), c.weight) << c.grid << " step " << c.step;
}

// With DEVELOP 0 the arc stays within 0.3 to 0.6 at every bar, whatever the song length.
TEST(PhraseArc, DevelopZeroStaysBetweenPointThreeAndPointSix) {
    for (int bars : {1, 8, 16, 24, 32, 64})
        for (int b = 0; b < bars; ++b) {
            const float a = vk::phraseArc(bars, 0.0f, b);
            EXPECT_GE(a, 0.3f);
            EXPECT_LE(a, 0.6f + 1e-6f);
        }
}

TEST(PhraseArc, PeaksLateAndFallsBack) {
    const int bars = 64;
    int peak = 0;
    // A step that grows to 0.1 over each group of four bars is subtracted before comparing, so the
    // search finds the large-scale peak.
    for (int b = 0; b < bars; ++b)
        if (vk::phraseArc(bars, 0.5f, b) - (b % 4) * 0.1f / 3.0f >
            vk::phraseArc(bars, 0.5f, peak) - (peak % 4) * 0.1f / 3.0f)
            peak = b;
    // 0.72 × 64 = 46.08, so the peak must fall between bars 45 and 47.
    EXPECT_NEAR(peak, 0.72 * bars, 1.5);
    EXPECT_LT(vk::phraseArc(bars, 0.5f, 63), vk::phraseArc(bars, 0.5f, 47));
    EXPECT_LE(vk::phraseArc(bars, 1.0f, 46), 1.0f);  // clamped
}

TEST(SmallHelpers, SlotsLinesAndCurves) {
    // The lineOfBar cases fit (bar / 4) % 4: 27 gives 6 % 4 = 2, and 16 gives 4 % 4 = 0.
    EXPECT_EQ(vk::barOfSlot(31), 1);
    EXPECT_EQ(vk::lineOfBar(8), 2);
    EXPECT_EQ(vk::lineOfBar(27), 2);
    EXPECT_EQ(vk::lineOfBar(28), 3);
    EXPECT_EQ(vk::lineOfBar(16), 0);
    // smoothstep pins inputs outside 0..1 to its end values.
    EXPECT_FLOAT_EQ(vk::smoothstep(-1.0f), 0.0f);
    EXPECT_FLOAT_EQ(vk::smoothstep(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(vk::smoothstep(2.0f), 1.0f);
    EXPECT_FLOAT_EQ(vk::lerp(2.0f, 4.0f, 0.25f), 2.5f);
    EXPECT_FLOAT_EQ(vk::clamp01(1.5f), 1.0f);
}

// Key 0 "Major"; bars: C, G, Dm, Dm, then C from bar 4 on.
std::unique_ptr<vk::Song> harmonySong() {
    auto song = std::make_unique<vk::Song>();
    song->key = 0;
    song->scale = 0;
    song->bars = 8;
    const uint8_t roots[4] = {0, 4, 1, 1};
    for (int b = 0; b < 4; ++b) song->chordDegree[b] = roots[b];
    return song;
}

// Chord tones come as root, third and fifth pitch classes stacked on the scale: G gives 7, 11, 2
// and Dm gives 2, 5, 9. isChordTone takes scale degrees in any octave, so degree -1 is the B below
// C.
TEST(HarmonyView, ChordRootsTonesAndDegrees) {
    auto song = harmonySong();
    const vk::HarmonyView h(*song);
    EXPECT_EQ(h.chordRootPc(1), 7);
    EXPECT_EQ(h.chordTones(1), (std::array<int32_t, 3>{7, 11, 2}));
    EXPECT_EQ(h.chordTones(2), (std::array<int32_t, 3>{2, 5, 9}));
    EXPECT_EQ(h.chordTones(-4), h.chordTones(0));  // bars clamp
    EXPECT_EQ(h.chordTones(99), h.chordTones(7));
    EXPECT_TRUE(h.isChordTone(1, 6));    // B in G
    EXPECT_TRUE(h.isChordTone(1, -1));   // B an octave down
    EXPECT_FALSE(h.isChordTone(0, 1));
    EXPECT_EQ(h.rootDegree(1), -3);      // G folds below the tonic
    EXPECT_EQ(h.fifthDegree(1), 1);      // D above it
    EXPECT_EQ(h.rootDegree(2), 1);
    EXPECT_EQ(h.fifthDegree(2), 5);
}

TEST(HarmonyView, AvoidNotesLieASemitoneAboveAChordTone) {
    auto song = harmonySong();
    const vk::HarmonyView h(*song);
    struct Case { int bar, degree; bool avoid; };
    const Case cases[] = {
        {0, 3, true},    // F over C major: a semitone above E
        {0, 6, false},   // B: a semitone below C, not above a chord tone
        {0, 0, false},   // chord tone
        {0, 1, false},   // D
        {1, 0, true},    // C over G: above B
        {2, 6, false},   // B over Dm
        {2, 2, false},   // E over Dm: a tone above D
    };
    for (const Case& c : cases) EXPECT_EQ(h.isAvoidNote(c.bar, c.degree), c.avoid) << c.bar << " " << c.degree;
}

TEST(HarmonyView, NearestChordToneTakesTheLowerSideOnTies) {
    auto song = harmonySong();
    const vk::HarmonyView h(*song);
    EXPECT_EQ(h.nearestChordTone(0, 1), 0);  // D between C and E
    EXPECT_EQ(h.nearestChordTone(0, 3), 2);  // F between E and G
    EXPECT_EQ(h.nearestChordTone(0, 4), 4);
    EXPECT_EQ(h.nearestChordTone(0, 6), 7);  // B: C above is one step, A is none
    EXPECT_EQ(h.nearestChordTone(1, 0), -1); // C over G: B below
}

// chordChangesAt(b) compares bar b with bar b - 1. It is false at bar 0 and at bar 8 past the
// song, and true at 1 and 4. isStaticHarmony looks only at the song's own bars, so a different
// degree at index 20 does not matter, and a one-bar song counts as static.
TEST(HarmonyView, StaticHarmonyAndChanges) {
    auto song = harmonySong();
    const vk::HarmonyView h(*song);
    EXPECT_FALSE(h.isStaticHarmony());
    EXPECT_FALSE(h.chordChangesAt(0));
    EXPECT_TRUE(h.chordChangesAt(1));
    EXPECT_FALSE(h.chordChangesAt(3));
    EXPECT_TRUE(h.chordChangesAt(4));
    EXPECT_FALSE(h.chordChangesAt(8));   // past the song: not clamped
    song->chordDegree[20] = 3;           // beyond the song's bars
    for (int b = 0; b < 8; ++b) song->chordDegree[b] = 2;
    EXPECT_TRUE(vk::HarmonyView(*song).isStaticHarmony());
    song->bars = 1;
    song->chordDegree[0] = 5;
    EXPECT_TRUE(vk::HarmonyView(*song).isStaticHarmony());
}

// The view copies the chord degrees when built; later edits to the song show only after
// assignFromSong.
TEST(HarmonyView, QueriesReadTheViewsCopyNotTheSong) {
    auto song = harmonySong();
    vk::HarmonyView h(*song);
    song->chordDegree[0] = 4;
    EXPECT_EQ(h.chordRootPc(0), 0);
    h.assignFromSong();
    EXPECT_EQ(h.chordRootPc(0), 7);
}

// For minor pentatonic, chords are built on the parent minor scale: degree 3 gives F minor, with
// pitch classes 5, 8, 0, and its root maps back to pentatonic degree 2.
TEST(HarmonyView, PentatonicChordsStandOnTheParent) {
    auto song = std::make_unique<vk::Song>();
    song->key = 0;
    song->scale = 9;  // minor pentatonic, parent "Minor"
    song->chordDegree[0] = 3;  // F minor over C
    const vk::HarmonyView h(*song);
    EXPECT_EQ(&h.parent, &vk::scaleTable[1]);
    EXPECT_EQ(h.chordTones(0), (std::array<int32_t, 3>{5, 8, 0}));
    EXPECT_TRUE(h.isChordTone(0, 2));   // pentatonic degree 2 = 5 semitones
    EXPECT_EQ(h.rootDegree(0), 2);
}

// Traits clamp to 0..1. Part index 9 becomes kPad while -1 becomes kMelody, the seeds are taken
// from the part, and a zero-bar song still gives an arc of one bar. Follow info starts inactive,
// with register 60 and nothing busy.
TEST(GenContext, ClampsPartAndTraitsAndTakesTheSeeds) {
    auto song = std::make_unique<vk::Song>();
    song->parts[vk::kPad].traits[vk::kDevelop] = 3.0f;
    song->parts[vk::kPad].traits[vk::kColour] = -1.0f;
    song->parts[vk::kPad].seed = 77;
    song->parts[vk::kPad].varySeed = 91;
    song->bars = 0;
    const vk::GenContext ctx(*song, 9);
    EXPECT_EQ(ctx.part, vk::kPad);
    EXPECT_EQ(ctx.develop, 1.0f);
    EXPECT_EQ(ctx.traits[vk::kColour], 0.0f);
    EXPECT_EQ(ctx.seed, 77u);
    EXPECT_EQ(ctx.varySeed, 91u);
    EXPECT_EQ(ctx.arcBars, 1);
    EXPECT_FALSE(ctx.followInfo.active);
    EXPECT_TRUE(ctx.followInfo.activity.empty());
    EXPECT_EQ(ctx.followInfo.registerPitch, 60.0f);
    EXPECT_EQ(ctx.followInfo.busy, 0.0f);
    EXPECT_EQ(vk::GenContext(*song, -1).part, vk::kMelody);
}

// For every part and seed, chooseStyle advances the generator by exactly one nextU32 and returns
// an index below that part's style count.
TEST(ChooseStyle, DrawsExactlyOnce) {
    const float dominant[vk::kTraitCount] = {0.95f, 0.1f, 0.5f, 0.5f, 0.3f, 0.5f, 0.3f, 0.3f};
    for (int part = 0; part < vk::kPartCount; ++part)
        for (uint32_t seed : {1u, 2u, 12345u}) {
            vk::Rng rng(seed);
            vk::Rng ref(seed);
            const int style = vk::chooseStyle(part, dominant, rng);
            ref.nextU32();
            EXPECT_EQ(rng.state(), ref.state());
            EXPECT_GE(style, 0);
            EXPECT_LT(style, vk::styleCounts[part]);
        }
}

// Over 2000 seeds the style whose profile matches these traits wins most often, yet each of the
// six bass styles still comes up.
TEST(ChooseStyle, FavoursTheNearestPrototypeButKeepsAFloor) {
    // The bass's "grouped pulses" profile.
    const float t[vk::kTraitCount] = {0.95f, 0.1f, 0.5f, 0.5f, 0.3f, 0.5f, 0.3f, 0.3f};
    int counts[6] = {};
    for (uint32_t s = 1; s <= 2000; ++s) {
        vk::Rng rng(s);
        ++counts[vk::chooseStyle(vk::kBass, t, rng)];
    }
    for (int i = 1; i < 6; ++i) EXPECT_GT(counts[0], counts[i]);
    for (int i = 0; i < 6; ++i) EXPECT_GT(counts[i], 0);
}

// Style 40, past the table, falls back to the last row, and the pad returns generatePad for every
// style from -1 to 7.
TEST(GeneratorTable, StylesMapToTheirGenerators) {
    EXPECT_EQ(vk::generatorFor(vk::kMelody, 0), &vk::melodyCallResponse);
    EXPECT_EQ(vk::generatorFor(vk::kMelody, 2), &vk::melodyContour);
    EXPECT_EQ(vk::generatorFor(vk::kMelody, 6), &vk::melodyPhrasePair);
    EXPECT_EQ(vk::generatorFor(vk::kMelody, 40), &vk::melodyPhrasePair);
    EXPECT_EQ(vk::generatorFor(vk::kBass, 0), &vk::bassGroupedPulses);
    EXPECT_EQ(vk::generatorFor(vk::kBass, 4), &vk::bassRiffCells);
    EXPECT_EQ(vk::generatorFor(vk::kBass, 9), &vk::bassRootOctaves);
    // Negative styles too take the last row, not the first.
    EXPECT_EQ(vk::generatorFor(vk::kMelody, -1), &vk::melodyPhrasePair);
    EXPECT_EQ(vk::generatorFor(vk::kBass, -3), &vk::bassRootOctaves);
    for (int s = -1; s < 8; ++s) EXPECT_EQ(vk::generatorFor(vk::kPad, s), &vk::generatePad);
}

}  // namespace
