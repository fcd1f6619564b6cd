// The MIDI player: turns the audio thread's song into each block's note-ons and
// note-offs, in time with the host's transport. Fixed arrays, no locks, no allocation.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/song.h"
#include "plugin/params.h"

namespace vk {

// Tempo, position and play state of one block, as the play head reports them.
struct Transport {
    uint8_t isPlaying = 0;
    double ppq = 0.0;   // quarter-note beats; may be negative during a host's pre-roll
    double bpm = 120.0;
};

// The transport from the play head's position (null when there is none). A tempo
// that is missing, not finite or not above 1 is 120; a position that is not finite is 0.
// A finite negative position is kept: hits before beat 0 simply do not play, so a
// pre-roll block cannot sound beat 0 a second time.
Transport transportFrom(const juce::AudioPlayHead::PositionInfo* position);

class Player {
public:
    static constexpr int kMaxVoices = 96;
    static constexpr int kMaxPlanned = 256;
    static constexpr int kMaxEvents = 768;
    // Bytes the MIDI buffer holds per 3-byte event (sample position and size come with it).
    static constexpr size_t kMidiBytesPerEvent = 3 + sizeof(int32_t) + sizeof(uint16_t);
    static constexpr size_t kMidiBufferBytes = kMaxEvents * kMidiBytesPerEvent;
    // Hosts round the musical position they report (one to 1/1920 beat, 12 samples
    // at 120 bpm and 48 kHz); a difference within this many beats still joins blocks.
    static constexpr double kDriftBeats = 1.0 / 480.0;
    // Absolute steps looked at per part and block: far beyond any real block, it
    // only bounds the work of absurd tempos.
    static constexpr int64_t kMaxScanSteps = 2 * kMaxSteps;

    struct Voice {
        uint8_t active = 0;
        int32_t note = 0;
        int32_t channel = 1;
        double endBeat = 0.0;
        int32_t onSample = -1;  // in the current block; -1 when it started earlier
    };
    struct PlannedNote {
        double startBeat = 0.0;
        double endBeat = 0.0;
        int32_t note = 0;
        int32_t channel = 1;
        int32_t velocity = 1;
    };
    struct MidiEvent {
        int32_t sample = 0;
        int32_t isNoteOn = 0;
        int32_t note = 0;
        int32_t channel = 1;
        int32_t velocity = 0;
    };

    Player();

    // A sample rate that is not above 0 (or not finite) counts as 48000.
    void setSampleRate(double rate);
    // Frees every voice without note-offs and forgets the last block.
    void reset();

    void render(int n, const Transport& transport, const PlayParams& params, const Song& song,
                juce::MidiBuffer& midi);
    void releaseExpired(double endBeat, double startBeat, double beatsPerSample, int n);
    void allNotesOff(juce::MidiBuffer& midi);
    // The host bypasses the plug-in: sounding notes end at sample 0 of this block,
    // incoming MIDI stays, and the next playing block starts afresh at its position.
    void bypass(juce::MidiBuffer& midi);

    int activeVoiceCount() const;

    // Per part, the step under the start of the last playing block, -1 when stopped.
    // Written by the audio thread, read by the editor.
    std::atomic<int32_t> playStep[kPartCount];
    Voice voices[kMaxVoices];
    MidiEvent events[kMaxEvents];
    PlannedNote planned[kMaxPlanned];
    int32_t eventCount = 0;
    int32_t plannedCount = 0;
    double sampleRate = 48000.0;
    double lastEndBeat = 0.0;
    uint8_t wasPlaying = 0;

private:
    struct Block {
        double start;
        double end;
        double h;  // beats per sample
        int n;
    };

    void planPart(int p, const Block& b, const PlayParams& params, const Song& song);
    void planHit(int p, const Step& step, double t, double length, const PlayParams& params, const Song& song);
    void startNote(const PlannedNote& note, const Block& b);
    bool addEvent(int sample, bool on, int note, int channel, int velocity);
    int offSample(const Voice& v, const Block& b) const;
    void sortPlanned();
    void sortEvents();
};

}  // namespace vk
