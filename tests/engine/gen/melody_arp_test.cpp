// MELODY style 1, the arpeggio cycle: its patterns, restarts, development, octave
// leaps, note lengths and the composing call's guarantees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/gen/generators.h"
#include "melody_style_fixture.h"

namespace {

using vktest::eventsIn;
using vktest::MelodySpec;
using vktest::melodySong;
using vktest::rawEvents;
using vktest::sameEvents;

// What the seed decides, drawn the way the style draws it.
struct ArpIdea {
    // These three fields are the pitch pool, cycle length and pattern index, drawn in that order
    // from the idea generator.
    vk::PitchPool pool;
    int32_t cycleLen = 0;
    int32_t pattern = 0;
};

// Replays the style's seeded draws on a fresh generator, so the order of draws here has to match
// the style. The pool size is lround(1.5*motion)+4, for example 5 at motion 0.5 and 6 at motion 1.
// One uniform then chooses between the two lengths allowed in the polymeter band, such as 4 or 8
// below 0.25. The last uniform picks a pattern, and std::min keeps it at 4 even if floor(5*u)
// reaches 5.
ArpIdea ideaOf(const vk::Song& song) {
    const vk::GenContext ctx(song, vk::kMelody);
    vk::Rng idea(ctx.seed);
    ArpIdea a;
    a.pool = vk::buildPitchPool(ctx.harmony, idea, std::lroundf(1.5f * ctx.traits[vk::kMotion]) + 4, true);
    const float pm = ctx.traits[vk::kPolymeter];
    const bool first = idea.uniform() < 0.5f;
    a.cycleLen = pm < 0.25f ? (first ? 4 : 8) : pm < 0.6f ? (first ? 3 : 6) : (first ? 5 : 7);
    a.pattern = std::min(static_cast<int32_t>(std::floor(5.0f * idea.uniform())), 4);
    return a;
}

// Pool index of a degree (the pool is ascending and holds it).
int32_t indexOf(const vk::PitchPool& pool, int32_t degree) {
    // lower_bound relies on the pool being ascending. A missing degree is only flagged, and its
    // insertion index is still returned.
    const auto it = std::lower_bound(pool.degrees.begin(), pool.degrees.end(), degree);
    EXPECT_TRUE(it != pool.degrees.end() && *it == degree) << degree;
    return static_cast<int32_t>(it - pool.degrees.begin());
}

// A plain cycle: no rests, no development, no octave leaps, a note on every step.
MelodySpec plainSpec(uint32_t seed) {
    // Density 1 puts a note on every step. Syncopate 0 adds no rests and develop 0 keeps the
    // figure fixed. Polymeter 0 limits the cycle to 4 or 8 steps.
    MelodySpec s;
    s.seed = seed;
    s.bars = 16;
    s.traits[vk::kDensity] = 1.0f;
    s.traits[vk::kPolymeter] = 0.0f;
    s.traits[vk::kSyncopate] = 0.0f;
    s.traits[vk::kDevelop] = 0.0f;
    return s;
}

// Searches seeds for a cycle of eight with each pattern. Patterns 0 to 3 must give the listed
// offsets from the tonic index, and pattern 4 is only bounded to 0..4, starting at 0.
TEST(MelodyArpCycle, PatternsOverACycleOfEight) {
    const std::vector<int32_t> expected[4] = {
        {0, 1, 2, 3, 4, 0, 1, 2},  // up
        {0, 1, 2, 3, 4, 3, 2, 1},  // up and down
        {0, 2, 4, 1, 3, 0, 2, 4},  // skipping
        {0, 1, 0, 2, 0, 3, 0, 4},  // pedal
    };
    bool found[5] = {};
    for (uint32_t seed = 1; seed < 400; ++seed) {
        auto song = melodySong(plainSpec(seed));
        const ArpIdea idea = ideaOf(*song);
        // Only cycles of length 8 are used, and each pattern is checked once.
        if (idea.cycleLen != 8 || found[idea.pattern]) continue;
        found[idea.pattern] = true;
        ASSERT_GE(idea.pool.count, 4);  // so the span is 5
        const auto ev = rawEvents(*song, vk::melodyArpCycle);
        ASSERT_GE(ev.size(), 16u);
        std::vector<int32_t> cyc;
        for (int i = 0; i < 8; ++i) {
            // With density 1 and stride 1, event i sits at step i.
            ASSERT_EQ(ev[i].pos, i);
            cyc.push_back(indexOf(idea.pool, ev[i].note) - idea.pool.tonicIndex);
            EXPECT_EQ(ev[i + 8].note, ev[i].note);  // the cycle repeats unchanged
        }
        if (idea.pattern < 4) {
            EXPECT_EQ(cyc, expected[idea.pattern]) << "pattern " << idea.pattern;
        } else {
            EXPECT_EQ(cyc[0], 0);
            for (int32_t v : cyc) EXPECT_TRUE(v >= 0 && v <= 4);
        }
    }
    // Every one of the five patterns must be reached within the 399 seeds.
    for (int p = 0; p < 5; ++p) EXPECT_TRUE(found[p]) << p;
}

// Builds 160 setups: 10 seeds by 4 grids by 2 syncopation values by 2 densities, all at develop
// 0.7. Density 0.1 and 0.8 fall on either side of the 0.3 stride threshold used below.
std::vector<MelodySpec> cycleSpecs(float polymeter) {
    std::vector<MelodySpec> out;
    for (uint32_t seed = 1; seed <= 10; ++seed)
        for (int32_t grid = 0; grid < 4; ++grid)
            for (float sync : {0.0f, 1.0f})
                for (float d : {0.1f, 0.8f}) {
                    MelodySpec s;
                    s.seed = seed * 40503u;
                    s.varySeed = seed + 9;
                    s.grid = grid;
                    s.bars = 16;
                    s.traits[vk::kPolymeter] = polymeter;
                    s.traits[vk::kSyncopate] = sync;
                    s.traits[vk::kDensity] = d;
                    s.traits[vk::kDevelop] = 0.7f;
                    out.push_back(s);
                }
    return out;
}

// Entry 0 never rests and carries the accent; with POLYMETER up to 0.5 every four-bar
// group starts on it, above it the cycle runs on across the bar lines.
TEST(MelodyArpCycle, EntryZeroAccentsAndRestarts) {
    for (float polymeter : {0.0f, 0.5f, 0.8f}) {
        for (const MelodySpec& setup : cycleSpecs(polymeter)) {
            auto song = melodySong(setup);
            const vk::Grid g(setup.grid, setup.bars);
            // Below density 0.3 notes fall every half beat, otherwise on every step, so every
            // event position must be a multiple of this stride.
            const int32_t stride = setup.traits[vk::kDensity] < 0.3f ? vk::halfBeatSteps(g) : 1;
            const int32_t cycleLen = ideaOf(*song).cycleLen;
            const auto ev = rawEvents(*song, vk::melodyArpCycle);
            std::vector<int32_t> accents;
            for (const vk::NoteEvent& e : ev) {
                ASSERT_EQ(e.pos % stride, 0);
                if (e.accent) {
                    accents.push_back(e.pos);
                    // Accents have a fixed velocity. Other notes scale with metric weight, for
                    // example weight 1 gives 0.58 + 0.12 = 0.70.
                    EXPECT_FLOAT_EQ(e.velocity, 0.86f);
                } else {
                    EXPECT_FLOAT_EQ(e.velocity, 0.58f + 0.12f * vk::metricWeight(g, e.pos));
                }
            }
            ASSERT_FALSE(accents.empty());
            EXPECT_EQ(accents[0], 0);
            // Polymeter 0.5 still counts as restarting. Above it, consecutive accents are spaced
            // cycleLen*stride apart, for example 5 steps for a cycle of 5 at stride 1.
            if (polymeter <= 0.5f) {
                for (int32_t start = 0; start < g.totalSteps; start += 4 * g.stepsPerBar)
                    EXPECT_TRUE(std::binary_search(accents.begin(), accents.end(), start)) << start;
            } else {
                for (size_t i = 1; i < accents.size(); ++i) EXPECT_EQ(accents[i] - accents[i - 1], cycleLen * stride);
            }
        }
    }
}

// Without development the figure repeats; bars 8-11 play it one pool step higher.
TEST(MelodyArpCycle, DevelopAtThresholdKeepsTheFigure) {
    // At develop 0.08 bars 4 to 7 and 12 to 15 repeat bars 0 to 3 exactly. Bars 8 to 11 keep the
    // rhythm and move each note one pool entry up.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        MelodySpec setup = plainSpec(seed * 977u);
        setup.traits[vk::kDevelop] = 0.08f;
        auto song = melodySong(setup);
        const ArpIdea idea = ideaOf(*song);
        const int32_t S = vk::Grid(setup.grid, setup.bars).stepsPerBar;
        const auto ev = rawEvents(*song, vk::melodyArpCycle);
        const auto first = eventsIn(ev, 0, 4 * S);
        EXPECT_TRUE(sameEvents(first, eventsIn(ev, 4 * S, 8 * S, 4 * S)));
        EXPECT_TRUE(sameEvents(first, eventsIn(ev, 12 * S, 16 * S, 12 * S)));
        const auto lifted = eventsIn(ev, 8 * S, 12 * S, 8 * S);
        ASSERT_EQ(lifted.size(), first.size());
        for (size_t i = 0; i < first.size(); ++i)
            EXPECT_EQ(indexOf(idea.pool, lifted[i].note), indexOf(idea.pool, first[i].note) + 1);
    }
    bool developed = false;
    // At 0.09 at least one of 20 seeds must change bars 4 to 7, which places the threshold between
    // 0.08 and 0.09.
    for (uint32_t seed = 1; seed <= 20 && !developed; ++seed) {
        MelodySpec setup = plainSpec(seed * 977u);
        setup.traits[vk::kDevelop] = 0.09f;
        auto song = melodySong(setup);
        const int32_t S = vk::Grid(setup.grid, setup.bars).stepsPerBar;
        const auto ev = rawEvents(*song, vk::melodyArpCycle);
        developed = !sameEvents(eventsIn(ev, 0, 4 * S), eventsIn(ev, 4 * S, 8 * S, 4 * S));
    }
    EXPECT_TRUE(developed);
}

// The seed decides the figure: VARY leaves everything before the first development alone.
TEST(MelodyArpCycle, VaryKeepsTheCycle) {
    // The second spec differs only in its varySeed. The first two bars must match in every case,
    // and the whole output must match at develop 0.
    for (float develop : {0.0f, 0.5f}) {
        bool changed = false;
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            MelodySpec a = plainSpec(seed * 131u);
            a.traits[vk::kDevelop] = develop;
            MelodySpec b = a;
            b.varySeed = a.varySeed * 17u + 3u;
            auto sa = melodySong(a);
            auto sb = melodySong(b);
            const int32_t S = vk::Grid(a.grid, a.bars).stepsPerBar;
            const auto ea = rawEvents(*sa, vk::melodyArpCycle);
            const auto eb = rawEvents(*sb, vk::melodyArpCycle);
            // DEVELOP 0.5 changes the cycle every two bars, from bar 2 on.
            EXPECT_TRUE(sameEvents(eventsIn(ea, 0, 2 * S), eventsIn(eb, 0, 2 * S)));
            if (develop == 0.0f) EXPECT_TRUE(sameEvents(ea, eb));
            changed = changed || !sameEvents(ea, eb);
        }
        // A change must appear somewhere exactly when develop is above 0, so VARY has an effect
        // only through development.
        EXPECT_EQ(changed, develop > 0.0f);
    }
}

// Each case pins the stride, note length and slide flag for a grid, density and glide combination.
// Density 0.29 against 0.3 and glide 0.6 against 0.61 sit on either side of the thresholds.
TEST(MelodyArpCycle, StrideLengthAndSlide) {
    struct Case {
        const char* name;
        int32_t grid;
        float density, glide;
        int32_t stride;
        float length;
        uint8_t slide;
    };
    const Case cases[] = {
        {"sparse 1/16", 2, 0.2f, 0.3f, 2, 1.3f, 0},
        {"sparse 1/16 triplet", 3, 0.29f, 0.0f, 3, 1.5f, 0},
        {"sparse 1/8", 0, 0.0f, 1.0f, 1, 1.0f, 1},
        {"dense 1/16 gliding", 2, 0.3f, 0.61f, 1, 0.805f, 1},
        {"dense at the glide edge", 1, 0.9f, 0.6f, 1, 0.8f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MelodySpec setup = plainSpec(5);
        setup.grid = c.grid;
        setup.traits[vk::kDensity] = c.density;
        setup.traits[vk::kGlide] = c.glide;
        auto song = melodySong(setup);
        const auto ev = rawEvents(*song, vk::melodyArpCycle);
        const vk::Grid g(c.grid, setup.bars);
        // With syncopate 0 every stride position holds a note, so the count is totalSteps/stride.
        ASSERT_EQ(static_cast<int32_t>(ev.size()), g.totalSteps / c.stride);  // no rests with SYNCOPATE 0
        for (size_t i = 0; i < ev.size(); ++i) {
            EXPECT_EQ(ev[i].pos, static_cast<int32_t>(i) * c.stride);
            EXPECT_FLOAT_EQ(ev[i].length, c.length);
            EXPECT_EQ(ev[i].slide, c.slide);
            EXPECT_FLOAT_EQ(ev[i].chance, 1.0f);
        }
    }
}

// Octave leaps fall only where the arc passes 0.75, on the positions the varySeed's hash picks.
TEST(MelodyArpCycle, OctaveLeapsNearTheClimax) {
    // Develop 1 lets the arc reach its climax. A note is expected to leap when the arc for its bar
    // exceeds 0.75 and its position hashes below 0.2 with varySeed. Every other note must stay
    // within the bound given by the comment below.
    int leaps = 0;
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        MelodySpec setup = plainSpec(seed * 313u);
        setup.traits[vk::kDevelop] = 1.0f;
        auto song = melodySong(setup);
        const vk::GenContext ctx(*song, vk::kMelody);
        const ArpIdea idea = ideaOf(*song);
        const int32_t T = idea.pool.tonicIndex;
        for (const vk::NoteEvent& e : rawEvents(*song, vk::melodyArpCycle)) {
            const int32_t bar = e.pos / ctx.grid.stepsPerBar;
            const bool leap = vk::phraseArc(ctx, bar) > 0.75f &&
                              vk::hashUniform2(ctx.varySeed, static_cast<uint32_t>(e.pos), vk::tag::kArpOctaveLift) < 0.2f;
            if (leap) {
                ++leaps;
                // A leapt note lies at or above the pool entry `count` places above the tonic
                // index.
                EXPECT_GE(e.note, idea.pool.at(T + idea.pool.count)) << e.pos;
            } else {
                EXPECT_LE(e.note, idea.pool.at(T + 6)) << e.pos;  // highest entry plus the section lift
            }
        }
    }
    // At least one leap must occur over the ten seeds, otherwise the leap branch went untested.
    EXPECT_GT(leaps, 0);
}

TEST(MelodyArpCycle, ComposedMelodyKeepsItsGuarantees) {
    // Runs the fixture's shared checks for style 1 over every setup in the melody matrix.
    for (const MelodySpec& setup : vktest::melodyMatrix()) vktest::checkComposedMelody(setup, 1);
}

}  // namespace
