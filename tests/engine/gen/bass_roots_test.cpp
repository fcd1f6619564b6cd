// Bass styles anchored on the root: long roots, riff cells, root octaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "engine/gen/bass_tools.h"
#include "engine/gen/generators.h"
#include "accompaniment_fixture.h"

namespace {

using vk::NoteEvent;
using vkt::makeSong;

// Eight chord degrees with no two neighbours equal, so across an eight-bar song the chord moves at
// every bar line, including the wrap from the last bar back to the first.
const std::initializer_list<int> kEveryBar = {0, 3, 4, 5, 1, 6, 2, 4};
// Each seed-dependent test loops over these seeds, so its assertions must hold whatever the part's
// seed draws.
const uint32_t kSeeds[] = {1u, 2u, 777u, 0x2468ACE1u, 0xCAFEF00Du, 123456789u};

// Positions within their bar, ascending.
std::vector<int> offsetsIn(const std::vector<NoteEvent>& ev, int bar, int B) {
    std::vector<int> out;
    // Subtracting bar * B turns song positions into offsets within the bar; sorting makes later
    // comparisons independent of the order in which notes were emitted.
    for (const NoteEvent& e : vkt::inBar(ev, bar, B)) out.push_back(e.pos - bar * B);
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<NoteEvent> bass(const vk::Song& s, vk::Generator gen) { return vkt::run(s, vk::kBass, gen); }

// At density 0.2 a chord held inside a two-bar pair merges into one note. Degrees 0,0 give one
// 32-step note at 0 and 5,5 in bars 6–7 give 32 steps at 96, while bars 3 and 4 share degree 4 yet
// start separate notes at 48 and 64. Each length is the span minus a gap that shrinks as GLIDE
// grows.
TEST(LongRoots, SparseRootsHoldOverARepeatedChord) {
    struct Case { float glide; float gap; };  // 1/16: half beat 2
    // GLIDE 0.5, 1.0 and 0.0 leave gaps of 1, 0 and 2 steps, so a 16-step span sounds for 15, 16
    // or 14 steps.
    const Case cases[] = {{0.5f, 1.0f}, {1.0f, 0.0f}, {0.0f, 2.0f}};
    for (const Case& c : cases) {
        auto s = makeSong(vk::kBass, 8, 2, {0, 0, 3, 4, 4, 5, 5, 5}, {{vk::kDensity, 0.2f}, {vk::kGlide, c.glide}});
        const auto ev = bass(*s, vk::bassLongRoots);
        const std::vector<std::pair<int, float>> expected = {{0, 32.0f}, {32, 16.0f}, {48, 16.0f},
                                                             {64, 16.0f}, {80, 16.0f}, {96, 32.0f}};
        ASSERT_EQ(ev.size(), expected.size()) << c.glide;
        for (size_t i = 0; i < ev.size(); ++i) {
            EXPECT_EQ(ev[i].pos, expected[i].first);
            EXPECT_FLOAT_EQ(ev[i].length, expected[i].second - c.gap) << c.glide << " " << i;
            // Only positions 0 and 64 are accented, the first bar of each four-bar group at 16
            // steps a bar.
            EXPECT_EQ(ev[i].accent, ev[i].pos % 64 == 0 ? 1 : 0);
            EXPECT_FLOAT_EQ(ev[i].velocity, 0.82f);
        }
    }
}

// At density 0.7 every bar adds a half-bar note at step 8 held 6 steps, and some bars also get a
// pickup at step 14 with chance 0.9.
TEST(LongRoots, DenseBarsAddHalvesAndPickups) {
    for (uint32_t seed : kSeeds) {
        auto s = makeSong(vk::kBass, 8, 2, {0, 0, 3, 4, 4, 5, 5, 5}, {{vk::kDensity, 0.7f}, {vk::kGlide, 1.0f}});
        s->parts[vk::kBass].seed = seed;
        vk::GenContext ctx(*s, vk::kBass);
        std::vector<NoteEvent> ev;
        vk::bassLongRoots(ctx, ev);
        for (int b = 0; b < 8; ++b) {
            // A bar takes a pickup when it is odd or the chord changes after it. Bar 2 (degree 3
            // before 4) gets one; bar 0 (0 before 0) does not, so it holds just two notes.
            const bool pickup = b % 2 == 1 || ctx.harmony.chordChangesAt(b + 1);
            const auto bar = vkt::inBar(ev, b, 16);
            ASSERT_EQ(bar.size(), pickup ? 3u : 2u) << b;
            EXPECT_EQ(bar[1].pos, b * 16 + 8);
            EXPECT_FLOAT_EQ(bar[1].length, 8.0f - 2.0f);
            if (!pickup) continue;
            EXPECT_EQ(bar[2].pos, b * 16 + 14);
            EXPECT_FLOAT_EQ(bar[2].chance, 0.9f);
            // Before a chord change the pickup approaches the next root; otherwise it jumps to the
            // octave.
            const int role = ctx.harmony.chordChangesAt(b + 1) ? vk::kRoleApproach : vk::kRoleOctave;
            EXPECT_EQ(bar[2].note, vk::bassNote(ctx, b, role)) << b;
        }
    }
}

// Across 40 seeds bars 0 and 1 use different rhythm rows that alternate through bar 7. From bar 8
// the pairing shifts: bar 10 repeats bar 8, while bars 9 and 11 return to bar 0's row.
TEST(RiffCells, TwoDifferentRowsAlternate) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        auto s = makeSong(vk::kBass, 16, 2, {0}, {{vk::kDensity, 0.5f}});
        s->parts[vk::kBass].seed = seed;
        const auto ev = bass(*s, vk::bassRiffCells);
        EXPECT_NE(offsetsIn(ev, 0, 16), offsetsIn(ev, 1, 16)) << seed;
        for (int b : {2, 4, 6, 9, 11}) EXPECT_EQ(offsetsIn(ev, b, 16), offsetsIn(ev, 0, 16)) << seed << " " << b;
        for (int b : {3, 5, 7}) EXPECT_EQ(offsetsIn(ev, b, 16), offsetsIn(ev, 1, 16)) << seed << " " << b;
        EXPECT_EQ(offsetsIn(ev, 10, 16), offsetsIn(ev, 8, 16)) << seed;
    }
}

TEST(RiffCells, AReferencePicksTheRowThatFitsItsGaps) {
    // The followed line strikes every sixteenth but 3 and 10: only row "0, 3, 10" stays clear.
    std::vector<vk::TimedNote> ref;
    // 256 slots cover sixteen bars of sixteenths, each note starting at slot * 0.25 and lasting
    // 0.25, with slots 3 and 10 of every bar left empty.
    for (int slot = 0; slot < 16 * 16; ++slot) {
        if (slot % 16 == 3 || slot % 16 == 10) continue;
        vk::TimedNote n;
        n.start = slot * 0.25;
        n.length = 0.25;
        n.pitch = 72;
        ref.push_back(n);
    }
    for (uint32_t seed : kSeeds) {
        auto s = makeSong(vk::kBass, 16, 2, {0}, {{vk::kDensity, 0.5f}});
        s->parts[vk::kBass].seed = seed;
        vk::GenContext ctx(*s, vk::kBass);
        // The follow info has to be in the context before the generator runs, because the row
        // choice depends on it.
        vk::buildFollowInfo(ctx, ref);
        std::vector<NoteEvent> ev;
        vk::bassRiffCells(ctx, ev);
        EXPECT_EQ(offsetsIn(ev, 0, 16), (std::vector<int>{0, 3, 10})) << seed;
    }
}

// Chords hold for four bars, then change. With DEVELOP at 1 and MOTION at 0, the test checks that
// only the last note of bars 3, 7, 11 and 15 may leave the root.
TEST(RiffCells, TurnaroundLeadsIntoTheNextChord) {
    for (uint32_t seed : kSeeds) {
        auto s = makeSong(vk::kBass, 16, 2, {0, 0, 0, 0, 3, 3, 3, 3}, {{vk::kDensity, 0.5f}, {vk::kDevelop, 1.0f},
                                                                        {vk::kMotion, 0.0f}});
        s->parts[vk::kBass].seed = seed;
        // The vary seed moves with the seed, so each case also tries a different vary seed.
        s->parts[vk::kBass].varySeed = seed * 3u + 1u;
        vk::GenContext ctx(*s, vk::kBass);
        std::vector<NoteEvent> ev;
        vk::bassRiffCells(ctx, ev);
        for (int b = 0; b < 16; ++b) {
            const auto bar = vkt::inBar(ev, b, 16);
            ASSERT_GE(bar.size(), 2u);
            // Without MOTION every riff note is the root, so only a turnaround changes one.
            for (size_t i = 0; i + 1 < bar.size(); ++i) EXPECT_EQ(bar[i].note, vk::bassNote(ctx, b, vk::kRoleRoot));
            const int last = bar.back().note;
            if (b % 4 != 3) {
                EXPECT_EQ(last, vk::bassNote(ctx, b, vk::kRoleRoot)) << b;
            } else {
                // A bar ending before a change expects the approach note and any other fourth bar
                // the octave; the test also accepts the plain root there.
                const int role = ctx.harmony.chordChangesAt(b + 1) ? vk::kRoleApproach : vk::kRoleOctave;
                EXPECT_TRUE(last == vk::bassNote(ctx, b, role) || last == vk::bassNote(ctx, b, vk::kRoleRoot)) << b;
            }
        }
    }
}

// Density alone sets how many notes a bar holds. 0.15 gives the downbeat only, 0.2 adds one
// offbeat octave, 0.5 two, and 1.0 all three at offsets 6, 10 and 14.
TEST(RootOctaves, DensitySetsTheOffbeatOctaves) {
    struct Case { float density; size_t perBar; };
    const Case cases[] = {{0.15f, 1}, {0.2f, 2}, {0.5f, 3}, {1.0f, 4}};
    for (const Case& c : cases) {
        for (uint32_t seed : kSeeds) {
            auto s = makeSong(vk::kBass, 8, 2, kEveryBar, {{vk::kDensity, c.density}, {vk::kSyncopate, 0.1f}});
            s->parts[vk::kBass].seed = seed;
            vk::GenContext ctx(*s, vk::kBass);
            std::vector<NoteEvent> ev;
            vk::bassRootOctaves(ctx, ev);
            for (int b = 0; b < 8; ++b) {
                const auto bar = vkt::inBar(ev, b, 16);
                ASSERT_EQ(bar.size(), c.perBar) << c.density << " " << b;
                EXPECT_EQ(bar[0].pos, b * 16);
                EXPECT_EQ(bar[0].accent, 1);
                for (size_t j = 1; j < bar.size(); ++j) {
                    const int o = bar[j].pos - b * 16;
                    EXPECT_TRUE(o == 6 || o == 10 || o == 14) << o;
                    EXPECT_EQ(bar[j].note, vk::bassNote(ctx, b, vk::kRoleOctave));
                    EXPECT_FLOAT_EQ(bar[j].chance, 0.85f);
                }
                if (c.density == 1.0f) {
                    EXPECT_EQ(offsetsIn(ev, b, 16), (std::vector<int>{0, 6, 10, 14}));
                }
            }
        }
    }
}

// With SYNCOPATE 1, each bar but the last ends on the next bar's root, placed early steps before
// the bar line, which takes the place of that bar's downbeat. On 1/16 (B 16, early 2) the
// anticipation lands at 14, so offbeats 6 and 10 stay and 14 gives way. The final bar keeps all
// three offbeats and anticipates nothing.
TEST(RootOctaves, AnticipatesChordChangesButNeverOutOfTheLastBar) {
    struct Case { int grid; int early; std::vector<int> offbeats; };
    const Case cases[] = {{2, 2, {6, 10, 14}}, {0, 1, {3, 5, 7}}, {1, 1, {5, 8, 11}}, {3, 3, {9, 15, 21}}};
    for (const Case& c : cases) {
        for (uint32_t seed : kSeeds) {
            auto s = makeSong(vk::kBass, 8, c.grid, kEveryBar, {{vk::kDensity, 1.0f}, {vk::kSyncopate, 1.0f},
                                                                {vk::kGlide, 0.0f}});
            s->parts[vk::kBass].seed = seed;
            vk::GenContext ctx(*s, vk::kBass);
            const int B = ctx.grid.stepsPerBar;
            const int S = ctx.grid.stepsPerBeat;
            std::vector<NoteEvent> ev;
            vk::bassRootOctaves(ctx, ev);
            ASSERT_FALSE(ev.empty());
            EXPECT_EQ(ev.front().pos, 0);
            for (int b = 0; b < 8; ++b) {
                std::vector<int> expected;
                // Only bar 0 keeps its own downbeat; every later one was played early from the bar
                // before.
                if (b == 0) expected.push_back(0);
                for (int o : c.offbeats)
                    if (b == 7 || o < B - c.early) expected.push_back(o);
                if (b < 7) expected.push_back(B - c.early);
                EXPECT_EQ(offsetsIn(ev, b, B), expected) << c.grid << " bar " << b;
                if (b == 7) continue;
                const NoteEvent early = vkt::inBar(ev, b, B).back();
                EXPECT_EQ(early.note, vk::bassNote(ctx, b + 1, vk::kRoleRoot));
                // Length is 1.4 beats plus the early steps, so on 1/16 it is 1.4 × 4 + 2 = 7.6
                // steps.
                EXPECT_FLOAT_EQ(early.length, 1.4f * static_cast<float>(S) + static_cast<float>(c.early));
                EXPECT_EQ(early.accent, 1);
            }
        }
    }
}

}  // namespace
