// Bass roles and cells, and the six bass styles on hand-made harmonies.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "engine/gen/bass_tools.h"
#include "engine/gen/generators.h"
#include "accompaniment_fixture.h"

namespace {

using vk::NoteEvent;
using vkt::makeSong;

// Eight degrees with no two neighbours equal, so the chord changes at every bar of an eight-bar
// song.
const std::initializer_list<int> kEveryBar = {0, 3, 4, 5, 1, 6, 2, 4};
// Seed-dependent tests repeat over these seeds so their checks do not hang on a single draw.
const uint32_t kSeeds[] = {1u, 2u, 777u, 0x2468ACE1u, 0xCAFEF00Du, 123456789u};

// Each case gives a key, scale and chord degrees and expects a scale degree relative to the tonic.
// In C major over F (degree 3) the octave is 3 + 7 = 10, the fifth folds under to 0 and below is
// 2. In A minor over E the root folds below the tonic to 4 - 7 = -3, so below is -4, the fifth -3
// + 4 = 1 and the octave 4. Approach targets the next bar's root, wrapping from the last bar to
// bar 0.
TEST(BassNote, RolesOnTheBarsChord) {
    struct Case {
        const char* name;
        int key, scale;
        std::initializer_list<int> degrees;
        int bar, role, degree;
    };
    const Case cases[] = {
        {"C major, F: root", 0, 0, {3}, 0, vk::kRoleRoot, 3},
        {"C major, F: fifth folds under", 0, 0, {3}, 0, vk::kRoleFifth, 0},
        {"C major, F: octave", 0, 0, {3}, 0, vk::kRoleOctave, 10},
        {"C major, F: below", 0, 0, {3}, 0, vk::kRoleBelow, 2},
        {"C major, F: ghost", 0, 0, {3}, 0, vk::kRoleGhost, 3},
        {"unknown role plays the root", 0, 0, {3}, 0, 42, 3},
        {"A minor, E: root below the tonic", 9, 1, {4}, 0, vk::kRoleRoot, -3},
        {"A minor, E: below", 9, 1, {4}, 0, vk::kRoleBelow, -4},
        {"A minor, E: fifth", 9, 1, {4}, 0, vk::kRoleFifth, 1},
        {"A minor, E: octave", 9, 1, {4}, 0, vk::kRoleOctave, 4},
        {"last bar approaches bar 0 from above", 9, 1, {0, 0, 0, 0, 0, 0, 0, 3}, 7, vk::kRoleApproach, 1},
        {"last bar's next root is bar 0's", 9, 1, {0, 0, 0, 0, 0, 0, 0, 3}, 7, vk::kRoleNextRoot, 0},
        {"approach from below", 9, 1, {0, 0, 0, 0, 0, 0, 0, 3}, 6, vk::kRoleApproach, 2},
        {"same next root: the degree above", 9, 1, {0}, 0, vk::kRoleApproach, 1},
        {"minor pentatonic fifth", 9, 9, {0}, 0, vk::kRoleFifth, 3},
        {"major pentatonic, F root", 0, 8, {3}, 0, vk::kRoleRoot, 2},
        {"major pentatonic, F fifth folds", 0, 8, {3}, 0, vk::kRoleFifth, 0},
    };
    for (const Case& c : cases) {
        // The key and scale follow the empty trait list, so only the harmony differs between
        // cases.
        auto s = makeSong(vk::kBass, 8, 2, c.degrees, {}, c.key, c.scale);
        vk::GenContext ctx(*s, vk::kBass);
        EXPECT_EQ(vk::bassNote(ctx, c.bar, c.role), c.degree) << c.name;
    }
}

// With SYNCOPATE 0.1, pulses group by beat. On 1/16, 16 one-step pulses give 4,4,4,4, and two-step
// pulses give 2,2,2,2. On 1/8 triplets, 12 pulses group in threes. On grid 3, three-step pulses
// make 8 pulses from 24 steps, grouped in pairs.
TEST(PartitionPulses, StraightTimeGroupsByBeatWithoutDrawing) {
    struct Case { int grid, pulse, pulses; std::vector<int32_t> groups; };
    const Case cases[] = {{2, 1, 16, {4, 4, 4, 4}}, {2, 2, 8, {2, 2, 2, 2}}, {1, 1, 12, {3, 3, 3, 3}},
                          {0, 1, 8, {2, 2, 2, 2}}, {3, 3, 8, {2, 2, 2, 2}}};
    for (const Case& c : cases) {
        auto s = makeSong(vk::kBass, 8, c.grid, {0}, {{vk::kSyncopate, 0.1f}});
        vk::GenContext ctx(*s, vk::kBass);
        vk::Rng rng(5);
        // Saving the state before the call proves that the straight path draws nothing from the
        // generator.
        const uint32_t before = rng.state();
        EXPECT_EQ(vk::partitionPulses(ctx, c.pulse, c.pulses, rng), c.groups) << c.grid;
        EXPECT_EQ(rng.state(), before);
    }
}

// At SYNCOPATE 0.2 the groups are 2, 3 or 4 long, at most one is 4, and they sum to the pulse
// count, so 5 can only be 3 + 2 or 2 + 3. Over 60 seeds the first group is not always the same.
TEST(PartitionPulses, SyncopatedGroupsOfThreeAndTwoFillTheBar) {
    auto s = makeSong(vk::kBass, 8, 2, {0}, {{vk::kSyncopate, 0.2f}});
    vk::GenContext ctx(*s, vk::kBass);
    for (int pulses : {5, 8, 12, 16, 24}) {
        std::map<int32_t, int> firsts;
        for (uint32_t seed = 1; seed <= 60; ++seed) {
            vk::Rng rng(seed);
            const auto g = vk::partitionPulses(ctx, 1, pulses, rng);
            int sum = 0, fours = 0;
            for (int32_t x : g) {
                sum += x;
                fours += x == 4 ? 1 : 0;
                EXPECT_TRUE(x >= 2 && x <= 4) << pulses;
            }
            EXPECT_EQ(sum, pulses);
            EXPECT_LE(fours, 1);
            ++firsts[g[0]];
        }
        EXPECT_GT(firsts.size(), 1u) << "groups come shuffled, " << pulses;
    }
}

// buildRiffCell turns a row index into steps, lengths, roles and accents on the part's grid. The
// first column is accented at velocity 0.92 and the rest play at 0.74. A c above 0.7 appends a
// ghost with chance 0.75.
TEST(RiffCell, RowsLandOnTheGrid) {
    struct Case {
        const char* name;
        int grid;
        float c;
        int row;
        std::vector<int> steps;
        std::vector<float> lengths;  // GLIDE 0.5
    };
    const Case cases[] = {
        {"1/8 row 2", 0, 0.5f, 2, {0, 4, 5, 7}, {1.8f, 0.9f, 1.8f, 0.9f}},
        {"1/8 row 2 with ghost", 0, 0.8f, 2, {0, 4, 5, 7, 7}, {1.8f, 0.9f, 1.8f, 0.9f, 0.5f}},
        {"sparse drops column 3", 2, 0.3f, 2, {0, 7, 10}, {3.6f, 2.7f, 3.6f}},
        {"1/8 triplet, halves away from zero", 1, 0.5f, 0, {0, 5, 8}, {1.8f, 1.8f, 1.8f}},
        {"1/16 row 4 with ghost", 2, 0.9f, 4, {0, 3, 6, 11, 14}, {2.7f, 2.7f, 3.6f, 2.7f, 0.5f}},
    };
    for (const Case& c : cases) {
        auto s = makeSong(vk::kBass, 8, c.grid, {0}, {{vk::kMotion, 0.5f}});
        vk::GenContext ctx(*s, vk::kBass);
        const auto cell = vk::buildRiffCell(c.c, ctx, c.row);
        ASSERT_EQ(cell.size(), c.steps.size()) << c.name;
        // One column from 1 to 3, chosen by the part's seed, plays the octave; seed 4, for
        // example, gives 4 % 3 + 1 = 2.
        const int octaveColumn = static_cast<int>(s->parts[vk::kBass].seed % 3u) + 1;
        for (size_t i = 0; i < cell.size(); ++i) {
            EXPECT_EQ(cell[i].step, c.steps[i]) << c.name << " " << i;
            EXPECT_NEAR(cell[i].length, c.lengths[i], 1e-5f) << c.name << " " << i;
            // The test expects the ghost as the last entry whenever c is above 0.7.
            const bool ghost = c.c > 0.7f && i + 1 == cell.size();
            if (ghost) {
                EXPECT_EQ(cell[i].role, vk::kRoleGhost);
                EXPECT_FLOAT_EQ(cell[i].chance, 0.75f);
            } else if (i == 0) {
                EXPECT_TRUE(cell[i].accent);
                EXPECT_FLOAT_EQ(cell[i].velocity, 0.92f);
            } else {
                EXPECT_EQ(cell[i].role, static_cast<int>(i) == octaveColumn ? vk::kRoleOctave : vk::kRoleRoot);
                EXPECT_FLOAT_EQ(cell[i].velocity, 0.74f);
            }
        }
    }
}

// Cell steps 0, 15 and 17 are emitted at an offset with a limit of 16. Step 17 is past the limit,
// and anything outside the 128 steps of an eight-bar 1/16 song is dropped. Offset 120 keeps only
// 120 because 135 lies outside; offset -4 drops -4 and keeps 11; offset 112 keeps 112 and 127.
TEST(EmitBassCell, NotesPastTheLimitOrOutsideTheSongAreDropped) {
    auto s = makeSong(vk::kBass, 8, 2, {0}, {}, 0, 0);
    vk::GenContext ctx(*s, vk::kBass);
    vk::BassCell cell(3);
    cell[0].step = 0;
    cell[1].step = 15;
    cell[1].role = vk::kRoleGhost;
    cell[1].velocity = 0.3f;
    cell[2].step = 17;
    struct Case { int offset; std::vector<int> positions; };
    const Case cases[] = {{0, {0, 15}}, {120, {120}}, {-4, {11}}, {112, {112, 127}}};
    for (const Case& c : cases) {
        std::vector<NoteEvent> ev;
        vk::emitBassCell(ctx, cell, c.offset, 16, ev);
        std::vector<int> pos;
        for (const NoteEvent& e : ev) {
            pos.push_back(e.pos);
            // Only the ghost at cell step 15 is flagged to keep its velocity.
            EXPECT_EQ(e.keepVelocity, e.pos - c.offset == 15 ? 1 : 0);
        }
        EXPECT_EQ(pos, c.positions) << c.offset;
    }
}

// On every grid and for one- or two-bar cells, a phrase cell opens with an accented root at 0 and
// ends with an approach pickup half a beat before its end at chance 0.9. Its steps rise strictly
// and the inner notes are unaccented.
TEST(PhraseCell, OpensOnTheRootAndClosesWithAPickup) {
    for (int grid : {0, 1, 2, 3}) {
        for (int bars : {1, 2}) {
            for (uint32_t seed : kSeeds) {
                auto s = makeSong(vk::kBass, 8, grid, {0}, {{vk::kDensity, 0.6f}});
                vk::GenContext ctx(*s, vk::kBass);
                const int B = ctx.grid.stepsPerBar;
                const int h = vk::halfBeatSteps(ctx.grid);
                const int L = bars * B;
                vk::Rng rng(seed);
                const auto cell = vk::buildPhraseCell(h, vk::occupancy(ctx, L), ctx, L, 0.5f, rng);
                // Density 0.6 gives 2 notes a bar plus one, so a two-bar cell has want = 6 and its
                // size must lie between 7 and 8.
                const int want = (2 + 1) * L / B;  // lroundf(4 x 0.6) = 2
                ASSERT_GE(cell.size(), static_cast<size_t>(want + 1));
                ASSERT_LE(cell.size(), static_cast<size_t>(want + 2));
                EXPECT_EQ(cell.front().step, 0);
                EXPECT_TRUE(cell.front().accent);
                EXPECT_EQ(cell.front().role, vk::kRoleRoot);
                // On 1/16 half a beat is 2 steps, so a one-bar cell's pickup sits at 16 - 2 = 14.
                EXPECT_EQ(cell.back().step, L - h);
                EXPECT_EQ(cell.back().role, vk::kRoleApproach);
                EXPECT_FLOAT_EQ(cell.back().chance, 0.9f);
                for (size_t i = 1; i < cell.size(); ++i) {
                    EXPECT_LT(cell[i - 1].step, cell[i].step);
                    if (i + 1 < cell.size()) {
                        EXPECT_FALSE(cell[i].accent);
                    }
                    if (cell[i].role == vk::kRoleGhost) {
                        EXPECT_FLOAT_EQ(cell[i].length, 0.4f);
                        EXPECT_FLOAT_EQ(cell[i].chance, 0.8f);
                    } else {
                        const int next = i + 1 < cell.size() ? cell[i + 1].step : L;
                        // A non-ghost note lasts at most 90% of the gap to the next onset, or to
                        // the cell's end for the last one.
                        EXPECT_LE(cell[i].length, 0.9f * static_cast<float>(next - cell[i].step) + 1e-5f);
                    }
                }
            }
        }
    }
}

std::vector<NoteEvent> bass(const vk::Song& s, vk::Generator gen) { return vkt::run(s, vk::kBass, gen); }

// On 1/16 in straight time only beat positions, multiples of 4, are accented, and exactly those
// pulses are flagged to keep their velocity.
TEST(GroupedPulses, StraightTimeAccentsTheBeats) {
    for (uint32_t seed : kSeeds) {
        auto s = makeSong(vk::kBass, 16, 2, kEveryBar, {{vk::kDensity, 0.5f}, {vk::kSyncopate, 0.1f}});
        s->parts[vk::kBass].seed = seed;
        const auto ev = bass(*s, vk::bassGroupedPulses);
        for (const NoteEvent& e : ev) {
            EXPECT_EQ(e.accent != 0, e.pos % 4 == 0) << seed << " " << e.pos;
            EXPECT_EQ(e.keepVelocity, e.accent);
        }
        // Sparse: two-step pulses, eight a bar.
        s->parts[vk::kBass].traits[vk::kDensity] = 0.2f;
        for (const NoteEvent& e : bass(*s, vk::bassGroupedPulses)) EXPECT_EQ(e.pos % 2, 0);
    }
}

// Every unaccented pulse plays degree 0. Accented ones may jump to the octave n, and in odd bars
// may also drop to -1 or 4 - n. In A minor, with n = 7, that allows 0, 7, -1 and -3; in the
// pentatonic scale n = 5, so 4 - n is -1 as well.
TEST(GroupedPulses, PedalPlaysTheTonicWithFillsBelow) {
    struct Case { const char* name; int scale; std::initializer_list<int> degrees; float motion; };
    const Case cases[] = {{"one chord", 1, {0}, 0.8f},
                          {"still line", 1, kEveryBar, 0.25f},
                          {"pentatonic", 9, {0}, 0.9f}};
    for (const Case& c : cases) {
        // n is the number of degrees in the scale, so degree n is the tonic an octave up.
        const int n = vk::scaleTable[c.scale].count;
        for (uint32_t seed : kSeeds) {
            auto s = makeSong(vk::kBass, 16, 2, c.degrees, {{vk::kMotion, c.motion}, {vk::kSyncopate, 0.6f}}, 9,
                              c.scale);
            s->parts[vk::kBass].seed = seed;
            for (const NoteEvent& e : bass(*s, vk::bassGroupedPulses)) {
                const bool oddBar = (e.pos / 16) % 2 == 1;
                if (!e.accent)
                    EXPECT_EQ(e.note, 0) << c.name;
                else if (oddBar)
                    EXPECT_TRUE(e.note == 0 || e.note == n || e.note == -1 || e.note == 4 - n) << c.name << e.note;
                else
                    EXPECT_TRUE(e.note == 0 || e.note == n) << c.name << " " << e.note;
            }
        }
    }
}

// On every grid, and at density 0.2 or 0.8 chosen by seed parity, no note's offset in its bar plus
// its length runs past the bar line.
TEST(GroupedPulses, TiesNeverCrossTheBar) {
    for (int grid : {0, 1, 2, 3}) {
        for (uint32_t seed : kSeeds) {
            auto s = makeSong(vk::kBass, 8, grid, kEveryBar, {{vk::kGlide, 1.0f}, {vk::kMotion, 0.8f},
                                                              {vk::kDensity, seed % 2 ? 0.2f : 0.8f}});
            s->parts[vk::kBass].seed = seed;
            vk::GenContext ctx(*s, vk::kBass);
            const int B = ctx.grid.stepsPerBar;
            std::vector<NoteEvent> ev;
            vk::bassGroupedPulses(ctx, ev);
            for (const NoteEvent& e : ev) {
                EXPECT_LE(static_cast<float>(e.pos % B) + e.length, static_cast<float>(B)) << grid << " " << e.pos;
                // Unaccented pulses keep to the bar's root.
                if (!e.accent) {
                    EXPECT_EQ(e.note, vk::bassNote(ctx, e.pos / B, vk::kRoleRoot));
                }
            }
        }
    }
}

TEST(GroupedPulses, OctaveJumpsFollowTheVarySeedOnly) {
    // Straight groups of 4 on 1/16: the seed still decides ties and fills (lengths, and the
    // last group of odd bars), but the jumps of the first three groups come from VARY alone.
    auto onsetNotes = [](uint32_t seed, uint32_t varySeed) {
        auto s = makeSong(vk::kBass, 16, 2, kEveryBar, {{vk::kDensity, 0.8f}, {vk::kSyncopate, 0.1f},
                                                        {vk::kMotion, 0.9f}, {vk::kDevelop, 1.0f}});
        s->parts[vk::kBass].seed = seed;
        s->parts[vk::kBass].varySeed = varySeed;
        std::vector<std::pair<int, int>> notes;
        for (const NoteEvent& e : bass(*s, vk::bassGroupedPulses))
            if (e.accent && e.pos % 16 < 12) notes.emplace_back(e.pos, e.note);
        return notes;
    };
    const auto base = onsetNotes(11u, 0x5EEDu);
    // Sixteen bars with three group starts each make 48 onsets.
    ASSERT_EQ(base.size(), 16u * 3u);
    // Changing only the seed leaves these notes unchanged, while the next loop expects at least
    // one vary seed to move them.
    for (uint32_t seed : kSeeds) EXPECT_EQ(onsetNotes(seed, 0x5EEDu), base) << seed;
    int moved = 0;
    for (uint32_t vary : kSeeds) moved += onsetNotes(11u, vary) != base ? 1 : 0;
    EXPECT_GT(moved, 0);
}

// Density picks which sub-steps of each beat play. On 1/16, 0.3 gives the second, 0.5 the second
// and third, and 0.7 all three after the beat; on 1/8 only the offbeat plays. Each of the 16 × 4
// beats plays every chosen sub-step once.
TEST(OffbeatPulses, DensityChoosesTheSubSteps) {
    struct Case { int grid; float density; std::vector<int> inBeat; };
    const Case cases[] = {{2, 0.3f, {2}}, {2, 0.5f, {2, 3}}, {2, 0.7f, {1, 2, 3}},
                          {0, 0.1f, {1}}, {0, 0.9f, {1}}, {1, 0.1f, {2}}, {1, 0.5f, {2}}, {1, 0.61f, {1, 2}},
                          {3, 0.1f, {3}}, {3, 0.5f, {3, 4, 5}}};
    for (const Case& c : cases) {
        auto s = makeSong(vk::kBass, 16, c.grid, kEveryBar, {{vk::kDensity, c.density}});
        vk::GenContext ctx(*s, vk::kBass);
        const int S = ctx.grid.stepsPerBeat;
        std::vector<NoteEvent> ev;
        vk::bassOffbeatPulses(ctx, ev);
        ASSERT_EQ(ev.size(), 16u * 4u * c.inBeat.size()) << c.grid << " " << c.density;
        for (const NoteEvent& e : ev) {
            const int k = e.pos % S;
            EXPECT_TRUE(std::count(c.inBeat.begin(), c.inBeat.end(), k)) << c.grid << " " << e.pos;
            // Velocity rises with the sub-step: on 1/16, k = 2 gives 0.56 + 0.34 × 2 / 3 ≈ 0.787.
            // The max keeps the divisor at least 1.
            EXPECT_FLOAT_EQ(e.velocity, 0.56f + 0.34f * k / std::max(S - 1, 1));
        }
    }
}

// At density 0.3 on 1/16, only the offbeat eighth plays, unaccented and on the root. The exception
// is beat 4 of every fourth bar, which approaches the next chord.
TEST(OffbeatPulses, SparseSixteenthsAreQuietEighthsLeadingIntoEachFourBars) {
    auto s = makeSong(vk::kBass, 16, 2, kEveryBar, {{vk::kDensity, 0.3f}, {vk::kMotion, 1.0f}});
    vk::GenContext ctx(*s, vk::kBass);
    std::vector<NoteEvent> ev;
    vk::bassOffbeatPulses(ctx, ev);
    for (const NoteEvent& e : ev) {
        const int bar = e.pos / 16;
        const int beat = (e.pos % 16) / 4;
        EXPECT_EQ(e.accent, 0);
        EXPECT_FLOAT_EQ(e.velocity, 0.56f + 0.34f * 2.0f / 3.0f);
        const int role = beat == 3 && bar % 4 == 3 ? vk::kRoleApproach : vk::kRoleRoot;
        EXPECT_EQ(e.note, vk::bassNote(ctx, bar, role)) << e.pos;
    }
    // Dense, the contrast section pops the octave on the last sixteenth of beat 4.
    s->parts[vk::kBass].traits[vk::kDensity] = 0.9f;
    vk::GenContext dense(*s, vk::kBass);
    ev.clear();
    vk::bassOffbeatPulses(dense, ev);
    for (const NoteEvent& e : ev) {
        const int bar = e.pos / 16;
        // Bars 8 to 10 are where the test expects an accented octave on step 15.
        if (e.pos % 16 == 15 && (bar == 8 || bar == 9 || bar == 10)) {
            EXPECT_EQ(e.note, vk::bassNote(dense, bar, vk::kRoleOctave));
            EXPECT_EQ(e.accent, 1);
        }
    }
}

// A seed whose first draw asks for one-bar (or two-bar) phrase cells.
uint32_t phraseSeed(bool twoBars) {
    // Returns the first seed from 1 upward whose first uniform draw is below 0.6 exactly when
    // two-bar cells are wanted.
    for (uint32_t seed = 1;; ++seed) {
        vk::Rng a(seed);
        if ((a.uniform() < 0.6f) == twoBars) return seed;
    }
}

// Over one chord for sixteen bars with DEVELOP 0.5, bars 1–3 repeat bar 0 in rhythm and notes, and
// bars 9–11 repeat bar 8.
TEST(PhraseCells, ContrastCellAndVariationsFollowTheSixteenBarForm) {
    auto s = makeSong(vk::kBass, 16, 2, {0}, {{vk::kDevelop, 0.5f}});
    s->parts[vk::kBass].seed = phraseSeed(false);
    const auto ev = bass(*s, vk::bassPhraseCells);
    auto barOf = [&](int b) {
        std::vector<std::pair<int, int>> out;
        for (const NoteEvent& e : vkt::inBar(ev, b, 16)) out.emplace_back(e.pos - b * 16, e.note);
        return out;
    };
    for (int b : {1, 2, 3}) EXPECT_EQ(barOf(b), barOf(0));
    for (int b : {9, 10, 11}) EXPECT_EQ(barOf(b), barOf(8));
    // Over one chord no pickup leads anywhere: it sinks below the root, less sure.
    for (int b = 0; b < 16; ++b) {
        const auto bar = vkt::inBar(ev, b, 16);
        ASSERT_FALSE(bar.empty());
        EXPECT_EQ(bar.back().pos, b * 16 + 14);
        EXPECT_EQ(bar.back().note, -1);
        // The expected chance, 0.5 + 0.4 × 0.5 = 0.7, is written with the DEVELOP value of 0.5 in
        // it.
        EXPECT_FLOAT_EQ(bar.back().chance, 0.5f + 0.4f * 0.5f);
    }
}

// Chords change at bar 4 and at the wrap back to bar 0, so only cells ending in bars 3 and 7 lead
// into a change. Their pickup, two steps before the cell end, approaches at chance 0.9; the others
// drop below the root at 0.5.
TEST(PhraseCells, PickupsLeadOnlyIntoAChordChange) {
    struct Case { bool twoBars; std::vector<int> leading; };  // bars whose cell ends before a change
    const Case cases[] = {{false, {3, 7}}, {true, {3, 7}}};
    for (const Case& c : cases) {
        auto s = makeSong(vk::kBass, 8, 2, {0, 0, 0, 0, 3, 3, 3, 3}, {{vk::kDevelop, 0.0f}});
        s->parts[vk::kBass].seed = phraseSeed(c.twoBars);
        vk::GenContext ctx(*s, vk::kBass);
        std::vector<NoteEvent> ev;
        vk::bassPhraseCells(ctx, ev);
        const int L = c.twoBars ? 32 : 16;
        for (int end = L; end <= 128; end += L) {
            // A cell ending at step 64, for example, finishes in bar (64 - 1) / 16 = 3.
            const int bar = (end - 1) / 16;
            const bool leads = std::count(c.leading.begin(), c.leading.end(), bar) > 0;
            const auto it = std::find_if(ev.begin(), ev.end(), [&](const NoteEvent& e) { return e.pos == end - 2; });
            ASSERT_NE(it, ev.end()) << end;
            EXPECT_EQ(it->note, vk::bassNote(ctx, bar, leads ? vk::kRoleApproach : vk::kRoleBelow)) << end;
            EXPECT_FLOAT_EQ(it->chance, leads ? 0.9f : 0.5f) << end;
        }
    }
}

}  // namespace
