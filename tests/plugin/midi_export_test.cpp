// Parts written as MIDI files, read back with the framework's reader.
#include <gtest/gtest.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "engine/gen/generate.h"
#include "engine/random/rng.h"
#include "engine/theory/pitch.h"
#include "midi_export_fixture.h"
#include "plugin/midi_export.h"

using vk::test::bytesOf;
using vk::test::on;
using vk::test::silentSong;

namespace {

// One note-on as read back, with `off` taken from the note-off JUCE paired with it, or -1 when it
// found none.
struct ReadNote {
    int on;
    int off;
    int channel;  // 1..16
    int pitch;
    int velocity;
};

// If the file is rejected, everything stays at its default, so the later checks on endTick and
// timeFormat fail visibly.
struct ReadBack {
    std::vector<ReadNote> notes;  // in file order of their note-ons
    int noteOns = 0;
    int noteOffs = 0;
    int endTick = -1;
    bool endIsLast = false;
    int timeFormat = 0;
};

// Any file that is not type 1 with exactly one track yields an empty result. The true argument
// asks the reader to pair note-offs with note-ons, which fills noteOffObject.
ReadBack readBack(const juce::MemoryBlock& bytes) {
    ReadBack r;
    juce::MemoryInputStream in(bytes, false);
    juce::MidiFile file;
    int type = -1;
    if (!file.readFrom(in, true, &type) || file.getNumTracks() != 1 || type != 1) return r;
    r.timeFormat = file.getTimeFormat();
    const juce::MidiMessageSequence& t = *file.getTrack(0);
    for (int i = 0; i < t.getNumEvents(); ++i) {
        const auto* e = t.getEventPointer(i);
        const juce::MidiMessage& m = e->message;
        // endIsLast records that the end-of-track event comes after every other event, notes
        // included.
        if (m.isEndOfTrackMetaEvent()) {
            r.endTick = juce::roundToInt(m.getTimeStamp());
            r.endIsLast = i == t.getNumEvents() - 1;
        } else if (m.isNoteOn()) {
            ++r.noteOns;
            // Timestamps are doubles counted in ticks, so they are rounded before comparing.
            const int off = e->noteOffObject ? juce::roundToInt(e->noteOffObject->message.getTimeStamp()) : -1;
            r.notes.push_back({juce::roundToInt(m.getTimeStamp()), off, m.getChannel(), m.getNoteNumber(), m.getVelocity()});
        } else if (m.isNoteOff()) {
            ++r.noteOffs;
        }
    }
    return r;
}

// Render, write to bytes, then parse back, the same way a host would read the exported file.
ReadBack exported(const vk::Song& song, const vk::PlayParams& params, int part) {
    return readBack(bytesOf(song, params, part));
}

// At 960 ticks per quarter, a 1/16 step is 240 ticks and a bar is 3840, so 256 steps make 16 bars
// ending at 61440. Every note ends at the next step's start, except the last, which ends at 61439,
// one tick inside the loop.
TEST(MidiExport, FullBarOfSixteenthsFillsTheLoop) {
    auto song = silentSong();
    for (int k = 0; k < 256; ++k) on(*song, vk::kMelody, k);
    const ReadBack r = exported(*song, vk::PlayParams{}, vk::kMelody);
    EXPECT_EQ(r.timeFormat, 960);
    ASSERT_EQ(r.notes.size(), 256u);
    for (int k = 0; k < 256; ++k) {
        EXPECT_EQ(r.notes[k].on, k * 240) << k;
        EXPECT_EQ(r.notes[k].off, k == 255 ? 61439 : k * 240 + 240) << k;
        EXPECT_EQ(r.notes[k].channel, 1);
        EXPECT_EQ(r.notes[k].velocity, 89);  // default velocity parameter and step velocity
    }
    EXPECT_EQ(r.endTick, 61440);
    EXPECT_TRUE(r.endIsLast);
}

TEST(MidiExport, StepRulesInTicks) {
    struct Case {
        const char* name;
        int grid;
        float swing;
        float gate;
        void (*shape)(vk::Song&);
        std::vector<std::pair<int, int>> notes;  // on, off of MELODY's notes in order
    };
    // The expected ticks fix the step lengths per grid value: 2 gives 240, 0 gives 480, 1 gives
    // 320, 3 gives 160 and 4 gives 120. For ratchet 3 at step 4 (tick 960), hits come every 80
    // ticks, 240/3, and each lasts 48. Ratchet 9 plays as 4 hits every 60 ticks, each 36 long.
    const Case cases[] = {
        {"swing delays odd 1/16 steps by 96", 2, 1.0f, 1.0f,
         [](vk::Song& s) { on(s, 0, 0); on(s, 0, 1); }, {{0, 240}, {336, 576}}},
        {"swing on 1/8 moves by 192", 0, 1.0f, 1.0f,
         [](vk::Song& s) { on(s, 0, 1); }, {{672, 1152}}},
        {"no swing on 1/8 triplets", 1, 1.0f, 1.0f, [](vk::Song& s) { on(s, 0, 1); }, {{320, 640}}},
        {"no swing on 1/16 triplets", 3, 1.0f, 1.0f, [](vk::Song& s) { on(s, 0, 1); }, {{160, 320}}},
        {"no swing on 1/32", 4, 1.0f, 1.0f, [](vk::Song& s) { on(s, 0, 1); }, {{120, 240}}},
        {"ratchet 3: three short hits", 2, 0.0f, 1.0f,
         [](vk::Song& s) { on(s, 0, 4).ratchet = 3; }, {{960, 1008}, {1040, 1088}, {1120, 1168}}},
        {"ratchet 0 reads as 1, 9 as 4", 2, 0.0f, 1.0f,
         [](vk::Song& s) { on(s, 0, 0).ratchet = 0; on(s, 0, 1).ratchet = 9; },
         {{0, 240}, {240, 276}, {300, 336}, {360, 396}, {420, 456}}},
        {"slide to a step two later: 500 ticks", 2, 0.0f, 1.0f,
         [](vk::Song& s) { on(s, 0, 0).slide = 1; s.parts[0].steps[0].note = 2; on(s, 0, 2); }, {{0, 500}, {480, 720}}},
        {"slide with nothing in four bars, clipped at the loop end", 2, 0.0f, 1.0f,
         [](vk::Song& s) { on(s, 0, 250).slide = 1; }, {{60000, 61439}}},
        {"shortest gated note: 20 ticks", 2, 0.0f, 0.1f, [](vk::Song& s) { on(s, 0, 8).length = 0.01f; }, {{1920, 1940}}},
        {"negative timing of the first step: raised to 0, length kept", 2, 0.0f, 1.0f,
         [](vk::Song& s) { on(s, 0, 0).timing = -0.4f; }, {{0, 240}}},
        {"early ratchet hits fall together at 0: one note, cut by the next hit", 2, 0.0f, 1.0f,
         [](vk::Song& s) { auto& st = on(s, 0, 0); st.timing = -0.45f; st.ratchet = 4; s.parts[0].steps[0].note = 0; },
         {{0, 12}, {12, 48}, {72, 108}}},
    };
    for (const Case& c : cases) {
        auto song = silentSong();
        // The grid is set before shape runs, and gate applies to MELODY (part 0) only, while swing
        // is global.
        song->parts[0].grid = c.grid;
        c.shape(*song);
        vk::PlayParams params;
        params.part[0].gate = c.gate;
        params.swing = c.swing;
        const ReadBack r = exported(*song, params, vk::kMelody);
        std::vector<std::pair<int, int>> got;
        for (const ReadNote& n : r.notes) got.push_back({n.on, n.off});
        EXPECT_EQ(got, c.notes) << c.name;
        // Every case must also keep the end-of-track event last and have as many note-offs as
        // note-ons, including the overlapping ratchets and slides.
        EXPECT_TRUE(r.endIsLast) << c.name;
        EXPECT_EQ(r.noteOns, r.noteOffs) << c.name;
    }
}

TEST(MidiExport, ChannelsVelocitiesAndPitchesFollowThePlayer) {
    auto song = silentSong();
    on(*song, vk::kMelody, 0).note = 3;
    vk::Step& bass = on(*song, vk::kBass, 0);
    bass.accent = 1;
    bass.velocity = 1.0f;
    on(*song, vk::kPad, 0).voicing = 5;  // a seventh chord
    vk::PlayParams params;
    params.transpose = 5;
    params.shift = -2;
    params.part[vk::kMelody].octave = 1;
    params.part[vk::kBass].on = 0;  // a muted part still exports
    params.part[vk::kBass].velocity = 1.0f;
    params.part[vk::kBass].accent = 1.0f;
    params.out = 3;                 // and "out" is ignored

    // A single-part export puts even BASS on channel 1. In the all-parts export, MELODY, BASS and
    // PAD take channels 1, 2 and 3, as checked below.
    const ReadBack bassAlone = exported(*song, params, vk::kBass);
    ASSERT_EQ(bassAlone.notes.size(), 1u);
    EXPECT_EQ(bassAlone.notes[0].channel, 1);
    EXPECT_EQ(bassAlone.notes[0].velocity, 127);  // 1.3 x 1 + 0.35 is clamped
    EXPECT_EQ(bassAlone.notes[0].pitch, vk::degreeToPitch(*song, vk::kBass, 0, -2, 0, 5));

    const ReadBack all = exported(*song, params, vk::kAllParts);
    int32_t chord[vk::kMaxChordTones];
    // voicePadChord fills chord and returns how many tones it wrote. The all-parts file must hold
    // MELODY's note, BASS's note, then the chord tones in that order, with pitches from the same
    // helpers and the same shift, octave and transpose.
    const int tones = vk::voicePadChord(*song, song->parts[vk::kPad].steps[0], -2, 0, 5, chord);
    ASSERT_EQ(all.notes.size(), static_cast<size_t>(2 + tones));
    EXPECT_EQ(all.notes[0].channel, 1);
    EXPECT_EQ(all.notes[0].pitch, vk::degreeToPitch(*song, vk::kMelody, 3, -2, 1, 5));
    EXPECT_EQ(all.notes[1].channel, 2);
    for (int i = 0; i < tones; ++i) {
        EXPECT_EQ(all.notes[2 + i].channel, 3);
        EXPECT_EQ(all.notes[2 + i].pitch, chord[i]);
    }
}

TEST(MidiExport, ChanceIsTheFirstLoopPassOfThePlayer) {
    auto song = silentSong();
    for (int k = 0; k < 256; ++k) on(*song, vk::kBass, k);
    song->parts[vk::kBass].varySeed = 0xBEEF;
    vk::PlayParams params;
    params.part[vk::kBass].chance = 0.5f;
    const ReadBack r = exported(*song, params, vk::kBass);
    std::vector<int> expected;
    for (int k = 0; k < 256; ++k)
        if (vk::hashUniform2(0xBEEFu ^ vk::tag::kChanceSalt, static_cast<uint32_t>(k), 0u) < 0.5f) expected.push_back(k * 240);
    std::vector<int> got;
    for (const ReadNote& n : r.notes) got.push_back(n.on);
    EXPECT_EQ(got, expected);
    EXPECT_GT(got.size(), 64u);
    EXPECT_LT(got.size(), 192u);

    params.part[vk::kBass].chance = 0.0f;
    const ReadBack none = exported(*song, params, vk::kBass);
    EXPECT_TRUE(none.notes.empty());
    // With chance 0 no notes are written, yet the track still ends at 61440, so the file spans all
    // 16 bars.
    EXPECT_EQ(none.endTick, 61440);
    EXPECT_TRUE(none.endIsLast);
}

// Of two notes of one pitch, the earlier ends where the later starts; the later
// keeps its own end, and no note-off is left over to cut another note.
TEST(MidiExport, RepeatedPitchesKeepTheirLengths) {
    // Step 0's slide would run to 500 but is cut at 240, where the same pitch starts again. Step
    // 8's 960-tick note is cut at 2160, where step 9 starts, and step 9 keeps its own end of 2400.
    auto song = silentSong();
    on(*song, vk::kMelody, 0).slide = 1;         // 0..500, reaches past the next start
    on(*song, vk::kMelody, 1).length = 3.0f;     // 240..960, same pitch
    on(*song, vk::kMelody, 8).length = 4.0f;     // 1920..2880
    on(*song, vk::kMelody, 9);                   // 2160..2400, inside the one before
    const ReadBack r = exported(*song, vk::PlayParams{}, vk::kMelody);
    std::vector<std::pair<int, int>> got;
    for (const ReadNote& n : r.notes) got.push_back({n.on, n.off});
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{0, 240}, {240, 960}, {1920, 2160}, {2160, 2400}}));
    EXPECT_EQ(r.noteOns, r.noteOffs);
    EXPECT_TRUE(r.endIsLast);
}

TEST(MidiExport, LateLastStepKeepsEveryNoteBeforeTheEnd) {
    auto song = silentSong();
    vk::Step& last = on(*song, vk::kMelody, 255);
    last.timing = 0.45f;
    last.ratchet = 4;
    vk::PlayParams params;
    params.swing = 1.0f;
    const ReadBack r = exported(*song, params, vk::kMelody);
    std::vector<std::pair<int, int>> got;
    for (const ReadNote& n : r.notes) got.push_back({n.on, n.off});
    // 255.45 steps + 96 ticks of swing, hits 60 ticks apart: the first ends at the loop's
    // last tick, the others start past it and last the 10 ticks every note keeps.
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{61404, 61439}, {61464, 61474}, {61524, 61534}, {61584, 61594}}));
    EXPECT_TRUE(r.endIsLast);
    // The end-of-track moves to the last note-off, 61594, past the loop's 61440, so no note-off
    // falls after the end.
    EXPECT_EQ(r.endTick, 61594);
}

// Composed songs with slides forced onto every other step and the player's
// parameters at their edges: whatever overlaps, the file pairs cleanly.
TEST(MidiExport, ComposedSongsPairCleanly) {
    // Three seeds of generated songs, with slides on every even step, full swing and gate 2 on
    // every part, to provoke as many overlaps as possible.
    for (uint32_t seed : {1u, 77u, 4242u}) {
        auto song = std::make_unique<vk::Song>();
        vk::generateSong(*song, seed, nullptr, 0.0);
        for (auto& part : song->parts)
            for (int k = 0; k < vk::kMaxSteps; k += 2) part.steps[k].slide = 1;
        // A fully specified Step placed on MELODY's last step of the loop.
        song->parts[vk::kMelody].steps[song->bars * 16 - 1] = vk::Step{1, 1, 0, 0, 0, 4, 0, 0, 0, {0, 0, 0}, 1.0f, 1.0f, 1.0f, 0.45f};
        vk::PlayParams params;
        params.swing = 1.0f;
        for (auto& pp : params.part) pp.gate = 2.0f;
        const ReadBack r = exported(*song, params, vk::kAllParts);
        ASSERT_GT(r.notes.size(), 0u) << seed;
        EXPECT_EQ(r.noteOns, r.noteOffs) << seed;
        EXPECT_TRUE(r.endIsLast) << seed;
        // 3840 ticks per bar, so the track must reach at least the song's full length.
        EXPECT_GE(r.endTick, song->bars * 3840) << seed;
        // lastOff is keyed by channel and pitch, and each note must start no earlier than the
        // previous note of that key ended.
        std::map<std::pair<int, int>, int> lastOff;
        for (const ReadNote& n : r.notes) {
            ASSERT_GT(n.off, n.on) << seed;
            auto key = std::make_pair(n.channel, n.pitch);
            auto it = lastOff.find(key);
            if (it != lastOff.end()) EXPECT_LE(it->second, n.on) << "overlap on pitch " << n.pitch;
            lastOff[key] = n.off;
        }
    }
}

// The track as written, before any reader re-sorts events of one tick.
struct WrittenEvent {
    int tick;
    bool isOn;
    int channel;
    int pitch;
};

// Reads the MidiFile straight from renderMidiClip, without a write and read, so events keep the
// order the renderer put them in.
std::vector<WrittenEvent> writtenEvents(const vk::Song& song, const vk::PlayParams& params, int part) {
    std::vector<WrittenEvent> events;
    const juce::MidiFile file = vk::renderMidiClip(song, params, part);
    const juce::MidiMessageSequence& t = *file.getTrack(0);
    for (int i = 0; i < t.getNumEvents(); ++i) {
        const juce::MidiMessage& m = t.getEventPointer(i)->message;
        if (m.isNoteOn() || m.isNoteOff())
            events.push_back({juce::roundToInt(m.getTimeStamp()), m.isNoteOn(), m.getChannel(), m.getNoteNumber()});
    }
    return events;
}

// Events of one tick keep the order in which the notes were computed, parts MELODY,
// BASS, PAD; only a note-off that frees a pitch moves before the note-on taking it over,
// so a reader that pairs in file order gets every note whole.
TEST(MidiExport, EventsOfOneTickKeepTheComputedOrder) {
    struct Case {
        const char* name;
        int part;
        float swing;
        void (*shape)(vk::Song&);
        std::vector<std::pair<int, bool>> at;  // channel and on/off of the events at `tick`, in file order
        int tick;
    };
    // In the second case, swing 1 puts step 1 at 240 + 96 = 336, plus 0.45 × 240 = 108, giving
    // 444. Step 2 starts at 480 − 108 = 372, so its note is cut at 444, and that note-off must
    // come before step 1's note-on.
    const Case cases[] = {
        {"MELODY's note-on before BASS's note-off", vk::kAllParts, 0.0f,
         [](vk::Song& s) { on(s, vk::kMelody, 2); on(s, vk::kBass, 0).length = 2.0f; },
         {{1, true}, {2, false}}, 480},
        {"a later step starting earlier ends on the earlier step's start", vk::kMelody, 1.0f,
         [](vk::Song& s) { on(s, vk::kMelody, 1).timing = 0.45f; on(s, vk::kMelody, 2).timing = -0.45f; },
         {{1, false}, {1, true}}, 444},
    };
    for (const Case& c : cases) {
        auto song = silentSong();
        c.shape(*song);
        vk::PlayParams params;
        params.swing = c.swing;
        const auto events = writtenEvents(*song, params, c.part);
        std::vector<std::pair<int, bool>> got;
        std::map<std::pair<int, int>, bool> sounding;
        for (const WrittenEvent& e : events) {
            if (e.tick == c.tick) got.push_back({e.channel, e.isOn});
            // The map entry starts false, and every event must flip it, so a second note-on while
            // sounding or a note-off while silent fails.
            bool& s = sounding[{e.channel, e.pitch}];
            EXPECT_NE(s, e.isOn) << c.name << ": unpaired event at " << e.tick;
            s = e.isOn;
        }
        EXPECT_EQ(got, c.at) << c.name;
    }
}

TEST(MidiExport, FileNameNamesPartKeyScaleBarsAndSeed) {
    auto song = silentSong();
    song->key = 9;
    song->scale = 1;
    song->bars = 16;
    song->parts[vk::kMelody].seed = 0x12340A3Fu;
    song->parts[vk::kBass].seed = 0xFFFF0000u;
    song->parts[vk::kPad].seed = 0xBEEFu;
    // The seed printed is the low 16 bits in lowercase hex without leading zeros: 0x12340A3F gives
    // "a3f", 0xFFFF0000 gives "0" and 0xBEEF gives "beef". The All name uses MELODY's seed.
    EXPECT_EQ(vk::midiClipFileName(*song, vk::kAllParts), juce::String("Velkora All A Minor 16 bars a3f.mid"));
    EXPECT_EQ(vk::midiClipFileName(*song, vk::kMelody), juce::String("Velkora Melody A Minor 16 bars a3f.mid"));
    EXPECT_EQ(vk::midiClipFileName(*song, vk::kBass), juce::String("Velkora Bass A Minor 16 bars 0.mid"));
    // Key 1 and scale 9 print as "Db" and "Minor pentatonic", and key 10 below as "Bb", so flats
    // are used for black keys.
    song->key = 1;
    song->scale = 9;
    song->bars = 8;
    EXPECT_EQ(vk::midiClipFileName(*song, vk::kPad), juce::String("Velkora Pad Db Minor pentatonic 8 bars beef.mid"));
    song->key = 10;
    song->scale = 0;
    EXPECT_EQ(vk::midiClipFileName(*song, vk::kPad), juce::String("Velkora Pad Bb Major 8 bars beef.mid"));
}

}  // namespace
