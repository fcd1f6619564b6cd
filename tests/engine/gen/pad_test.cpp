// The pad generator: segments of the harmony, voicings by style, voice leading, the three rhythm modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "engine/gen/generators.h"
#include "engine/gen/pad.h"
#include "accompaniment_fixture.h"

namespace {

using vk::NoteEvent;
using vkt::makeSong;

// The indices the pad writes into NoteEvent::voicing, compared against below and also used to
// index vk::chordTable in the last test.
constexpr int kTriad = 0, kSus2 = 1, kSus4 = 2, kAdd9 = 3, kSixth = 4, kSeventh = 5, kNinth = 6, kEleventh = 7,
              kFifth = 8;

// Every test reads the pad's events through this one call on the kPad part.
std::vector<NoteEvent> pad(const vk::Song& s) { return vkt::run(s, vk::kPad, vk::generatePad); }

// Sixteen bars, degree 0 for bars 0 to 2 and degree 5 from bar 3 on; on a 1/16 grid of 16 steps a
// bar, the change falls on step 48, off the two- and four-bar segment grid.
const std::initializer_list<int> kChangeAtBar3 = {0, 0, 0, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
// Eight degrees with no two neighbours alike, so every bar brings a new chord and every bar is its
// own segment.
const std::initializer_list<int> kEveryBar = {0, 3, 4, 5, 1, 6, 2, 4};

// Density picks the segment length: 0.2 gives four-bar segments and 0.32 gives two-bar ones, while
// a chord change cuts a segment short and the next one only runs to the following segment
// boundary, as bar 3 shows with a one-bar segment.
TEST(Pad, HeldSegmentsEndAtChordChangesAndEveryTwoOrFourBars) {
    struct Case {
        const char* name;
        std::initializer_list<int> degrees;
        float density;
        std::vector<std::pair<int, int>> segments;  // start bar, bars
    };
    const Case cases[] = {
        {"one chord, sparse", {0}, 0.2f, {{0, 4}, {4, 4}, {8, 4}, {12, 4}}},
        {"one chord, c above 0.3", {0}, 0.32f, {{0, 2}, {2, 2}, {4, 2}, {6, 2}, {8, 2}, {10, 2}, {12, 2}, {14, 2}}},
        {"change at bar 3", kChangeAtBar3, 0.2f, {{0, 3}, {3, 1}, {4, 4}, {8, 4}, {12, 4}}},
    };
    for (const Case& c : cases) {
        // No syncopation and full glide: held chords fill their segments exactly.
        auto s = makeSong(vk::kPad, 16, 2, c.degrees, {{vk::kDensity, c.density}, {vk::kSyncopate, 0.0f},
                                                       {vk::kGlide, 1.0f}});
        const auto ev = pad(*s);
        ASSERT_EQ(ev.size(), c.segments.size()) << c.name;
        for (size_t i = 0; i < ev.size(); ++i) {
            // On a 1/16 grid a bar is 16 steps, so a segment starting at bar 4 sits at step 64.
            EXPECT_EQ(ev[i].pos, c.segments[i].first * 16) << c.name << " " << i;
            EXPECT_FLOAT_EQ(ev[i].length, static_cast<float>(c.segments[i].second * 16)) << c.name << " " << i;
            const int offset = ev[i].note - s->chordDegree[c.segments[i].first];
            // The held note is the segment's chord degree or seven degrees either side of it.
            EXPECT_TRUE(offset == -7 || offset == 0 || offset == 7) << c.name << " " << i;
            EXPECT_EQ(ev[i].slide, 1);
            // Only segments starting on a four-bar boundary are accented, so the one-bar segment
            // at bar 3 is not.
            EXPECT_EQ(ev[i].accent, c.segments[i].first % 4 == 0 ? 1 : 0);
        }
    }
}

// With syncopation 0.6 the change at bar 3 arrives half a beat early (step 46 instead of 48 on
// 1/16, step 23 instead of 24 on 1/8), at 0.45 it does not, and with one chord throughout nothing
// moves even at full syncopation.
TEST(Pad, OnlyANewChordIsAnticipated) {
    struct Case {
        const char* name;
        int grid;
        std::initializer_list<int> degrees;
        float syncopate;
        std::vector<int> positions;
    };
    // Half beat 1 step on 1/8, 2 on 1/16; GLIDE 0 takes half a half beat off every held chord.
    const Case cases[] = {
        {"1/16, change at bar 3", 2, kChangeAtBar3, 0.6f, {0, 46, 64, 128, 192}},
        {"1/8, change at bar 3", 0, kChangeAtBar3, 0.6f, {0, 23, 32, 64, 96}},
        {"no syncopation", 2, kChangeAtBar3, 0.45f, {0, 48, 64, 128, 192}},
        {"one chord throughout", 2, {0}, 1.0f, {0, 64, 128, 192}},
    };
    for (const Case& c : cases) {
        auto s = makeSong(vk::kPad, 16, c.grid, c.degrees,
                          {{vk::kDensity, 0.2f}, {vk::kSyncopate, c.syncopate}, {vk::kGlide, 0.0f}});
        const vk::Grid g(*s, vk::kPad);
        // Half a beat in steps: 2 on 1/16 and 1 on 1/8, the amount an anticipated chord moves
        // earlier.
        const float h = static_cast<float>(vk::halfBeatSteps(g));
        const auto ev = pad(*s);
        ASSERT_EQ(ev.size(), c.positions.size()) << c.name;
        for (size_t i = 0; i < ev.size(); ++i) {
            EXPECT_EQ(ev[i].pos, c.positions[i]) << c.name << " " << i;
            // Each chord reaches the next one's start, less the release gap.
            const int end = i + 1 < ev.size() ? ev[i + 1].pos : g.totalSteps;
            // First case: the chord at 0 reaches 46 less 0.5 times 2, so its length is 45; the
            // last chord ends at the song's total steps.
            EXPECT_FLOAT_EQ(ev[i].length, static_cast<float>(end - ev[i].pos) - 0.5f * h) << c.name << " " << i;
            EXPECT_EQ(ev[i].slide, 0);
        }
    }
}

// Below density 0.7 the pad plays one hit a bar; 0.7, 0.85 and 1.0 switch to a repeated bar rhythm
// of 2, 4 and 5 onsets, checked over three seeds.
TEST(Pad, DensityChoosesTheRhythmMode) {
    struct Case { float density; int perBar; };  // perBar 0: one hit a bar, maybe a second on beat 3
    const Case cases[] = {{0.35f, 0}, {0.69f, 0}, {0.7f, 2}, {0.85f, 4}, {1.0f, 5}};
    for (const Case& c : cases) {
        for (uint32_t seed : {3u, 77u, 1234567u}) {
            auto s = makeSong(vk::kPad, 16, 2, kChangeAtBar3, {{vk::kDensity, c.density}, {vk::kSyncopate, 0.3f},
                                                               {vk::kDevelop, 1.0f}});
            s->parts[vk::kPad].seed = seed;
            s->parts[vk::kPad].varySeed = seed * 7u + 1u;
            const auto ev = pad(*s);
            std::vector<int> firstBar;
            for (int b = 0; b < 16; ++b) {
                const auto bar = vkt::inBar(ev, b, 16);
                std::vector<int> onsets;
                for (const NoteEvent& e : bar) onsets.push_back(e.pos - b * 16);
                if (c.perBar == 0) {
                    ASSERT_FALSE(bar.empty());
                    EXPECT_EQ(onsets[0], 0) << c.density << " bar " << b;
                    // The downbeat's velocity follows the phrase arc over 16 bars between 0.64 and
                    // 0.76 when the arc stays in 0 to 1.
                    EXPECT_FLOAT_EQ(bar[0].velocity, 0.64f + 0.12f * vk::phraseArc(16, 1.0f, b));
                    if (bar.size() == 1) {
                        // A lone hit lasts 0.95 of its 16-step bar, that is 15.2 steps.
                        EXPECT_FLOAT_EQ(bar[0].length, 0.95f * 16.0f);
                        continue;
                    }
                    // A second hit only closes a four-bar group, on beat 3.
                    ASSERT_EQ(bar.size(), 2u);
                    EXPECT_EQ(b % 4, 3);
                    EXPECT_EQ(onsets[1], 8);
                    // Split at beat 3, both halves last 0.9 of 8 steps, 7.2 each.
                    EXPECT_FLOAT_EQ(bar[0].length, 0.9f * 8.0f);
                    EXPECT_FLOAT_EQ(bar[1].length, 0.9f * 8.0f);
                    EXPECT_FLOAT_EQ(bar[1].velocity, 0.58f);
                    EXPECT_EQ(bar[1].accent, 0);
                } else {
                    // One bar's rhythm repeats in every bar, its first onset accented.
                    ASSERT_EQ(onsets.size(), static_cast<size_t>(c.perBar)) << c.density << " bar " << b;
                    if (b == 0) firstBar = onsets;
                    EXPECT_EQ(onsets, firstBar);
                    for (size_t j = 0; j < bar.size(); ++j) {
                        EXPECT_EQ(bar[j].accent, j == 0 ? 1 : 0);
                        EXPECT_FLOAT_EQ(bar[j].velocity, j == 0 ? 0.8f : 0.66f);
                        // The bound is 0.9 times 2 steps times 2, that is 3.6 steps.
                        EXPECT_LE(bar[j].length, 0.9f * 2.0f * (1.0f + 2.0f * 0.5f) + 1e-5f);
                    }
                }
            }
        }
    }
}

// At density 0.5 the pad is in one-hit-a-bar mode; with syncopation 0.9 the change at bar 3 is
// pulled half a beat early.
TEST(Pad, OneHitABarAnticipatesAndShortensThePreviousChord) {
    auto s = makeSong(vk::kPad, 16, 2, kChangeAtBar3, {{vk::kDensity, 0.5f}, {vk::kSyncopate, 0.9f}});
    const auto ev = pad(*s);
    std::vector<int> downbeats;
    for (const NoteEvent& e : ev)
        if (e.velocity != 0.58f) downbeats.push_back(e.pos);
    // Bar 3 brings the new chord half a beat early; bar 4 keeps it and its own downbeat.
    const std::vector<int> expected = {0, 16, 32, 46, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224, 240};
    EXPECT_EQ(downbeats, expected);
    for (const NoteEvent& e : ev) {
        if (e.pos == 32) {
            // The bar-2 hit is cut by the half beat the new chord took: 15.2 less 2 gives 13.2.
            EXPECT_FLOAT_EQ(e.length, 0.95f * 16.0f - 2.0f);
        }
        if (e.pos != 46) continue;
        // Degree 5 or seven degrees either side, the chord that starts at bar 3.
        EXPECT_TRUE(e.note == -2 || e.note == 5 || e.note == 12) << e.note;
        // Unless a second hit follows on beat 3, the early chord lasts its bar and the half beat.
        EXPECT_TRUE(e.length == 0.95f * 16.0f + 2.0f || e.length == 2.0f + 0.9f * 8.0f) << e.length;
    }
}

// The centre depends on the key alone when nothing is followed (54 on key 9, 62 on key 5, 51 on
// key 6); a followed note of 56 or 60 lowers the key 9 centre to 48 or 51, while 55 leaves it at
// 54.
TEST(Pad, CentreSitsUnderAHighFollowedLine) {
    struct Case { int key; float registerPitch; float centre; };  // registerPitch 0: nothing followed
    const Case cases[] = {{9, 0.0f, 54.0f}, {9, 60.0f, 51.0f}, {9, 56.0f, 48.0f}, {9, 55.0f, 54.0f},
                          {5, 0.0f, 62.0f}, {6, 0.0f, 51.0f}, {0, 80.0f, 57.0f}};
    for (const Case& c : cases) {
        auto s = makeSong(vk::kPad, 8, 2, {0}, {}, c.key);
        vk::GenContext ctx(*s, vk::kPad);
        if (c.registerPitch > 0.0f) {
            vk::TimedNote n;
            n.start = 0.0;
            n.length = 1.0;
            n.pitch = static_cast<int>(c.registerPitch);
            // One followed note at time 0 is enough to set the register padCentre reads.
            vk::buildFollowInfo(ctx, {n});
        }
        EXPECT_FLOAT_EQ(vk::padCentre(ctx), c.centre) << c.key << " " << c.registerPitch;
    }
}

TEST(Pad, VoiceLeadingStartsAtTheCentreAndMovesLittle) {
    // A minor, close triads: A C E voiced C E A sits nearest the centre 54; D minor then
    // keeps its root position D F A, one step away in every voice.
    auto s = makeSong(vk::kPad, 8, 2, {0, 3}, {{vk::kDensity, 0.1f}, {vk::kColour, 0.2f}});
    // Style 1 keeps plain triads at low colour, as the voicing test shows for colour 0.3.
    s->parts[vk::kPad].style = 1;
    const auto ev = pad(*s);
    ASSERT_GE(ev.size(), 2u);
    EXPECT_EQ(ev[0].note, 0);
    // Invert 1 is the first inversion, C E A of an A minor chord; invert 0 keeps root position.
    EXPECT_EQ(ev[0].invert, 1);
    EXPECT_EQ(ev[1].note, 3);
    EXPECT_EQ(ev[1].invert, 0);
    EXPECT_EQ(ev[0].voicing, kTriad);
}

std::vector<int> voicingsOf(const std::vector<NoteEvent>& ev) {
    std::vector<int> v;
    for (const NoteEvent& e : ev) v.push_back(e.voicing);
    return v;
}

// Density 0.1 gives one event per segment, so 16 bars of kEveryBar yield 16 voicings to check
// across four seeds.
TEST(Pad, VoicingsByStyleAndColour) {
    struct Case {
        int style;
        float colour;
        std::set<int> allowed;
        bool allSame;
    };
    const Case cases[] = {
        {1, 0.9f, {kAdd9}, true},
        {1, 0.7f, {kSeventh}, true},
        {1, 0.3f, {kTriad}, true},
        {2, 0.5f, {kNinth, kSeventh, kEleventh, kAdd9}, false},
        {4, 0.5f, {kAdd9, kSixth, kSus2}, true},
        {0, 0.5f, {kSus2, kTriad, kSus4, kAdd9, kFifth}, false},
        {5, 0.8f, {kAdd9, kSeventh, kTriad}, false},
    };
    for (const Case& c : cases) {
        for (uint32_t seed : {1u, 99u, 4242u, 0xDEADBEEFu}) {
            auto s = makeSong(vk::kPad, 16, 2, kEveryBar, {{vk::kDensity, 0.1f}, {vk::kColour, c.colour}});
            s->parts[vk::kPad].style = c.style;
            s->parts[vk::kPad].seed = seed;
            const auto v = voicingsOf(pad(*s));
            ASSERT_EQ(v.size(), 16u);
            for (size_t k = 0; k < v.size(); ++k) {
                EXPECT_TRUE(c.allowed.count(v[k])) << "style " << c.style << " segment " << k;
                if (c.allSame) {
                    EXPECT_EQ(v[k], v[0]);
                }
                // Phrase ends open up to an added ninth in style 5.
                if (c.style == 5 && (k + 1) % 4 == 0) {
                    EXPECT_EQ(v[k], kAdd9);
                }
                if (c.style == 0) {
                    // Style 0 repeats the voicings of its first four segments.
                    EXPECT_EQ(v[k], v[k % 4]);
                }
            }
        }
    }
}

// Across 39 seeds style 0 produces exactly two four-voicing cycles, neither more nor fewer.
TEST(Pad, StillStyleWalksOneOfTwoCycles) {
    std::set<std::vector<int>> cycles;
    for (uint32_t seed = 1; seed < 40; ++seed) {
        auto s = makeSong(vk::kPad, 8, 2, kEveryBar, {{vk::kDensity, 0.1f}});
        s->parts[vk::kPad].style = 0;
        s->parts[vk::kPad].seed = seed;
        const auto v = voicingsOf(pad(*s));
        cycles.insert(std::vector<int>(v.begin(), v.begin() + 4));
    }
    const std::set<std::vector<int>> expected = {{kSus2, kTriad, kSus4, kAdd9}, {kFifth, kSus2, kAdd9, kTriad}};
    EXPECT_EQ(cycles, expected);
}

// Style 3 opens on a triad; with develop 1 every segment changes voicing, and with develop 0 about
// half of them do, over twelve 64-bar songs.
TEST(Pad, MovingStyleMovesByDevelop) {
    const std::set<int> fromTriad = {kSus4, kSus2, kAdd9};
    int moves = 0, chances = 0;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        for (float develop : {1.0f, 0.0f}) {
            auto s = makeSong(vk::kPad, 64, 2, kEveryBar, {{vk::kDensity, 0.1f}, {vk::kColour, 0.4f},
                                                           {vk::kDevelop, develop}});
            s->parts[vk::kPad].style = 3;
            s->parts[vk::kPad].seed = seed;
            const auto v = voicingsOf(pad(*s));
            ASSERT_EQ(v.size(), 64u);
            EXPECT_EQ(v[0], kTriad);
            for (size_t k = 1; k < v.size(); ++k) {
                // No voicing moves to itself, so a kept voicing means no move.
                if (develop == 1.0f) {
                    EXPECT_NE(v[k], v[k - 1]) << seed << " " << k;
                } else {
                    ++chances;
                    moves += v[k] != v[k - 1] ? 1 : 0;
                }
            }
            if (develop == 1.0f) {
                EXPECT_TRUE(fromTriad.count(v[1]));
            }
        }
    }
    // Counts over all develop 0 runs, 12 seeds of 63 chances each, so a tolerance of 0.08 around
    // one half.
    EXPECT_NEAR(static_cast<double>(moves) / chances, 0.5, 0.08);
}

// Spread depends on style and colour but never on density, and every pad event is certain, single,
// with no kept velocity.
TEST(Pad, EventsCarryTheSegmentChordAndSpread) {
    struct Case { int style; float colour; int spread; };
    const Case cases[] = {{0, 0.6f, 2}, {0, 0.3f, 1}, {3, 0.2f, 0}, {3, 0.51f, 2},
                          {1, 0.7f, 1}, {2, 0.6f, 0}, {4, 0.61f, 1}, {5, 0.2f, 0}};
    for (const Case& c : cases) {
        for (float density : {0.1f, 0.5f, 0.9f}) {
            auto s = makeSong(vk::kPad, 8, 2, kEveryBar, {{vk::kDensity, density}, {vk::kColour, c.colour}});
            s->parts[vk::kPad].style = c.style;
            for (const NoteEvent& e : pad(*s)) {
                EXPECT_EQ(e.spread, c.spread) << c.style << " " << c.colour;
                EXPECT_GE(e.invert, 0);
                // The inversion stays below the chord's note count, capped at 4 for larger chords.
                EXPECT_LT(e.invert, std::min(vk::chordTable[e.voicing].count, 4));
                EXPECT_FLOAT_EQ(e.chance, 1.0f);
                EXPECT_EQ(e.ratchet, 1);
                EXPECT_EQ(e.keepVelocity, 0);
            }
        }
    }
}

}  // namespace
