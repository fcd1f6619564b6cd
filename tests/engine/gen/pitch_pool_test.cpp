// The pitch pool of a melodic line and weighted onset choice.
#include <gtest/gtest.h>

#include <memory>

#include "engine/gen/pitch_pool.h"

namespace {

std::unique_ptr<vk::Song> songOn(int scale) {
    auto song = std::make_unique<vk::Song>();
    song->scale = scale;
    song->key = 0;
    song->bars = 8;
    return song;
}

TEST(PitchPool, CountIsLimitedToThreeAndTheScale) {
    struct Case { int scale, want, count; };
    // Each row gives the wanted count and the count the pool keeps. Wants below 3 rise to 3, and
    // wants above the scale's degree count fall to it: scale 1 caps 12 at 7, and scale 9 caps 9 at
    // 5. A negative want, as with scale 8 and -4, also gives 3.
    const Case cases[] = {{1, 0, 3}, {1, 1, 3}, {1, 2, 3}, {1, 5, 5}, {1, 7, 7}, {1, 12, 7}, {9, 9, 5}, {8, -4, 3}};
    for (const Case& c : cases) {
        auto song = songOn(c.scale);
        const vk::HarmonyView view(*song);
        vk::Rng rng(3);
        const vk::PitchPool pool = vk::buildPitchPool(view, rng, c.want, false);
        EXPECT_EQ(pool.count, c.count);
        // Asserted rather than expected, because the next check indexes the pool and needs at
        // least one degree.
        ASSERT_GT(pool.size(), 0);
        // The tonic degree 0 is always kept, and tonicIndex points at it.
        EXPECT_EQ(pool.at(pool.tonicIndex), 0);
        EXPECT_TRUE(std::is_sorted(pool.degrees.begin(), pool.degrees.end()));
        // On a sorted list, adjacent_find finds any equal neighbours, so reaching the end means no
        // degree appears twice.
        EXPECT_EQ(std::adjacent_find(pool.degrees.begin(), pool.degrees.end()), pool.degrees.end());
    }
}

TEST(PitchPool, FullPoolsSpanTheirOctaveAndAHalf) {
    struct Case { int scale, lo, hi, tonicIndex; };
    // The pool's degrees run from lo to hi, so its size is hi - lo + 1: 15 for scale 1 and 11 for
    // scale 9. The tonic sits at index -lo, which is 4 and 3.
    const Case cases[] = {{1, -4, 10, 4}, {9, -3, 7, 3}};
    for (const Case& c : cases) {
        auto song = songOn(c.scale);
        const vk::HarmonyView view(*song);
        vk::Rng rng(17);
        const vk::PitchPool pool = vk::buildPitchPool(view, rng, 7, false);
        ASSERT_EQ(pool.size(), c.hi - c.lo + 1);
        // Every integer degree between the ends is present, so a full pool has no gaps.
        for (int i = 0; i < pool.size(); ++i) EXPECT_EQ(pool.degrees[i], c.lo + i);
        EXPECT_EQ(pool.tonicIndex, c.tonicIndex);
    }
}

// With avoidance on, the number of generator steps is fixed by the scale and not by the wanted
// count of 4.
TEST(PitchPool, DrawsOncePerScaleDegreeAndRepeatsForTheSameState) {
    for (int scale : {0, 8}) {
        auto song = songOn(scale);
        const vk::HarmonyView view(*song);
        vk::Rng a(99), b(99), ref(99);
        const vk::PitchPool p = vk::buildPitchPool(view, a, 4, true);
        const vk::PitchPool q = vk::buildPitchPool(view, b, 4, true);
        EXPECT_EQ(p.degrees, q.degrees);
        // The reference stepped once per scale degree must end in the same state, so the pool
        // draws exactly count values.
        for (int i = 0; i < vk::scaleAt(scale).count; ++i) ref.nextU32();
        EXPECT_EQ(a.state(), ref.state());
    }
}

TEST(PitchPool, IndexesOutsideThePoolReachItsEnds) {
    vk::PitchPool pool;
    pool.degrees = {-2, 0, 3, 5};
    // Indexes are clamped into 0..size-1 before reading: -7 reads index 0 (-2), and 40 reads index
    // 3 (5).
    EXPECT_EQ(pool.at(-7), -2);
    EXPECT_EQ(pool.at(2), 3);
    EXPECT_EQ(pool.at(40), 5);
    EXPECT_EQ(pool.clampIndex(40), 3);
    EXPECT_EQ(pool.clampIndex(-1), 0);
}

TEST(PitchPool, AnEmptyPoolGivesTheTonic) {
    const vk::PitchPool pool;
    EXPECT_EQ(pool.size(), 0);
    // A default pool keeps the minimum count of 3, even though it holds no degrees.
    EXPECT_EQ(pool.count, 3);
    EXPECT_EQ(pool.tonicIndex, 0);
    for (int i : {-1, 0, 1, 100}) {
        // With nothing to read, every index gives degree 0 and clamps to index 0.
        EXPECT_EQ(pool.at(i), 0);
        EXPECT_EQ(pool.clampIndex(i), 0);
    }
}

TEST(PitchPool, AvoidingClashesMakesRubbingDegreesRare) {
    // C major over a static C chord: F (degree 3) sits a semitone above E.
    auto song = songOn(0);
    const vk::HarmonyView view(*song);
    int plain = 0, avoided = 0;
    // Both pools use the same seed, so the avoidance flag is the only difference between them.
    for (uint32_t s = 1; s <= 300; ++s) {
        vk::Rng a(s), b(s);
        const auto p = vk::buildPitchPool(view, a, 4, false);
        const auto q = vk::buildPitchPool(view, b, 4, true);
        plain += std::count(p.degrees.begin(), p.degrees.end(), 3);
        avoided += std::count(q.degrees.begin(), q.degrees.end(), 3);
    }
    // Without avoidance, degree 3 appears more than 50 times over 300 pools, so its absence below
    // is caused by the flag.
    EXPECT_GT(plain, 50);
    EXPECT_EQ(avoided, 0);  // a tenth of 0.5 never beats the other weights
}

TEST(ChooseOnsets, ForcedFirstWithOneWantedDrawsNothing) {
    const vk::Grid grid(2, 8);
    vk::Rng rng(5), ref(5);
    // With forceFirst and one wanted onset, step 0 already fills the request, and the generator
    // must stay untouched.
    EXPECT_EQ(vk::chooseOnsets(grid, rng, 1, 16, 0.5f, {}, 0, true), std::vector<int32_t>{0});
    EXPECT_EQ(rng.state(), ref.state());
    // A forced first onset survives a want of zero.
    EXPECT_EQ(vk::chooseOnsets(grid, rng, 0, 16, 0.5f, {}, 0, true), std::vector<int32_t>{0});
    // Without forcing, a want of zero or below yields nothing.
    EXPECT_TRUE(vk::chooseOnsets(grid, rng, 0, 16, 0.5f, {}, 0, false).empty());
    EXPECT_TRUE(vk::chooseOnsets(grid, rng, -3, 16, 0.5f, {}, 0, false).empty());
    // A zero length yields nothing, even when forced.
    EXPECT_TRUE(vk::chooseOnsets(grid, rng, 4, 0, 0.5f, {}, 0, true).empty());
    // None of the five calls above drew from the generator.
    EXPECT_EQ(rng.state(), ref.state());
}

TEST(ChooseOnsets, ReturnsExactlyMinOfWantAndLength) {
    const vk::Grid grid(2, 8);
    // A want of 5 over 4 steps returns all four steps, which is the minimum of want and length.
    // The temporary generator is dereferenced so it can bind to the reference parameter.
    EXPECT_EQ(vk::chooseOnsets(grid, *std::make_unique<vk::Rng>(1), 5, 4, 0.3f, {}, 0, false),
              (std::vector<int32_t>{0, 1, 2, 3}));
    for (uint32_t s = 1; s <= 50; ++s)
        for (bool force : {false, true}) {
            vk::Rng rng(s);
            // The syncopation amount alternates between 1 and 0 with the seed's parity, so both
            // extremes are covered.
            const auto on = vk::chooseOnsets(grid, rng, 6, 16, s % 2 ? 1.0f : 0.0f, {}, 3, force);
            ASSERT_EQ(on.size(), 6u);
            EXPECT_TRUE(std::is_sorted(on.begin(), on.end()));
            EXPECT_EQ(std::adjacent_find(on.begin(), on.end()), on.end());
            // All onsets lie in 0..length-1, whatever the offset.
            EXPECT_TRUE(on.front() >= 0 && on.back() < 16);
            if (force) {
                EXPECT_EQ(on.front(), 0);
            }
        }
}

TEST(ChooseOnsets, SyncopationMovesOnsetsOffTheBeat) {
    const vk::Grid grid(2, 8);
    int strongStraight = 0, strongSyncopated = 0;
    for (uint32_t s = 1; s <= 200; ++s) {
        vk::Rng a(s), b(s);
        // Steps that are multiples of 4 are counted as on the beat, using the same seeds for both
        // settings.
        for (int p : vk::chooseOnsets(grid, a, 4, 16, 0.0f, {}, 0, false)) strongStraight += p % 4 == 0;
        for (int p : vk::chooseOnsets(grid, b, 4, 16, 1.0f, {}, 0, false)) strongSyncopated += p % 4 == 0;
    }
    // Full syncopation must leave fewer than half as many on-beat onsets as straight placement.
    EXPECT_GT(strongStraight, 2 * strongSyncopated);
}

TEST(ChooseOnsets, OccupancyDampsButNeverForbids) {
    const vk::Grid grid(2, 8);
    const std::vector<float> full(16, 1.0f);
    vk::Rng rng(8);
    // Occupancy of 1 everywhere still leaves positive weights, so all three onsets are placed.
    EXPECT_EQ(vk::chooseOnsets(grid, rng, 3, 16, 0.4f, full, 0, false).size(), 3u);

    // The followed part fills the first half bar: onsets go to the second.
    std::vector<float> firstHalf(16, 0.0f);
    for (int i = 0; i < 8; ++i) firstHalf[i] = 1.0f;
    int early = 0, late = 0;
    for (uint32_t s = 1; s <= 200; ++s) {
        vk::Rng r(s);
        for (int p : vk::chooseOnsets(grid, r, 2, 16, 0.4f, firstHalf, 0, false)) (p < 8 ? early : late)++;
    }
    // Onsets land mostly in the free second half, but the occupied half still receives some, so
    // occupancy lowers weights and never zeroes them.
    EXPECT_GT(late, 3 * early);
    EXPECT_GT(early, 0);
}

TEST(ChooseOnsets, MissingOccupancyEntriesAreNotReduced) {
    const vk::Grid grid(2, 8);
    // Offset 16 reads entries 16..31 of a list that holds only 16: nothing is damped,
    // so the choice equals the one without any occupancy.
    const std::vector<float> shortList(16, 1.0f);
    for (uint32_t s = 1; s <= 20; ++s) {
        vk::Rng a(s), b(s);
        EXPECT_EQ(vk::chooseOnsets(grid, a, 4, 16, 0.5f, shortList, 16, false),
                  vk::chooseOnsets(grid, b, 4, 16, 0.5f, {}, 16, false));
    }
    // A negative offset reads nothing either.
    vk::Rng a(3), b(3);
    EXPECT_EQ(vk::chooseOnsets(grid, a, 4, 16, 0.5f, shortList, -20, false),
              vk::chooseOnsets(grid, b, 4, 16, 0.5f, {}, -20, false));
}

TEST(ChooseOnsets, WeightsDrivenToZeroEndTheChoiceEarly) {
    const vk::Grid grid(2, 8);
    // Occupancy above 1 (outside its range) leaves no positive weight.
    const std::vector<float> over(16, 2.0f);
    vk::Rng rng(4);
    // Occupancy of 2 pushes every weight to zero or below, so no step can be drawn and the result
    // is empty.
    EXPECT_TRUE(vk::chooseOnsets(grid, rng, 5, 16, 0.5f, over, 0, false).empty());
    // Forcing still gives step 0 on its own.
    EXPECT_EQ(vk::chooseOnsets(grid, rng, 5, 16, 0.5f, over, 0, true), std::vector<int32_t>{0});
}

}  // namespace
