// The seeded source, its draws, weighted picks, shuffles and seed derivation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "engine/random/rng.h"

namespace {

TEST(Rng, ZeroSeedIsTheGoldenRatioSeed) {
    // A zero seed produces the same stream as this constant.
    vk::Rng a(0), b(0x9E3779B9u);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.nextU32(), b.nextU32());
}

TEST(Rng, KnownStreamAndWarmUp) {
    // Three rounds are discarded at construction: the first value is the fourth xorshift output.
    uint32_t x = 1;
    // This is xorshift32 with shifts 13, 17 and 5, started from the seed itself; the next line
    // discards the three warm-up outputs.
    auto step = [&x] { x ^= x << 13; x ^= x >> 17; x ^= x << 5; return x; };
    step(); step(); step();
    vk::Rng r(1);
    for (int i = 0; i < 10; ++i) ASSERT_EQ(r.nextU32(), step());
}

TEST(Rng, SameSeedSameStream) {
    vk::Rng a(12345), b(12345);
    for (int i = 0; i < 50; ++i) {
        // Mixing the three draw kinds in one loop checks that the whole interleaved sequence
        // repeats for a given seed.
        ASSERT_EQ(a.uniform(), b.uniform());
        ASSERT_EQ(a.bell(), b.bell());
        ASSERT_EQ(a.randInt(-3, 9), b.randInt(-3, 9));
    }
}

TEST(Rng, UniformAndBellRanges) {
    vk::Rng r(7);
    for (int i = 0; i < 20000; ++i) {
        const float u = r.uniform();
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
        const float b = r.bell();
        // The sum of three uniforms lies in 0..3, so (sum - 1.5) * 1.15 stays within ±1.725.
        ASSERT_GE(b, -1.725f);
        ASSERT_LE(b, 1.725f);
    }
}

TEST(Rng, BellDrawsThreeUniforms) {
    vk::Rng a(99), b(99);
    const float u1 = b.uniform(), u2 = b.uniform(), u3 = b.uniform();
    // The comparison is exact, so the additions must happen in this order: u1 plus u2 first, then
    // u3.
    EXPECT_EQ(a.bell(), ((u1 + u2) + u3 - 1.5f) * 1.15f);
    // A bell draw consumes exactly three uniforms.
    EXPECT_EQ(a.state(), b.state());
}

TEST(Rng, ChanceAlwaysDraws) {
    struct Case { float p; bool always; bool never; };
    const Case cases[] = {{0.0f, false, true}, {-1.0f, false, true}, {1.0f, true, false}, {2.0f, true, false}};
    for (const Case& c : cases) {
        vk::Rng r(5), shadow(5);
        for (int i = 0; i < 200; ++i) {
            // One draw happens even when p is at most 0 or at least 1, so streams stay aligned
            // whatever the probability.
            const bool hit = r.chance(c.p);
            shadow.nextU32();
            if (c.always) ASSERT_TRUE(hit);
            if (c.never) ASSERT_FALSE(hit);
            ASSERT_EQ(r.state(), shadow.state()) << "p " << c.p;
        }
    }
}

TEST(Rng, RandIntBounds) {
    vk::Rng r(42);
    const uint32_t before = r.state();
    EXPECT_EQ(r.randInt(3, 3), 3);
    // A reversed range returns its first bound.
    EXPECT_EQ(r.randInt(5, 2), 5);
    EXPECT_EQ(r.state(), before);  // no draw for an empty or reversed range
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i) {
        const int v = r.randInt(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 3);
        seen.insert(v);
    }
    // Over 1000 draws, all four values 0..3 appear.
    EXPECT_EQ(seen.size(), 4u);
}

TEST(Rng, RandIntOverTheWidestRanges) {
    // Ranges whose span does not fit in 32 bits still give values inside them, spread over them.
    struct Case { int32_t a, b; };
    const Case cases[] = {{INT32_MIN, INT32_MAX}, {0, INT32_MAX}, {INT32_MIN, 0}, {-5, INT32_MAX}};
    for (const Case& c : cases) {
        vk::Rng r(11);
        int64_t lo = INT64_MAX, hi = INT64_MIN;
        for (int i = 0; i < 200; ++i) {
            const int64_t v = r.randInt(c.a, c.b);
            ASSERT_GE(v, c.a);
            ASSERT_LE(v, c.b);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        // The width is computed in double, because b - a overflows int32 for these ranges.
        const double width = static_cast<double>(c.b) - c.a;
        // The smallest value must fall in the lowest tenth of the range and the largest in the
        // highest tenth.
        EXPECT_LT(static_cast<double>(lo) - c.a, 0.1 * width) << c.a << " " << c.b;
        EXPECT_GT(static_cast<double>(hi) - c.a, 0.9 * width) << c.a << " " << c.b;
    }
}

TEST(Rng, WeightedPick) {
    struct Case { std::vector<float> w; bool draws; int always; };
    // With no positive weight, including an empty list, the pick is 0 and nothing is drawn. Any
    // positive weight costs one draw, and negative weights are never picked.
    const Case cases[] = {
        {{0.0f, 0.0f}, false, 0},
        {{-1.0f, -2.0f}, false, 0},
        {{}, false, 0},
        {{1.0f, 0.0f, 0.0f}, true, 0},
        {{0.0f, 0.0f, 1.0f}, true, 2},
        {{-5.0f, 1.0f}, true, 1},
    };
    for (const Case& c : cases) {
        for (uint32_t seed = 1; seed < 200; ++seed) {
            vk::Rng r(seed);
            const uint32_t before = r.state();
            ASSERT_EQ(vk::weightedPick(r, c.w), c.always) << "seed " << seed;
            ASSERT_EQ(r.state() != before, c.draws);
        }
    }
}

TEST(Rng, WeightedPickFollowsTheWeights) {
    vk::Rng r(3);
    const std::vector<float> w{1.0f, 3.0f};
    int ones = 0;
    for (int i = 0; i < 4000; ++i) ones += vk::weightedPick(r, w);
    // With weights 1 and 3, index 1 should win about 75% of the 4000 picks, within 0.04.
    EXPECT_NEAR(ones / 4000.0, 0.75, 0.04);
}

TEST(Rng, ShuffleDrawsOncePerElementButOne) {
    const size_t sizes[] = {0, 1, 2, 5, 9};
    for (size_t n : sizes) {
        std::vector<int32_t> v(n);
        for (size_t i = 0; i < n; ++i) v[i] = static_cast<int32_t>(i);
        vk::Rng r(77), shadow(77);
        vk::shuffle(v, r);
        // The shadow steps n - 1 times, and not at all for sizes 0 and 1.
        for (size_t i = 1; i < n; ++i) shadow.nextU32();
        EXPECT_EQ(r.state(), shadow.state()) << n;
        std::vector<int32_t> sorted = v;
        std::sort(sorted.begin(), sorted.end());
        // After sorting, the values are 0..n-1 again, so the shuffle only permutes.
        for (size_t i = 0; i < n; ++i) EXPECT_EQ(sorted[i], static_cast<int32_t>(i));
    }
}

TEST(Rng, DeriveSeed) {
    // Different tags give different seeds, and equal inputs give equal seeds.
    EXPECT_NE(vk::deriveSeed(1, 4242), vk::deriveSeed(1, 99));
    EXPECT_EQ(vk::deriveSeed(77, 5), vk::deriveSeed(77, 5));
    // The mix before the finaliser, then fmix32, worked by hand for s = 0, tag 0.
    uint32_t h = 0x7F4A7C15u;
    h ^= h >> 16; h *= 0x85EBCA6Bu; h ^= h >> 13; h *= 0xC2B2AE35u; h ^= h >> 16;
    EXPECT_EQ(vk::deriveSeed(0, 0), h);
}

TEST(Rng, RenewedSeedsAreOdd) {
    const uint32_t entropies[] = {0u, 1u, 2u, 0xFFFFFFFFu, 0x80000000u, 20261114u};
    for (uint32_t e : entropies)
        for (int p = 0; p < 3; ++p) {
            // Both renewed seeds are odd for every entropy value tested, including 0 and all bits
            // set, and for parts 0 to 2.
            EXPECT_EQ(vk::renewedSeed(e, p) & 1u, 1u);
            EXPECT_EQ(vk::renewedVarySeed(e, p) & 1u, 1u);
        }
}

}  // namespace
