// The odd-cycle and odd-loop melodies: lengths against the bar, build-up and fade,
// restarts, and the variants of each four-bar group.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "engine/gen/context.h"
#include "engine/gen/generators.h"
#include "melody_style_fixture.h"

namespace {

// Holds the three traits oddSong sets on the melody part; each defaults to 0.5.
struct Traits {
    float density = 0.5f;
    float develop = 0.5f;
    float polymeter = 0.5f;
};

// Builds a bare Song in which only the bar count and the melody part's grid, seeds and three
// traits are set; everything else keeps Song's defaults.
std::unique_ptr<vk::Song> oddSong(int grid, int bars, uint32_t seed, const Traits& t, uint32_t varySeed = 5) {
    auto song = std::make_unique<vk::Song>();
    song->bars = bars;
    vk::Part& p = song->parts[vk::kMelody];
    p.grid = grid;
    p.seed = seed;
    p.varySeed = varySeed;
    p.traits[vk::kDensity] = t.density;
    p.traits[vk::kDevelop] = t.develop;
    p.traits[vk::kPolymeter] = t.polymeter;
    return song;
}

std::vector<vk::NoteEvent> run(vk::Generator gen, const vk::Song& song) { return vktest::rawEvents(song, gen); }

// Returns the positions of accented events, in event order.
std::vector<int> accentPositions(const std::vector<vk::NoteEvent>& events) {
    std::vector<int> out;
    for (const auto& e : events)
        if (e.accent) out.push_back(e.pos);
    return out;
}

// Events per cycle, keyed by the cycle's start.
std::map<int, int> perCycle(const std::vector<vk::NoteEvent>& events, int L) {
    std::map<int, int> out;
    // pos / L * L rounds down to the cycle's start: for L = 7, pos 20 counts under cycle 14.
    for (const auto& e : events) ++out[e.pos / L * L];
    return out;
}

TEST(MelodyOddCycle, PolymeterPicksALengthThatDoesNotDivideTheBar) {
    struct Case { int grid; float polymeter; int L; };
    // Maps grid and POLYMETER to the cycle length L. On grid 2, for example, 0 and 0.16 give 3,
    // 0.17 gives 6, and 0.84 and 1.0 both give 11.
    const Case cases[] = {
        {2, 0.0f, 3},  {2, 0.16f, 3}, {2, 0.17f, 6}, {2, 0.34f, 5}, {2, 0.5f, 7}, {2, 0.67f, 9},
        {2, 0.84f, 11}, {2, 1.0f, 11}, {0, 0.5f, 7},  {4, 0.9f, 11}, {1, 0.0f, 5}, {1, 0.25f, 7},
        {1, 0.5f, 9},  {1, 0.75f, 11}, {3, 0.74f, 9}, {3, 1.0f, 11},
    };
    for (const Case& c : cases) {
        auto song = oddSong(c.grid, 8, 99, {0.0f, 0.0f, c.polymeter});
        const vk::Grid g(*song, 0);
        const auto accents = accentPositions(run(vk::melodyOddCycle, *song));
        ASSERT_FALSE(accents.empty());
        // Accents must fall at exactly 0, L, 2L and so on, with none missing and none extra.
        for (size_t i = 0; i < accents.size(); ++i)
            ASSERT_EQ(accents[i], static_cast<int>(i) * c.L) << "grid " << c.grid << " polymeter " << c.polymeter;
        // Together with the check above, this makes the last accent the last cycle start that fits
        // in the song.
        EXPECT_GT(accents.back() + c.L, g.totalSteps - 1);
    }
}

TEST(MelodyOddCycle, DensitySetsOnsetsPerCycle) {
    struct Case { float density; float polymeter; int L; int onsets; };
    // DENSITY 0 leaves two onsets per cycle at both L = 3 and L = 11. DENSITY 1 fills every step
    // of the cycle, and 0.5 on L = 11 gives seven.
    const Case cases[] = {{0.0f, 0.0f, 3, 2}, {0.0f, 1.0f, 11, 2}, {1.0f, 0.5f, 7, 7}, {1.0f, 1.0f, 11, 11},
                          {0.5f, 1.0f, 11, 7}};
    for (const Case& c : cases) {
        for (uint32_t seed = 1; seed <= 10; ++seed) {
            auto song = oddSong(2, 16, seed, {c.density, 0.0f, c.polymeter});
            const auto events = run(vk::melodyOddCycle, *song);
            const auto cycles = perCycle(events, c.L);
            // Only whole cycles are counted, those ending by step 256 (16 bars of 16 steps); the
            // cut last cycle may hold fewer.
            for (const auto& [start, count] : cycles)
                if (start + c.L <= 256) EXPECT_EQ(count, c.onsets) << "density " << c.density << " at " << start;
            // Every cycle opens on the accented tonic; the last one is cut at the song's end.
            for (const auto& e : events) {
                ASSERT_LT(e.pos, 256);
                // An event at a multiple of L opens a cycle.
                if (e.pos % c.L == 0) {
                    EXPECT_TRUE(e.accent);
                    EXPECT_EQ(e.note, 0);
                    EXPECT_FLOAT_EQ(e.velocity, 0.85f);
                } else {
                    EXPECT_FALSE(e.accent);
                    EXPECT_FLOAT_EQ(e.velocity, 0.62f);
                }
            }
        }
    }
}

TEST(MelodyOddCycle, DevelopBuildsUpAndFadesOut) {
    struct Case {
        float develop;
        int fullFrom;   // first bar whose cycles play every onset
        int fadeFrom;   // first bar with fewer again; 99 = none
    };
    // 16 bars: build-up over int(16 x 0.4) = 6 bars, fade from int(16 x 0.82) = 13.
    const Case cases[] = {{0.0f, 0, 99}, {0.15f, 0, 99}, {0.5f, 6, 99}, {0.7f, 6, 13}};
    for (const Case& c : cases) {
        for (uint32_t seed = 1; seed <= 8; ++seed) {
            auto song = oddSong(2, 16, seed * 7, {1.0f, c.develop, 0.5f});  // L = 7, k = 7
            const auto cycles = perCycle(run(vk::melodyOddCycle, *song), 7);
            // Starts at 0 so the first cycle always passes the non-decreasing check.
            int previous = 0;
            for (const auto& [start, count] : cycles) {
                // Takes the bar of the cycle's start, not the bar of each event.
                const int bar = start / 16;
                if (start + 7 > 256) continue;  // the cut last cycle
                // While the build-up runs, a cycle starting in bar 0 plays only its opening onset.
                if (bar == 0 && c.fullFrom > 0) EXPECT_EQ(count, 1) << c.develop;
                if (bar >= c.fullFrom && bar < c.fadeFrom) EXPECT_EQ(count, 7) << c.develop << " bar " << bar;
                if (bar < c.fadeFrom) EXPECT_GE(count, previous);
                else EXPECT_LE(count, previous);
                if (bar == 15 && c.fadeFrom < 99) EXPECT_EQ(count, 1);
                previous = count;
            }
        }
    }
}

TEST(MelodyOddCycle, PitchesMoveFromTheSecondGroupOnly) {
    int moved = 0;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        // No build-up at DEVELOP 0: only the per-group move (probability 0.3) develops.
        auto a = oddSong(2, 16, seed, {1.0f, 0.0f, 0.5f}, 1);
        auto b = oddSong(2, 16, seed, {1.0f, 0.0f, 0.5f}, 777);
        const auto ea = run(vk::melodyOddCycle, *a);
        const auto eb = run(vk::melodyOddCycle, *b);
        // Equal event counts across the two VARY seeds show that VARY leaves the rhythm alone
        // here.
        ASSERT_EQ(ea.size(), eb.size());
        std::vector<int> first;
        for (size_t i = 0; i < ea.size(); ++i) {
            // Takes the bar where the event's cycle starts. For pos 65, the cycle starts at 63,
            // which is bar 3, so the note must still match even though the event itself lies in
            // bar 4.
            const int cycleBar = ea[i].pos / 7 * 7 / 16;
            if (cycleBar < 4) EXPECT_EQ(ea[i].note, eb[i].note);
            if (ea[i].pos % 7 == 0) EXPECT_EQ(ea[i].note, 0);
            moved += ea[i].note != eb[i].note;
        }
    }
    // Over the thirty seeds, some note after the first group must differ between the two VARY
    // seeds.
    EXPECT_GT(moved, 0);
}

TEST(MelodyOddLoop, PolymeterPicksLengthAndRestart) {
    struct Case { int grid; float polymeter; int L; int resyncBars; };
    // Gives the loop length L and the restart interval in bars for each grid and POLYMETER; a
    // restart interval of 0 means the loop never restarts.
    const Case cases[] = {
        {2, 0.0f, 12, 4},  {2, 0.2f, 24, 4},  {2, 0.34f, 20, 4}, {2, 0.5f, 10, 8},
        {2, 0.69f, 14, 8}, {2, 0.7f, 14, 0},  {2, 0.84f, 6, 0},  {2, 1.0f, 6, 0},
        {1, 0.0f, 9, 4},   {1, 0.34f, 18, 4}, {1, 0.67f, 15, 8}, {0, 1.0f, 3, 0},
        {0, 0.5f, 5, 8},   {3, 0.0f, 18, 4},  {3, 0.9f, 9, 0},   {4, 0.2f, 24, 4},
    };
    for (const Case& c : cases) {
        auto song = oddSong(c.grid, 24, 4242, {0.5f, 0.5f, c.polymeter});
        const vk::Grid g(*song, 0);
        // W is the restart window in steps, or the whole song when there is no restart.
        const int W = c.resyncBars ? c.resyncBars * g.stepsPerBar : g.totalSteps;
        std::vector<int> expected;
        // Accents fall every L steps from each window's start. On grid 2 at POLYMETER 0.5, L = 10
        // and W = 128, so the accents run 0, 10, ..., 120, then restart at 128 rather than 130.
        for (int w = 0; w < g.totalSteps; w += W)
            for (int t = w; t < std::min(w + W, g.totalSteps); t += c.L) expected.push_back(t);
        const auto events = run(vk::melodyOddLoop, *song);
        EXPECT_EQ(accentPositions(events), expected) << "grid " << c.grid << " polymeter " << c.polymeter;
        // A loop cut by the restart plays nothing past its window.
        for (const auto& e : events) {
            // upper_bound minus one finds the last accent at or before the event, which is the
            // start of its loop. expected[0] is always 0, so such an accent exists.
            const auto start = std::upper_bound(expected.begin(), expected.end(), e.pos) - 1;
            EXPECT_EQ(e.pos / W, *start / W);
            EXPECT_LT(e.pos - *start, c.L);
        }
    }
}

TEST(MelodyOddLoop, DensitySetsTheLoopsOnsets) {
    struct Case { int grid; float polymeter; float density; int onsets; };
    const Case cases[] = {{2, 0.0f, 0.0f, 3}, {2, 0.0f, 1.0f, 7}, {2, 0.9f, 1.0f, 6},
                          {0, 1.0f, 1.0f, 3}, {0, 1.0f, 0.0f, 3}, {3, 0.2f, 0.5f, 5}};
    for (const Case& c : cases) {
        for (uint32_t seed = 1; seed <= 10; ++seed) {
            auto song = oddSong(c.grid, 16, seed, {c.density, 0.5f, c.polymeter});
            const auto events = run(vk::melodyOddLoop, *song);
            // The second accent's position is the loop length; at(1) throws, failing the test, if
            // there are fewer than two accents.
            const int L = accentPositions(events).at(1);
            int first = 0;
            // Counts the events before that position, which are the first loop's onsets.
            for (const auto& e : events) first += e.pos < L;
            EXPECT_EQ(first, c.onsets) << "grid " << c.grid << " density " << c.density;
        }
    }
}

// The loop played in each four-bar group, as (step in loop, note) in step order; POLYMETER 0
// on "1/16" makes a 12-step loop that restarts with every group.
std::vector<std::vector<std::pair<int, int>>> groupLoops(const std::vector<vk::NoteEvent>& events, int groups) {
    // Every event's pos / 64 must be below groups, since out is indexed without a bounds check.
    // Only the first 12 steps of each 64-step group, its first pass of the loop, are kept.
    std::vector<std::vector<std::pair<int, int>>> out(static_cast<size_t>(groups));
    for (const auto& e : events)
        if (e.pos % 64 < 12) out[static_cast<size_t>(e.pos / 64)].emplace_back(e.pos % 64, e.note);
    return out;
}

// 64 bars give sixteen groups, at DENSITY 1 and POLYMETER 0 (a 12-step loop), with DEVELOP 0 and
// 1. Group 1 may drop one note, and group 2 keeps every onset and every even-indexed note while
// odd-indexed notes may only rise. Group 3 changes at most one pair.
TEST(MelodyOddLoop, GroupsPlayVariantsOfTheLoop) {
    for (float develop : {0.0f, 1.0f}) {
        int changedForGood = 0;
        for (uint32_t seed = 1; seed <= 30; ++seed) {
            auto song = oddSong(2, 64, seed * 11, {1.0f, develop, 0.0f});
            const auto loops = groupLoops(run(vk::melodyOddLoop, *song), 16);
            const auto& base = loops[0];
            for (size_t group = 0; group < loops.size(); ++group) {
                const auto& loop = loops[group];
                ASSERT_FALSE(loop.empty());
                EXPECT_EQ(loop[0], base[0]);  // the opening note never changes
                // Groups 0, 4, 8 and 12 open each sixteen-bar span. At DEVELOP 0 they replay the
                // base loop exactly, and at DEVELOP 1 at least one of them must differ from it
                // over the thirty seeds.
                if (group % 4 == 0) {
                    if (develop == 0.0f) EXPECT_EQ(loop, base) << "group " << group;
                    changedForGood += loop != base;
                }
                if (group >= 4) continue;  // the variants below are measured against an unchanged loop
                if (group == 1) EXPECT_TRUE(loop.size() == base.size() || loop.size() + 1 == base.size());
                if (group == 2) {
                    ASSERT_EQ(loop.size(), base.size());
                    for (size_t i = 0; i < loop.size(); ++i) {
                        EXPECT_EQ(loop[i].first, base[i].first);
                        if (i % 2 == 0) EXPECT_EQ(loop[i].second, base[i].second);
                        else EXPECT_GE(loop[i].second, base[i].second);
                    }
                }
                if (group == 3) {
                    ASSERT_EQ(loop.size(), base.size());
                    int differing = 0;
                    for (size_t i = 0; i < loop.size(); ++i) differing += loop[i] != base[i];
                    EXPECT_LE(differing, 1);
                }
            }
        }
        if (develop > 0.0f) EXPECT_GT(changedForGood, 0);
    }
}

TEST(MelodyOddLoop, VaryKeepsTheFirstGroup) {
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        // DENSITY 0.7, DEVELOP 1 and POLYMETER 0.5 give a 10-step loop on grid 2. The two songs
        // differ only in varySeed.
        auto a = oddSong(2, 16, seed, {0.7f, 1.0f, 0.5f}, 1);
        auto b = oddSong(2, 16, seed, {0.7f, 1.0f, 0.5f}, 2024);
        const auto ea = run(vk::melodyOddLoop, *a);
        const auto eb = run(vk::melodyOddLoop, *b);
        // With a 10-step loop the first group's loops reach into bar 4 at most up to step 69.
        for (size_t i = 0; i < ea.size() && ea[i].pos < 60; ++i) {
            ASSERT_LT(i, eb.size());
            EXPECT_EQ(ea[i].pos, eb[i].pos);
            EXPECT_EQ(ea[i].note, eb[i].note);
            EXPECT_EQ(ea[i].length, eb[i].length);
        }
    }
}

}  // namespace
