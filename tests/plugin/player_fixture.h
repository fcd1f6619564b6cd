// Hand-built songs and a block-by-block renderer that records MIDI at absolute samples.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/song.h"
#include "plugin/params.h"
#include "plugin/player.h"

namespace vk::test {

// Provides helpers for the player tests: hand-built songs, a renderer that drives Player block by
// block with a transport computed from its own sample count, and conversion of the player's MIDI
// into absolute-sample events and paired notes. A test builds a song with emptySong and onStep,
// renders it with Render::block or blocks, and then inspects events, noteOns or pairNotes. All
// timing uses 48 kHz at 120 BPM.
constexpr double kRate = 48000.0;
constexpr double kBpm = 120.0;
constexpr double kSamplesPerBeat = kRate * 60.0 / kBpm;  // 24000

struct Ev {
    int64_t sample;  // absolute, from the first rendered block
    bool on;
    int note;
    int channel;
    int velocity;
};

// Compares all five fields, so two event lists are equal only when they agree on order, timing and
// velocity.
inline bool operator==(const Ev& a, const Ev& b) {
    return std::tie(a.sample, a.on, a.note, a.channel, a.velocity) ==
           std::tie(b.sample, b.on, b.note, b.channel, b.velocity);
}

// A song with every step off, so a test sets exactly the steps it plays.
inline std::unique_ptr<Song> emptySong() {
    auto song = std::make_unique<Song>();
    for (auto& part : song->parts)
        for (auto& step : part.steps) step = Step{};
    return song;
}

// Only switches the step on; its other fields keep whatever values the caller or Step{} gave them.
inline Step& onStep(Song& song, int part, int index) {
    Step& s = song.parts[part].steps[index];
    s.on = 1;
    return s;
}

// Adds the block's start sample to each block-relative position, so events from different blocks
// share one timeline. Only note-ons and note-offs are kept, and a note-off is recorded with
// velocity 0.
inline void appendMidi(const juce::MidiBuffer& midi, int64_t offset, std::vector<Ev>& out) {
    for (const auto meta : midi) {
        const auto m = meta.getMessage();
        if (m.isNoteOn())
            out.push_back({offset + meta.samplePosition, true, m.getNoteNumber(), m.getChannel(), m.getVelocity()});
        else if (m.isNoteOff())
            out.push_back({offset + meta.samplePosition, false, m.getNoteNumber(), m.getChannel(), 0});
    }
}

// Renders from beat `startBeat` on, with the host reporting exact positions.
struct Render {
    Player player;
    juce::MidiBuffer midi;
    std::vector<Ev> events;
    int64_t samples = 0;
    double startBeat = 0.0;
    double bpm = kBpm;

    Render() { player.setSampleRate(kRate); }

    // Converts an absolute sample to a beat. With the defaults, sample 24000 gives startBeat +
    // 1.0.
    double beatAt(int64_t sample) const { return startBeat + static_cast<double>(sample) * bpm / 60.0 / kRate; }

    void block(int n, const Song& song, const PlayParams& params = {}, bool playing = true) {
        Transport t;
        t.isPlaying = playing ? 1 : 0;
        // The reported position comes from the samples already rendered, so the host position
        // never drifts from the player's own count.
        t.ppq = beatAt(samples);
        t.bpm = bpm;
        player.render(n, t, params, song, midi);
        appendMidi(midi, samples, events);
        samples += n;
    }

    // The last block is shortened so rendering stops exactly at total. For example, a total of
    // 1300 with n = 512 renders 512, 512 and 276.
    void blocks(int64_t total, int n, const Song& song, const PlayParams& params = {}) {
        while (samples < total) block(static_cast<int>(std::min<int64_t>(n, total - samples)), song, params);
    }

    std::vector<Ev> noteOns() const {
        std::vector<Ev> out;
        for (const Ev& e : events)
            if (e.on) out.push_back(e);
        return out;
    }
};

// Truncates toward zero. For example, beat 1.3 gives sample 31200.
inline int64_t beatSample(double beat) { return static_cast<int64_t>(beat * kSamplesPerBeat); }

// Each note-on with the sample of its note-off (-1 when it has none yet).
struct Note {
    int64_t on;
    int64_t off;
    int note;
    int channel;
    int velocity;
};

// A note-off closes the earliest still-open note with the same pitch and channel. A note-off with
// no open match is ignored.
inline std::vector<Note> pairNotes(const std::vector<Ev>& events) {
    std::vector<Note> notes;
    for (const Ev& e : events) {
        if (e.on) {
            notes.push_back({e.sample, -1, e.note, e.channel, e.velocity});
            continue;
        }
        for (auto& n : notes)
            if (n.off < 0 && n.note == e.note && n.channel == e.channel) {
                n.off = e.sample;
                break;
            }
    }
    return notes;
}

}  // namespace vk::test
