// The MIDI player: voices, planning limits, chance and block-size invariance.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <set>

#include "engine/random/rng.h"
#include "engine/theory/pitch.h"
#include "engine/theory/scales.h"
#include "player_fixture.h"

using namespace vk;
using namespace vk::test;

// Tests the player's voice handling, its per-block limits, seeded chance and independence from
// block size. Each test builds a song with the fixture helpers, renders it with Render or a bare
// Player, and checks the recorded MIDI and the player's counters. The cases cover retriggering a
// pitch that is already sounding, running out of voices, the cap on planned notes, transports with
// absurd values, chance that repeats and changes with varySeed, reset, and a busy song that must
// give the same notes for any block size within one sample.
TEST(PlayerVoices, RetriggerEndsTheSoundingNoteOrIsDropped) {
    auto song = emptySong();
    onStep(*song, kMelody, 0).length = 4.0f;
    onStep(*song, kMelody, 1);  // same pitch one step later
    Render run;
    // The single 24000-sample block covers both steps and both note-offs.
    run.blocks(beatSample(1.0), 4096, *song);
    ASSERT_EQ(run.events.size(), 4u);
    EXPECT_TRUE(run.events[0].on);
    EXPECT_FALSE(run.events[1].on);  // the retrigger's note-off precedes its note-on
    EXPECT_EQ(run.events[1].sample, beatSample(0.25));
    EXPECT_TRUE(run.events[2].on);
    EXPECT_EQ(run.events[2].sample, beatSample(0.25));

    auto same = emptySong();
    onStep(*same, kMelody, 0).length = 4.0f;
    onStep(*same, kMelody, 1).timing = -1.0f;  // lands on the first one's sample
    Render run2;
    run2.blocks(beatSample(2.0), 4096, *same);
    const auto notes = pairNotes(run2.events);
    ASSERT_EQ(notes.size(), 1u);
    // Length 4 steps on a 1/16 grid is one beat. Step 1 moved one full step early would land on
    // sample 0 with the same pitch, so it is dropped and the first note is not cut.
    EXPECT_EQ(notes[0].off, beatSample(1.0));
}

TEST(PlayerVoices, FullVoicesDropNewNotesAndCutNone) {
    auto song = emptySong();
    song->parts[kMelody].grid = 4;
    song->parts[kBass].grid = 4;
    // 48 distinct pitches per channel, each held for twelve beats.
    for (int p : {kMelody, kBass}) {
        std::set<int> seen;
        int step = 0;
        // Walks degrees until 48 different pitches are found, skipping degrees that map to a pitch
        // already used.
        for (int degree = -40; step < 48 && degree < 60; ++degree) {
            if (!seen.insert(degreeToPitch(*song, p, degree, 0, 0, 0)).second) continue;
            Step& s = onStep(*song, p, step++);
            s.note = static_cast<int8_t>(degree);
            // On a 1/32 grid, 96 steps is 12 beats, so every note still sounds when the pad step
            // at beat 6 arrives.
            s.length = 96.0f;
        }
        ASSERT_EQ(step, 48);
    }
    onStep(*song, kPad, 24);  // beat 6, while all 96 voices sound
    Render run;
    run.blocks(beatSample(8.0), 512, *song);
    int melodyBass = 0;
    for (const Ev& e : run.events) {
        EXPECT_TRUE(e.on) << "a sounding note was cut";
        EXPECT_NE(e.channel, 3) << "a note found a voice that was not free";
        melodyBass += e.on ? 1 : 0;
    }
    // No note-offs occur before beat 8, so the 96 events are all the melody and bass note-ons.
    EXPECT_EQ(melodyBass, 96);
    EXPECT_EQ(run.player.activeVoiceCount(), 96);
}

TEST(PlayerLimits, PlanningStopsAt256NotesPerBlock) {
    auto song = emptySong();
    song->parts[kPad].grid = 4;
    for (int i = 0; i < 64; ++i) {
        Step& s = onStep(*song, kPad, i);
        s.voicing = 6;
        s.ratchet = 4;
    }
    Render run;
    // The pad step 0.125 beat x 64 steps is 2 beats, for 1280 possible note-ons in one block.
    run.block(static_cast<int>(beatSample(2.0)), *song);  // 64 steps x 4 hits x 5 tones
    const auto ons = run.noteOns();
    EXPECT_EQ(ons.size(), 256u);
    // 20 notes per step: the plan ends inside step 12, later hits are dropped.
    for (const Ev& e : ons) EXPECT_LT(e.sample, beatSample(13 * 0.125));
    EXPECT_LE(run.player.eventCount, Player::kMaxEvents);
}

TEST(PlayerLimits, AbsurdTransportsFinishAndStayInBounds) {
    struct Case {
        const char* name;
        double rate;
        double ppq;
        double bpm;
    };
    const Case cases[] = {
        {"sample rate 0", 0.0, 0.0, 120.0},
        {"negative sample rate", -44100.0, 0.0, 120.0},
        {"huge tempo", 48000.0, 0.0, 1e12},
        {"largest tempo", 48000.0, 1.0, 1.7e308},
        {"huge position", 48000.0, 1e300, 120.0},
        {"huge negative position", 48000.0, -1e300, 120.0},
        {"position past 2^31 steps", 48000.0, 4.0e9, 120.0},
        {"not a number", 48000.0, std::nan(""), std::nan("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each transport is tried both with an empty song and with a song whose 256 steps are all
        // on with ratchet 4.
        for (bool dense : {false, true}) {
            auto song = emptySong();
            if (dense)
                for (int i = 0; i < 256; ++i) onStep(*song, kMelody, i).ratchet = 4;
            Player player;
            player.setSampleRate(c.rate);
            // The player must keep a positive sample rate even when given zero or a negative one.
            EXPECT_GT(player.sampleRate, 0.0);
            juce::MidiBuffer midi;
            for (int b = 0; b < 3; ++b) {
                Transport t;
                t.isPlaying = 1;
                t.ppq = c.ppq;
                t.bpm = c.bpm;
                player.render(4096, t, {}, *song, midi);
                EXPECT_LE(player.plannedCount, Player::kMaxPlanned);
                EXPECT_LE(midi.getNumEvents(), 608);
                for (const auto meta : midi) {
                    EXPECT_GE(meta.samplePosition, 0);
                    EXPECT_LT(meta.samplePosition, 4096);
                }
                // Even for NaN or enormous positions, each play step stays inside the 256-step
                // range.
                for (auto& s : player.playStep) {
                    EXPECT_GE(s.load(), 0);
                    EXPECT_LT(s.load(), 256);
                }
            }
        }
    }
}

TEST(PlayerChance, SameSongPlaysTheSameWayAndVaryChangesIt) {
    auto song = emptySong();
    song->bars = 1;
    // One bar of 16 steps, where steps 0, 3, 6, 9, 12 and 15 have two hits. The 16 rendered beats
    // loop the bar four times.
    for (int i = 0; i < 16; ++i) onStep(*song, kMelody, i).ratchet = (i % 3 == 0) ? 2 : 1;
    song->parts[kMelody].varySeed = 12345;
    PlayParams params;
    params.part[kMelody].chance = 0.5f;
    const auto render = [&](const Song& s) {
        Render run;
        run.blocks(beatSample(16.0), 700, s, params);
        return run.noteOns();
    };
    const auto first = render(*song);
    EXPECT_EQ(render(*song), first);

    // Every hit that plays is the one the hash of step and pass picks; ratchet hits go together.
    std::set<int64_t> expected;
    for (int64_t l = 0; l < 64; ++l) {
        const int d = static_cast<int>(l % 16);
        // The chance draw depends only on the salted seed, the step and the pass number l / 16,
        // which is why both renders must match.
        const float u = hashUniform2(12345u ^ tag::kChanceSalt, static_cast<uint32_t>(d), static_cast<uint32_t>(l / 16));
        if (!(u < 0.5f)) continue;
        const int hits = d % 3 == 0 ? 2 : 1;
        // Onsets are multiples of 0.125 beat, which is 3000 samples, so rounding the recorded
        // samples to the nearest 1000 absorbs any offset below 500 samples.
        for (int m = 0; m < hits; ++m) expected.insert(static_cast<int64_t>((l * 0.25 + m * 0.25 / hits) * kSamplesPerBeat));
    }
    std::set<int64_t> got;  // to the nearest 1000 samples: hits fall on whole thousands
    for (const Ev& e : first) got.insert((e.sample + 500) / 1000 * 1000);
    EXPECT_EQ(got, expected);
    // With chance 0.5, only some of the 88 possible hits should play: neither almost none nor all.
    EXPECT_GT(got.size(), 8u);
    EXPECT_LT(got.size(), 72u);

    song->parts[kMelody].varySeed = 54321;
    EXPECT_NE(render(*song), first);
}

// A song that uses every rule at once: swing, timing, ratchets, slides, triplets, chords.
static std::unique_ptr<Song> busySong() {
    auto song = emptySong();
    song->bars = 2;
    song->parts[kBass].grid = 1;
    song->parts[kPad].grid = 4;
    std::mt19937 rng(7);
    for (int p = 0; p < kPartCount; ++p) {
        // Gives each part's step count over the song's bars. The bass uses grid 1 and the pad uses
        // grid 4.
        const int w = gridStepsPerBar[song->parts[p].grid] * song->bars;
        for (int i = 0; i < w; ++i) {
            // About a third of the steps stay off; the rest get random note, ratchet, slide,
            // timing, length, voicing and chance.
            if (rng() % 3 == 0) continue;
            Step& s = onStep(*song, p, i);
            s.note = static_cast<int8_t>(static_cast<int>(rng() % 15) - 7);
            s.ratchet = static_cast<uint8_t>(1 + rng() % 4);
            s.slide = rng() % 5 == 0;
            s.timing = static_cast<float>(static_cast<int>(rng() % 9) - 4) * 0.1f;
            s.length = 0.3f + static_cast<float>(rng() % 20) * 0.1f;
            s.voicing = static_cast<uint8_t>(rng() % 12);
            s.chance = rng() % 4 == 0 ? 0.5f : 1.0f;
        }
    }
    return song;
}

TEST(PlayerBlocks, BlockSizeDoesNotChangeWhatPlays) {
    auto song = busySong();
    PlayParams params;
    params.swing = 0.6f;
    // The two-bar song loops every 8 beats, so 20 beats cross the loop's end twice.
    const int64_t total = beatSample(20.0);  // past the loop's end at beat 8, twice
    const auto render = [&](const std::function<int(int)>& size) {
        Render run;
        for (int i = 0; run.samples < total; ++i)
            run.block(static_cast<int>(std::min<int64_t>(size(i), total - run.samples)), *song, params);
        auto ev = run.events;
        // Sorting by channel, pitch, kind and sample lines up events that different block sizes
        // emit in a different order within the same sample. The stable sort keeps the original
        // order among exact ties.
        std::stable_sort(ev.begin(), ev.end(), [](const Ev& a, const Ev& b) {
            return std::tie(a.channel, a.note, a.on, a.sample) < std::tie(b.channel, b.note, b.on, b.sample);
        });
        return ev;
    };
    const auto reference = render([](int) { return 4096; });
    ASSERT_GT(reference.size(), 500u);
    std::mt19937 rng(3);
    std::vector<int> mix(4000);
    // Block sizes from 1 to 1500 samples, drawn from a fixed seed, so every run uses the same mix.
    for (int& m : mix) m = 1 + static_cast<int>(rng() % 1500);
    const std::pair<const char*, std::function<int(int)>> sizes[] = {
        {"32", [](int) { return 32; }},
        {"64", [](int) { return 64; }},
        {"512", [](int) { return 512; }},
        {"random mix", [&](int i) { return mix[static_cast<size_t>(i) % mix.size()]; }},
    };
    for (const auto& [name, size] : sizes) {
        SCOPED_TRACE(name);
        const auto got = render(size);
        ASSERT_EQ(got.size(), reference.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].channel, reference[i].channel);
            EXPECT_EQ(got[i].note, reference[i].note);
            EXPECT_EQ(got[i].on, reference[i].on);
            EXPECT_EQ(got[i].velocity, reference[i].velocity);
            // Events may differ by one sample, from rounding at block edges, but never by more.
            EXPECT_LE(std::abs(got[i].sample - reference[i].sample), 1) << i;
        }
    }
}

TEST(PlayerLifecycle, ResetFreesVoicesWithoutNoteOffs) {
    auto song = emptySong();
    onStep(*song, kMelody, 0).length = 16.0f;
    Render run;
    run.block(512, *song);
    ASSERT_EQ(run.player.activeVoiceCount(), 1);
    // reset frees the held voice without writing any MIDI, so the stopped block that follows has
    // no note-offs to send.
    run.player.reset();
    EXPECT_EQ(run.player.activeVoiceCount(), 0);
    EXPECT_FALSE(run.player.wasPlaying);
    run.events.clear();
    run.block(512, *song, {}, false);
    EXPECT_TRUE(run.events.empty());
}
