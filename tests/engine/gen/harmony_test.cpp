// Writing chord progressions: valid chords per scale, progression picking, layout by type.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "engine/gen/context.h"
#include "engine/gen/harmony.h"

namespace {

// Builds a song on the given scale and bar count, and fills every bar up to kMaxBars with degree 6
// and quality 5, not just the first `bars` bars. Because these values are non-zero, a test that
// expects 0 can only pass if newHarmony actually overwrote that bar, including bars past the
// song's length.
std::unique_ptr<vk::Song> songOn(int scale, int bars = 16) {
    auto song = std::make_unique<vk::Song>();
    song->scale = scale;
    song->bars = bars;
    for (int b = 0; b < vk::kMaxBars; ++b) {
        song->chordDegree[b] = 6;
        song->chordQuality[b] = 5;
    }
    return song;
}

// Holds a full trait vector with fixed defaults for all entries. The constructor overrides only
// the motion and develop entries, because those are the two traits the harmony tests vary.
struct Traits {
    float t[vk::kTraitCount] = {0.5f, 0.5f, 0.5f, 0.2f, 0.4f, 0.5f, 0.3f, 0.3f};
    Traits(float motion, float develop) {
        t[vk::kMotion] = motion;
        t[vk::kDevelop] = develop;
    }
};

// Each case lists exactly the degrees 0..6 that chordIsValid must accept on that scale. Degrees
// outside the set must be rejected.
TEST(ChordIsValid, DegreesWithAPerfectFifthPerScale) {
    struct Case { int scale; std::set<int> valid; };
    const Case cases[] = {
        {0, {0, 1, 2, 3, 4, 5}},  {1, {0, 2, 3, 4, 5, 6}}, {6, {0, 3, 4, 5}},
        {8, {0, 1, 2, 4, 5}},     {9, {0, 2, 3, 4, 6}},    {4, {0, 1, 2, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        auto song = songOn(c.scale);
        // Each degree is checked both ways, so an extra valid degree fails just as a missing one
        // does. The scale and degree are printed on failure.
        for (int d = 0; d < 7; ++d) EXPECT_EQ(vk::chordIsValid(*song, d), c.valid.count(d) == 1) << c.scale << " " << d;
        // Degree 7 must behave like degree 0, so degrees are taken modulo the seven scale steps.
        EXPECT_EQ(vk::chordIsValid(*song, 7), vk::chordIsValid(*song, 0));  // octaves wrap
    }
}

// Over 300 seeds on scale 6, two-chord picks may only produce {0,5} or {0,3}. Four-chord picks may
// only produce row2, row5 or the one-chord tonic fallback, and both rows must actually turn up.
TEST(PickProgression, HarmonicMinorOnlyReachesItsValidRows) {
    auto song = songOn(6);
    std::set<std::vector<int32_t>> twos, fours;
    for (uint32_t s = 1; s <= 300; ++s) {
        // Two generators start from the same seed so the two-chord and four-chord calls each see a
        // fresh state. Neither call's draws shift the other.
        vk::Rng a(s), b(s);
        twos.insert(vk::pickProgression(*song, a, 2, true));
        fours.insert(vk::pickProgression(*song, b, 4, true));
    }
    EXPECT_EQ(twos, (std::set<std::vector<int32_t>>{{0, 5}, {0, 3}}));
    const std::vector<int32_t> row2 = {0, 3, 5, 4}, row5 = {0, 4, 5, 3};
    EXPECT_TRUE(fours.count(row2) && fours.count(row5));
    for (const auto& p : fours) EXPECT_TRUE(p == row2 || p == row5 || p == std::vector<int32_t>{0});
}

// On scales 4, 7 and 8 no four-chord row fits. The minor flag is taken from the scale's parent
// entry in scaleTable.
TEST(PickProgression, NoFourChordRowFallsBackToTheTonicAfterTwentyFourDraws) {
    for (int scale : {4, 7, 8}) {
        auto song = songOn(scale);
        vk::Rng rng(99), ref(99);
        EXPECT_EQ(vk::pickProgression(*song, rng, 4, vk::isMinorScale(vk::scaleTable[vk::scaleAt(scale).parent])),
                  std::vector<int32_t>{0});
        // Advancing a reference generator by exactly 24 nextU32 calls and matching its state
        // proves the fallback costs 24 draws. This checks the number of draws consumed, not just
        // that {0} comes back.
        for (int i = 0; i < 24; ++i) ref.nextU32();
        EXPECT_EQ(rng.state(), ref.state()) << scale;
    }
}

// Type 0 must consume no draws at all, even with high traits. It must also reset every bar,
// including those past the 8-bar length, from 6/5 to degree 0 and quality 0.
TEST(NewHarmony, TonicTypeDrawsNothingAndClearsQualities) {
    auto song = songOn(1, 8);
    vk::Rng rng(5), ref(5);
    vk::newHarmony(*song, rng, 0, Traits(0.9f, 0.9f).t);
    EXPECT_EQ(rng.state(), ref.state());
    for (int b = 0; b < vk::kMaxBars; ++b) {
        EXPECT_EQ(song->chordDegree[b], 0);
        EXPECT_EQ(song->chordQuality[b], 0);
    }
}

// The progression type 1 drew, found by replaying its draws.
std::vector<int32_t> typeOneProgression(const vk::Song& song, uint32_t seed) {
    vk::Rng rng(seed);
    // Replays the order of draws that newHarmony's type 1 is expected to use: one uniform picks
    // the length (below 0.5 gives 2 chords, otherwise 4), then pickProgression continues on the
    // same generator with the minor flag set. If newHarmony draws in a different order, this
    // replay no longer matches it.
    const float u = rng.uniform();
    return vk::pickProgression(song, rng, u < 0.5f ? 2 : 4, true);
}

// For each seed, type 1 is checked at develop 0.3 and 0.6 on a 16-bar song. The loop stops once
// both a two-chord and a four-chord progression have been seen, or after 39 seeds.
TEST(NewHarmony, TypeOneChangesEveryFourBarsAndRotatesTheThirdLine) {
    bool sawFour = false, sawTwo = false;
    for (uint32_t seed = 1; seed < 40 && !(sawFour && sawTwo); ++seed) {
        for (float develop : {0.3f, 0.6f}) {
            auto song = songOn(1, 16);
            const auto prog = typeOneProgression(*song, seed);
            vk::Rng rng(seed);
            vk::newHarmony(*song, rng, 1, Traits(0.5f, develop).t);
            const int n = static_cast<int>(prog.size());
            (n == 4 ? sawFour : sawTwo) = true;
            for (int b = 0; b < vk::kMaxBars; ++b) {
                // With 16 bars the chord changes every four bars. For example, with n = 2, bar 9
                // gives (9/4)%2 = 0, so prog[0].
                int k = (b / 4) % n;
                if (n == 4 && develop > 0.45f && vk::lineOfBar(b) == 2) k = (b / 4 + 2) % n;
                ASSERT_EQ(song->chordDegree[b], prog[k]) << seed << " bar " << b;
            }
        }
    }
    // Both lengths must have occurred, otherwise one of the two layouts went untested.
    EXPECT_TRUE(sawFour && sawTwo);
    // Shorter songs change every two bars.
    auto song = songOn(1, 8);
    const auto prog = typeOneProgression(*song, 3);
    vk::Rng rng(3);
    vk::newHarmony(*song, rng, 1, Traits(0.5f, 0.0f).t);
    // In the 8-bar song the chord changes every two bars. For example, bar 5 gives 5/2 = 2, so
    // prog[2 % n].
    for (int b = 0; b < 8; ++b) EXPECT_EQ(song->chordDegree[b], prog[(b / 2) % prog.size()]);
}

TEST(NewHarmony, TypeTwoOneChordABarShiftedInTheThirdLine) {
    auto song = songOn(0, 16);
    vk::Rng probe(11);
    // Type 2 is expected to draw a four-chord progression with the minor flag cleared, which this
    // probe replays on seed 11.
    const auto prog = vk::pickProgression(*song, probe, 4, false);
    ASSERT_EQ(prog.size(), 4u);
    vk::Rng rng(11);
    vk::newHarmony(*song, rng, 2, Traits(0.7f, 0.5f).t);
    // One chord per bar, cycling prog[0..3]. Bars 8 to 11 start two places in, so bar 8 plays
    // prog[2].
    const int expected[16] = {0, 1, 2, 3, 0, 1, 2, 3, 2, 3, 0, 1, 0, 1, 2, 3};
    for (int b = 0; b < 16; ++b) EXPECT_EQ(song->chordDegree[b], prog[expected[b]]) << b;
    // The layout covers all kMaxBars bars, not just the 16-bar length, and the shift recurs at bar
    // 24.
    EXPECT_EQ(song->chordDegree[24], prog[2]);  // bars 24..27 are a third line too
}

TEST(NewHarmony, TypeThreeNeedsMotion) {
    auto song = songOn(1, 16);
    vk::Rng a(8);
    // Motion 0.39 is just below the threshold, so type 3 leaves every bar on the tonic.
    vk::newHarmony(*song, a, 3, Traits(0.39f, 0.5f).t);
    for (int b = 0; b < vk::kMaxBars; ++b) EXPECT_EQ(song->chordDegree[b], 0);

    vk::Rng probe(8);
    const auto prog = vk::pickProgression(*song, probe, 2, true);
    vk::Rng b(8);
    // Motion 0.4 switches type 3 on. The same song is reused, so these checks also show the second
    // call overwrites the zeros left by the first. Its two-chord progression then changes every
    // four bars.
    vk::newHarmony(*song, b, 3, Traits(0.4f, 0.5f).t);
    for (int bar = 0; bar < vk::kMaxBars; ++bar) EXPECT_EQ(song->chordDegree[bar], prog[(bar / 4) % 2]);
}

// Type 4 holds one degree over every bar, either 0 or 3. Only scale 0 may pick 3, at a rate of
// about 0.3 over 400 seeds (accepted range 0.22 to 0.38). The other listed scales must never pick
// 3.
TEST(NewHarmony, TypeFourRestsOnTheSubdominantOnlyInMajor) {
    struct Case { int scale; bool mayMove; };
    const Case cases[] = {{0, true}, {4, false}, {8, false}, {1, false}, {6, false}};
    for (const Case& c : cases) {
        int moved = 0;
        for (uint32_t seed = 1; seed <= 400; ++seed) {
            auto song = songOn(c.scale, 16);
            vk::Rng rng(seed);
            vk::newHarmony(*song, rng, 4, Traits(0.5f, 0.5f).t);
            const int d = song->chordDegree[0];
            EXPECT_TRUE(d == 0 || d == 3);
            // This is an ASSERT so the case stops at the first bar that leaves the shared degree,
            // instead of reporting every remaining bar.
            for (int b = 1; b < vk::kMaxBars; ++b) ASSERT_EQ(song->chordDegree[b], d);
            moved += d == 3;
        }
        if (c.mayMove) {
            EXPECT_NEAR(moved / 400.0, 0.3, 0.08);
        } else {
            EXPECT_EQ(moved, 0) << c.scale;
        }
    }
}

// On the three scales with no four-chord row, each listed type must leave all bars of a 32-bar
// song on degree 0.
TEST(NewHarmony, FourChordTypesStayOnTheTonicWhereNoRowFits) {
    for (int scale : {4, 7, 8})
        for (int type : {2, 5, 17}) {
            auto song = songOn(scale, 32);
            vk::Rng rng(21);
            vk::newHarmony(*song, rng, type, Traits(0.9f, 0.9f).t);
            for (int b = 0; b < vk::kMaxBars; ++b) ASSERT_EQ(song->chordDegree[b], 0) << scale << " " << type;
        }
}

// Covers every scale, types 0 to 5 and three seeds. Every written degree must be valid, at most 6,
// with quality 0. Except for type 1, the 64-bar and 8-bar songs must match bar for bar, which
// shows bar count only matters to type 1.
TEST(NewHarmony, EveryChordIsValidAndBarCountOnlyMattersForTypeOne) {
    for (int scale = 0; scale < vk::kScaleCount; ++scale)
        for (int type = 0; type < 6; ++type)
            for (uint32_t seed : {1u, 77u, 4096u}) {
                auto longSong = songOn(scale, 64);
                auto shortSong = songOn(scale, 8);
                vk::Rng a(seed), b(seed);
                const Traits t(0.8f, 0.7f);
                vk::newHarmony(*longSong, a, type, t.t);
                vk::newHarmony(*shortSong, b, type, t.t);
                for (int bar = 0; bar < vk::kMaxBars; ++bar) {
                    ASSERT_TRUE(vk::chordIsValid(*longSong, longSong->chordDegree[bar]));
                    ASSERT_LE(longSong->chordDegree[bar], 6);
                    ASSERT_EQ(longSong->chordQuality[bar], 0);
                    if (type != 1) {
                        ASSERT_EQ(longSong->chordDegree[bar], shortSong->chordDegree[bar]);
                    }
                }
            }
}

}  // namespace
