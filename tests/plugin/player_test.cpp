// The MIDI player: how a step sounds, and how it follows the transport.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "engine/theory/pitch.h"
#include "player_fixture.h"

using namespace vk;
using namespace vk::test;

namespace {

// Tests how the player turns one step into MIDI notes, and how it follows the host transport. Each
// HitCase row sets up one melody step and the play parameters, renders a few beats in 512-sample
// blocks, and lists the expected notes as onset beat, length in beats and velocity.
// StepShapesAsTable checks each row within one sample after pairing note-ons with note-offs. The
// other tests cover pitches and channels, the out selector, zero-sample blocks, stopping, position
// drift and jumps, loop wraps and negative start positions.
struct HitCase {
    const char* name;
    int grid;
    int stepIndex;
    std::function<void(Song&, Step&, PlayParams&)> setup;
    double renderBeats;
    // expected notes: onset beat, length in beats, velocity
    std::vector<std::tuple<double, double, int>> expected;
};

const std::vector<HitCase>& hitCases() {
    static const std::vector<HitCase> cases = {
        {"default 1/16 step", 2, 0, [](Song&, Step&, PlayParams&) {}, 1.0, {{0.0, 0.25, 89}}},
        {"velocity above 127 plays at 127", 2, 0,
         [](Song&, Step& s, PlayParams& p) {
             s.velocity = 1.0f;
             s.accent = 1;
             p.part[kMelody].velocity = 1.0f;
             p.part[kMelody].accent = 1.0f;
         },
         1.0, {{0.0, 0.25, 127}}},
        {"silent velocity plays at 1", 2, 0,
         [](Song&, Step& s, PlayParams& p) {
             s.velocity = 0.0f;
             p.part[kMelody].velocity = 0.0f;
         },
         1.0, {{0.0, 0.25, 1}}},
        {"accent adds to velocity", 2, 0, [](Song&, Step& s, PlayParams&) { s.accent = 1; }, 1.0,
         {{0.0, 0.25, static_cast<int>(std::lroundf(((0.667f * 0.9f + 0.4f) * 0.7f + 0.5f * 0.35f) * 127.0f))}}},
        {"gate 2 doubles the length", 2, 0, [](Song&, Step&, PlayParams& p) { p.part[kMelody].gate = 2.0f; }, 1.0,
         {{0.0, 0.5, 89}}},
        {"shortest note is 0.02 beat", 2, 0,
         [](Song&, Step& s, PlayParams& p) {
             s.length = 0.1f;
             p.part[kMelody].gate = 0.1f;
         },
         1.0, {{0.0, 0.02, 89}}},
        {"ratchet 3 on 1/16", 2, 0, [](Song&, Step& s, PlayParams&) { s.ratchet = 3; }, 1.0,
         {{0.0, 0.05, 89}, {1.0 / 12, 0.05, 89}, {2.0 / 12, 0.05, 89}}},
        {"ratchet 0 reads as 1", 2, 0, [](Song&, Step& s, PlayParams&) { s.ratchet = 0; }, 1.0, {{0.0, 0.25, 89}}},
        {"ratchet above 4 reads as 4", 2, 0, [](Song&, Step& s, PlayParams&) { s.ratchet = 9; }, 1.0,
         {{0.0, 0.0375, 89}, {0.0625, 0.0375, 89}, {0.125, 0.0375, 89}, {0.1875, 0.0375, 89}}},
        {"slide to the on step three steps later", 2, 0,
         [](Song& song, Step& s, PlayParams&) {
             s.slide = 1;
             Step& next = onStep(song, kMelody, 3);
             next.note = 2;
         },
         1.25, {{0.0, 0.78, 89}, {0.75, 0.25, 89}}},
        {"slide without a next step holds four bars", 2, 0, [](Song&, Step& s, PlayParams&) { s.slide = 1; }, 16.5,
         {{0.0, 16.03, 89}}},
        {"slide to the last step the search looks at", 2, 0,
         [](Song& song, Step& s, PlayParams&) {
             s.slide = 1;
             onStep(song, kMelody, 63).note = 2;
         },
         16.5, {{0.0, 15.78, 89}, {15.75, 0.25, 89}}},
        {"a ratchet ignores the slide", 2, 0,
         [](Song&, Step& s, PlayParams&) {
             s.slide = 1;
             s.ratchet = 2;
         },
         1.0, {{0.0, 0.075, 89}, {0.125, 0.075, 89}}},
        {"swing delays odd 1/16 steps by 0.1 beat", 2, 1,
         [](Song&, Step&, PlayParams& p) { p.swing = 1.0f; }, 1.0, {{0.35, 0.25, 89}}},
        {"swing leaves 1/8 triplets straight", 1, 1, [](Song&, Step&, PlayParams& p) { p.swing = 1.0f; }, 1.0,
         {{1.0 / 3, 1.0 / 3, 89}}},
        {"swing leaves 1/32 straight", 4, 1, [](Song&, Step&, PlayParams& p) { p.swing = 1.0f; }, 1.0,
         {{0.125, 0.125, 89}}},
        {"early timing", 2, 1, [](Song&, Step& s, PlayParams&) { s.timing = -0.5f; }, 1.0, {{0.125, 0.25, 89}}},
        {"early timing on the first step stays at beat 0", 2, 0,
         [](Song&, Step& s, PlayParams&) { s.timing = -0.5f; }, 1.0, {{0.0, 0.25, 89}}},
        {"chance 0 never plays", 2, 0, [](Song&, Step& s, PlayParams&) { s.chance = 0.0f; }, 1.0, {}},
        {"part off plays nothing", 2, 0, [](Song&, Step&, PlayParams& p) { p.part[kMelody].on = 0; }, 1.0, {}},
        {"out selects another part", 2, 0, [](Song&, Step&, PlayParams& p) { p.out = 2; }, 1.0, {}},
        {"out selects this part", 2, 0, [](Song&, Step&, PlayParams& p) { p.out = 1; }, 1.0, {{0.0, 0.25, 89}}},
    };
    return cases;
}

}  // namespace

TEST(PlayerHits, StepShapesAsTable) {
    for (const HitCase& c : hitCases()) {
        SCOPED_TRACE(c.name);
        auto song = emptySong();
        song->parts[kMelody].grid = c.grid;
        PlayParams params;
        // The step passed to setup is the one just switched on, so each row changes only that step
        // and the params.
        c.setup(*song, onStep(*song, kMelody, c.stepIndex), params);
        Render run;
        run.blocks(beatSample(c.renderBeats), 512, *song, params);
        const auto notes = pairNotes(run.events);
        ASSERT_EQ(notes.size(), c.expected.size());
        for (size_t i = 0; i < notes.size(); ++i) {
            const auto [onBeat, length, velocity] = c.expected[i];
            // A one-sample tolerance allows for beat positions that do not fall on whole samples.
            EXPECT_NEAR(static_cast<double>(notes[i].on), onBeat * kSamplesPerBeat, 1.0) << i;
            ASSERT_GE(notes[i].off, 0) << i;
            EXPECT_NEAR(static_cast<double>(notes[i].off - notes[i].on), length * kSamplesPerBeat, 1.0) << i;
            EXPECT_EQ(notes[i].velocity, velocity) << i;
            EXPECT_EQ(notes[i].channel, 1);
        }
    }
}

TEST(PlayerHits, PitchesAndChannelsFollowThePitchRules) {
    auto song = emptySong();
    onStep(*song, kMelody, 0).note = 3;
    onStep(*song, kBass, 0).note = -2;
    Step& pad = onStep(*song, kPad, 0);
    // The step's voicing is 6 (five tones), so the count assertion below expects five pad notes.
    pad.voicing = 6;  // five tones
    pad.note = 1;
    PlayParams params;
    params.transpose = 5;
    params.shift = 1;
    params.part[kBass].octave = -1;
    Render run;
    run.blocks(512, 512, *song, params);

    // Channels are part index plus one. Each expected pitch comes from the same pitch functions,
    // called with shift 1, transpose 5 and the part's octave.
    std::multiset<std::pair<int, int>> expected = {
        {1, degreeToPitch(*song, kMelody, 3, 1, 0, 5)}, {2, degreeToPitch(*song, kBass, -2, 1, -1, 5)}};
    int32_t chord[kMaxChordTones];
    const int count = voicePadChord(*song, pad, 1, 0, 5, chord);
    ASSERT_EQ(count, 5);
    for (int i = 0; i < count; ++i) expected.insert({3, chord[i]});
    std::multiset<std::pair<int, int>> got;
    for (const Ev& e : run.noteOns()) got.insert({e.channel, e.note});
    EXPECT_EQ(got, expected);
}

TEST(PlayerHits, OutPlaysOnePartButEveryPartAdvances) {
    auto song = emptySong();
    for (int p = 0; p < kPartCount; ++p)
        for (int i = 0; i < 16; ++i) onStep(*song, p, i);
    // After 1.3 beats plus 64 samples (31264 samples, about 1.303 beats), the 1/16 parts are on
    // step floor(1.303 / 0.25) = 5 and the 1/8 pad is on step floor(1.303 / 0.5) = 2.
    song->parts[kPad].grid = 0;  // 1/8: its step moves at half the rate
    PlayParams params;
    params.out = 2;
    Render run;
    run.blocks(beatSample(1.3), 256, *song, params);
    // Every event is on channel 2, the bass, because out is 2.
    for (const Ev& e : run.events) EXPECT_EQ(e.channel, 2);
    EXPECT_FALSE(run.events.empty());
    run.block(64, *song, params);
    EXPECT_EQ(run.player.playStep[kMelody].load(), 5);
    EXPECT_EQ(run.player.playStep[kBass].load(), 5);
    EXPECT_EQ(run.player.playStep[kPad].load(), 2);
}

TEST(PlayerTransport, ZeroSampleBlockChangesNothing) {
    auto song = emptySong();
    onStep(*song, kMelody, 0).length = 8.0f;
    Render run;
    run.block(256, *song);
    const double lastEnd = run.player.lastEndBeat;
    const int32_t step = run.player.playStep[0].load();
    // Seeds the buffer with a stray event, so the assertion below shows that a zero-sample render
    // empties it.
    run.midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 0);
    Transport stopped;
    run.player.render(0, stopped, {}, *song, run.midi);
    EXPECT_TRUE(run.midi.isEmpty());
    EXPECT_EQ(run.player.lastEndBeat, lastEnd);
    EXPECT_EQ(run.player.playStep[0].load(), step);
    // The held note still sounds, and wasPlaying stays set even though the transport passed in is
    // stopped.
    EXPECT_EQ(run.player.activeVoiceCount(), 1);
    EXPECT_TRUE(run.player.wasPlaying);
}

TEST(PlayerTransport, StopEndsEverySoundingNoteAtSampleZero) {
    auto song = emptySong();
    for (int p = 0; p < kPartCount; ++p) onStep(*song, p, 0).length = 16.0f;
    song->parts[kPad].steps[0].voicing = 6;
    Render run;
    run.blocks(4096, 512, *song);
    const int sounding = run.player.activeVoiceCount();
    // Seven voices sound: one melody note, one bass note and five pad tones from voicing 6.
    ASSERT_EQ(sounding, 7);
    run.events.clear();
    run.block(512, *song, {}, false);
    ASSERT_EQ(static_cast<int>(run.events.size()), sounding);
    for (const Ev& e : run.events) {
        EXPECT_FALSE(e.on);
        // All note-offs land at the first sample of the stopped block, absolute sample 4096.
        EXPECT_EQ(e.sample, 4096);
    }
    for (auto& s : run.player.playStep) EXPECT_EQ(s.load(), -1);
    run.events.clear();
    run.block(512, *song, {}, false);
    // Once everything has stopped, a second stopped block sends nothing more.
    EXPECT_TRUE(run.events.empty());
}

TEST(PlayerTransport, DriftJoinsBlocksAndJumpsRestart) {
    struct Case {
        const char* name;
        double offsetBeats;  // how far the host's position is off at the second block
        bool restarts;
    };
    // One sample expressed in beats: 120 / 60 / 48000 = 1/24000.
    const double h = kBpm / 60.0 / kRate;
    const Case cases[] = {
        {"exact", 0.0, false},
        {"four samples late", 4 * h, false},
        {"four samples early", -4 * h, false},
        {"rounded to 1/1920 beat", 1.0 / 1920, false},
        {"at the rounding tolerance", 1.0 / 480, false},
        {"beyond the tolerance", 1.0 / 400, true},
        {"a bar back", -4.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto song = emptySong();
        onStep(*song, kMelody, 0).length = 8.0f;  // two beats, sounding across both blocks
        Render run;
        run.block(512, *song);
        const double lastEnd = run.player.lastEndBeat;
        Transport t;
        t.isPlaying = 1;
        t.ppq = lastEnd + c.offsetBeats;
        run.player.render(512, t, {}, *song, run.midi);
        std::vector<Ev> second;
        appendMidi(run.midi, 0, second);
        if (c.restarts) {
            ASSERT_FALSE(second.empty());
            EXPECT_FALSE(second.front().on);
            EXPECT_EQ(second.front().sample, 0);
            // After a restart, the player counts from the host's new position, not from its own.
            EXPECT_DOUBLE_EQ(run.player.lastEndBeat, t.ppq + 512 * h);
        } else {
            EXPECT_TRUE(second.empty());
            EXPECT_EQ(run.player.activeVoiceCount(), 1);
        }
    }
}

TEST(PlayerTransport, LoopWrapEndsNotesThenPlaysFromBeatZero) {
    auto song = emptySong();
    onStep(*song, kMelody, 0);
    onStep(*song, kMelody, 63).length = 8.0f;  // sounds over the wrap at beat 16
    Render run;
    // 16 beats is 384000 samples, exactly 800 blocks of 480, so the next block starts right at the
    // wrap.
    run.blocks(beatSample(16.0), 480, *song);
    ASSERT_EQ(run.player.activeVoiceCount(), 1);
    run.events.clear();
    Transport t;
    t.isPlaying = 1;
    t.ppq = 0.0;
    run.player.render(480, t, {}, *song, run.midi);
    std::vector<Ev> wrap;
    appendMidi(run.midi, 0, wrap);
    ASSERT_EQ(wrap.size(), 2u);
    EXPECT_FALSE(wrap[0].on);
    EXPECT_EQ(wrap[0].sample, 0);
    EXPECT_TRUE(wrap[1].on);
    EXPECT_EQ(wrap[1].sample, 0);
    // Both the note-off and the new note-on land on sample 0; the note-on is step 0's pitch with
    // no shift, octave or transpose.
    EXPECT_EQ(wrap[1].note, degreeToPitch(*song, kMelody, 0, 0, 0, 0));
}

TEST(PlayerTransport, NegativePositionPlaysBeatZeroOnce) {
    auto song = emptySong();
    onStep(*song, kMelody, 0);
    Render run;
    // Starts 300 samples before beat 0, so the step at beat 0 falls 300 samples into the first
    // block.
    run.startBeat = -300.0 / kSamplesPerBeat;
    run.blocks(2048, 256, *song);
    const auto ons = run.noteOns();
    ASSERT_EQ(ons.size(), 1u);
    EXPECT_EQ(ons[0].sample, 300);
}

