// MIDI material for clip tests: one quarter note per pitch at 480 ticks per quarter, one
// after the other, on channel 1.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <initializer_list>

namespace vk::test {

inline juce::MidiMessageSequence quarterNotes(std::initializer_list<int> pitches) {
    juce::MidiMessageSequence track;
    double t = 0.0;
    for (int p : pitches) {
        auto on = juce::MidiMessage::noteOn(1, p, static_cast<juce::uint8>(100));
        on.setTimeStamp(t);
        auto off = juce::MidiMessage::noteOff(1, p);
        off.setTimeStamp(t + 480.0);
        track.addEvent(on);
        track.addEvent(off);
        t += 480.0;
    }
    return track;
}

// Writes the quarter notes as a MIDI file of one track, replacing `f`; returns `f`.
inline juce::File writeQuarterNotes(const juce::File& f, std::initializer_list<int> pitches) {
    juce::MidiMessageSequence track = quarterNotes(pitches);
    track.updateMatchedPairs();
    juce::MidiFile file;
    file.setTicksPerQuarterNote(480);
    file.addTrack(track);
    juce::FileOutputStream out(f);
    out.setPosition(0);
    out.truncate();
    file.writeTo(out, 1);
    return f;
}

}  // namespace vk::test
