// The motif melody: the downbeat motif, its two answers, the ornament and where each sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "engine/gen/context.h"
#include "engine/gen/generators.h"
#include "melody_style_fixture.h"
#include "engine/gen/pitch_pool.h"

namespace {

// The generator's own velocities tell its layers apart before any shaping.
constexpr float kMotifVelocity = 0.74f;
constexpr float kAnswerVelocity = 0.64f;
constexpr float kOrnamentVelocity = 0.5f;
constexpr float kAddedVelocity = 0.55f;

// Builds a plain melody song through the fixture, with a fixed last argument of 3; varySeed
// defaults to 3, so tests that leave it out share one VARY roll.
std::unique_ptr<vk::Song> motifSong(int grid, int bars, uint32_t seed, uint32_t varySeed = 3) {
    return vktest::plainMelodySong(grid, bars, seed, varySeed, 3);
}

// Runs vk::melodyMotif directly through the fixture's rawEvents.
std::vector<vk::NoteEvent> motifEvents(const vk::Song& song) { return vktest::rawEvents(song, vk::melodyMotif); }

// Steps within the bar of one layer's events, per bar.
std::map<int, std::vector<int>> layer(const std::vector<vk::NoteEvent>& events, float velocity, int S) {
    // Keys each event by its bar (pos / S) and stores its step within that bar (pos % S). For
    // example, with S = 16, pos 37 goes to bar 2 at step 5. Steps are stored in event order, and
    // the exact float match means the velocity constants must equal the generator's values
    // exactly.
    std::map<int, std::vector<int>> bars;
    for (const auto& e : events)
        if (e.velocity == velocity) bars[e.pos / S].push_back(e.pos % S);
    return bars;
}

// Runs grids 0 to 4 with twelve seeds each. SYNCOPATE cycles through 0, 0.5 and 1, and DENSITY
// through 0, 1/3, 2/3 and 1. Every accented event must sit on step 0 of a bar at motif velocity.
TEST(MelodyMotif, EveryBarOpensWithTheAccentedMotif) {
    for (int grid = 0; grid < 5; ++grid) {
        for (uint32_t seed = 1; seed <= 12; ++seed) {
            auto song = motifSong(grid, 16, seed * 101);
            song->parts[0].traits[vk::kSyncopate] = static_cast<float>(seed % 3) * 0.5f;
            song->parts[0].traits[vk::kDensity] = static_cast<float>(seed % 4) / 3.0f;
            const vk::Grid g(*song, 0);
            const auto events = motifEvents(*song);
            std::set<int> accentedBars;
            for (const auto& e : events) {
                if (!e.accent) continue;
                ASSERT_EQ(e.pos % g.stepsPerBar, 0);
                ASSERT_EQ(e.velocity, kMotifVelocity);
                accentedBars.insert(e.pos / g.stepsPerBar);
            }
            // The set counts bars, not accents, so a bar with no accented event leaves it short of
            // 16.
            EXPECT_EQ(accentedBars.size(), 16u) << "grid " << grid;
        }
    }
}

TEST(MelodyMotif, LayersEnterByTheSongLength) {
    struct Case { int bars; int answerStart; int ornamentStart; };
    // Songs of 8 and 12 bars bring in the answers at bar 2 and the ornament at bar 4; songs of 16
    // bars or more bring them in at bars 4 and 8.
    const Case cases[] = {{8, 2, 4}, {12, 2, 4}, {16, 4, 8}, {24, 4, 8}, {64, 4, 8}};
    for (const Case& c : cases) {
        for (uint32_t seed = 1; seed <= 10; ++seed) {
            auto song = motifSong(2, c.bars, seed * 37);
            song->parts[0].traits[vk::kDevelop] = 0.0f;  // the arc stays at or below 0.6
            const vk::GenContext ctx(*song, 0);
            const auto events = motifEvents(*song);
            // The layer split uses 16 steps per bar for grid 2, the grid every motifSong call here
            // asks for.
            const auto answers = layer(events, kAnswerVelocity, 16);
            const auto ornaments = layer(events, kOrnamentVelocity, 16);
            for (int b = 0; b < c.bars; ++b) {
                EXPECT_EQ(answers.count(b) > 0, b >= c.answerStart) << c.bars << " bar " << b;
                // Without DEVELOP the ornament is heard in odd bars only.
                EXPECT_EQ(ornaments.count(b) > 0, b >= c.ornamentStart && b % 2 == 1) << c.bars << " bar " << b;
            }
        }
    }
}

// With DEVELOP 1 over 32 bars, the ornament plays from bar 8 on in odd bars, and also in even bars
// whose phraseArc exceeds 0.6. evenBars must come out positive, so that the arc branch is actually
// reached.
TEST(MelodyMotif, OrnamentAlsoSoundsInEvenBarsNearTheClimax) {
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        auto song = motifSong(2, 32, seed * 53);
        song->parts[0].traits[vk::kDevelop] = 1.0f;
        const vk::GenContext ctx(*song, 0);
        const auto ornaments = layer(motifEvents(*song), kOrnamentVelocity, 16);
        int evenBars = 0;
        for (int b = 0; b < 32; ++b) {
            const bool expected = b >= 8 && (b % 2 == 1 || vk::phraseArc(ctx, b) > 0.6f);
            EXPECT_EQ(ornaments.count(b) > 0, expected) << "bar " << b;
            evenBars += expected && b % 2 == 0;
        }
        EXPECT_GT(evenBars, 0);
    }
}

// From bar 4 on, each bar's answer steps must equal bar 4's, except in bars whose lineOfBar is 2,
// which must equal bar 8's. at() throws on a bar with no answer, which fails the test.
TEST(MelodyMotif, SecondAnswerOnlyInTheContrastLine) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        auto song = motifSong(2, 32, seed * 71);
        song->parts[0].traits[vk::kDensity] = 1.0f;
        const auto answers = layer(motifEvents(*song), kAnswerVelocity, 16);
        // Pitches develop, the rhythm of each answer never does.
        for (int b = 4; b < 32; ++b) {
            const int reference = vk::lineOfBar(b) == 2 ? 8 : 4;
            EXPECT_EQ(answers.at(b), answers.at(reference)) << "bar " << b;
        }
    }
}

TEST(MelodyMotif, MotifGrowsOnlyInTheLastLine) {
    struct Case { int bars; float develop; bool mayGrow; };
    // An 8-bar song never grows, even at DEVELOP 1, and 16 bars grows only at DEVELOP 1. grew
    // counts the seeds, out of twenty, whose song has any added-velocity note.
    const Case cases[] = {{8, 1.0f, false}, {16, 0.0f, false}, {16, 1.0f, true}, {64, 1.0f, true}};
    for (const Case& c : cases) {
        int grew = 0;
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            auto song = motifSong(2, c.bars, seed * 17);
            song->parts[0].traits[vk::kDevelop] = c.develop;
            song->parts[0].traits[vk::kDensity] = 0.0f;  // two motif notes: room for a third
            const auto added = layer(motifEvents(*song), kAddedVelocity, 16);
            if (!added.empty()) {
                ++grew;
                EXPECT_GE(added.begin()->first, 12);  // the first line 3 starts at bar 12
                // Once grown, the motif keeps the note in every later bar.
                for (int b = added.begin()->first; b < c.bars; ++b) EXPECT_EQ(added.count(b), 1u) << b;
            }
        }
        // mayGrow needs at least one seed to grow; the other cases need none to grow.
        EXPECT_EQ(grew > 0, c.mayGrow) << c.bars << " bars, DEVELOP " << c.develop;
    }
}

TEST(MelodyMotif, NotesComeFromThePoolAndAnswersLieAnOctaveUp) {
    // Scales 0, 3, 8 and 9 are crossed with twenty seeds. Song length alternates between 8 and 16
    // bars, and MOTION cycles through 0, 0.5 and 1.
    for (int scale : {0, 3, 8, 9}) {
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            auto song = motifSong(2, seed % 2 ? 8 : 16, seed * 211);
            song->scale = scale;
            song->parts[0].traits[vk::kMotion] = static_cast<float>(seed % 3) * 0.5f;
            const vk::GenContext ctx(*song, 0);
            // A fresh Rng on ctx.seed rebuilds the pool the same way the generator does. The size
            // argument is lroundf(2 × MOTION) + 3, so MOTION 0.5 gives 4 and MOTION 1 gives 5.
            vk::Rng idea(ctx.seed);
            const vk::PitchPool pool =
                vk::buildPitchPool(ctx.harmony, idea, static_cast<int32_t>(std::lroundf(2.0f * ctx.traits[vk::kMotion])) + 3, true);
            const std::set<int> degrees(pool.degrees.begin(), pool.degrees.end());
            // n is the scale's degree count: notes below n lie in the motif's own octave, and
            // notes at or above n lie at least one octave of degrees higher.
            const int n = vk::scaleAt(scale).count;
            for (const auto& e : motifEvents(*song)) {
                ASSERT_EQ(degrees.count(e.note), 1u);
                // The motif keeps near the tonic; answers and ornament lie from its octave up.
                if (e.velocity == kMotifVelocity || e.velocity == kAddedVelocity) {
                    EXPECT_LT(e.note, n);
                    // The floor is the pool entry just under the tonic, so the motif may dip one
                    // pool step below it.
                    EXPECT_GE(e.note, pool.at(pool.tonicIndex - 1));
                } else if (e.velocity == kOrnamentVelocity || e.pos < 4 * 16) {
                    // Nudges from bar 4 on may bring the first answer down as far as the tonic.
                    EXPECT_GE(e.note, n);
                }
            }
        }
    }
}

// Two songs differ only in varySeed (1 against 999), both at DEVELOP 1. Across the whole song, the
// motif, answer and ornament layers must hold the same steps in the same bars, so VARY may move
// pitches but never these rhythms or which bars carry an ornament.
TEST(MelodyMotif, VaryKeepsMotifAndAnswerRhythms) {
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        auto a = motifSong(2, 16, seed * 13, 1);
        auto b = motifSong(2, 16, seed * 13, 999);
        for (auto* s : {a.get(), b.get()}) s->parts[0].traits[vk::kDevelop] = 1.0f;
        const auto ea = motifEvents(*a);
        const auto eb = motifEvents(*b);
        // Nothing develops before bar 4.
        for (size_t i = 0; i < std::min(ea.size(), eb.size()) && ea[i].pos < 64; ++i) {
            EXPECT_EQ(ea[i].pos, eb[i].pos);
            EXPECT_EQ(ea[i].note, eb[i].note);
        }
        for (float v : {kMotifVelocity, kAnswerVelocity, kOrnamentVelocity})
            EXPECT_EQ(layer(ea, v, 16), layer(eb, v, 16));
    }
}

}  // namespace
