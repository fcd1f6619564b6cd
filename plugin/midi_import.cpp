// The reference clip from a MIDI file: all tracks, all channels, note-ons only.
#include "plugin/midi_import.h"

#include <algorithm>
#include <cmath>

#include "engine/theory/key_detect.h"

namespace vk {
namespace {

constexpr double kUnpairedNoteBeats = 0.25;  // a note-on that never ends sounds a sixteenth
constexpr double kShortestNoteBeats = 0.05;
constexpr double kBarBeats = 4.0;
constexpr double kBarLineTolerance = 0.01;   // an end just past a bar line adds no bar
constexpr float kInKeyShare = 0.9f;

double boundedBeats(double beats) {
    return std::isfinite(beats) ? std::clamp(beats, 0.0, kMaxClipBeats) : 0.0;
}

// Appends the track's notes (while room is left) and widens maxEnd by every note-on
// and by the track's last event.
void readTrack(const juce::MidiMessageSequence& source, double ticksPerBeat,
               std::vector<TimedNote>& notes, double& maxEnd) {
    juce::MidiMessageSequence track(source);
    track.updateMatchedPairs();
    for (int i = 0; i < track.getNumEvents(); ++i) {
        const auto* held = track.getEventPointer(i);
        const juce::MidiMessage& m = held->message;
        if (!m.isNoteOn()) continue;  // a note-on of velocity 0 ends a note

        const double start = boundedBeats(m.getTimeStamp() / ticksPerBeat);
        double length = kUnpairedNoteBeats;
        if (held->noteOffObject != nullptr) {
            const double ticks = held->noteOffObject->message.getTimeStamp() - m.getTimeStamp();
            length = std::max(boundedBeats(ticks / ticksPerBeat), kShortestNoteBeats);
        }
        maxEnd = std::max(maxEnd, start + length);
        if (static_cast<int>(notes.size()) < kMaxClipNotes) {
            // The framework passes a broken file's data bytes above 127 through.
            const float velocity = static_cast<float>(std::min<int>(m.getVelocity(), 127)) * (1.0f / 127.0f);
            notes.push_back({start, length, std::min(m.getNoteNumber(), 127), velocity});
        }
    }
    if (track.getNumEvents() > 0) maxEnd = std::max(maxEnd, boundedBeats(track.getEndTime() / ticksPerBeat));
}

}  // namespace

bool readMidiClip(juce::InputStream& in, ClipData& clip) {
    juce::MidiFile file;
    // Pairs are matched once, on the copy of each track, instead of twice.
    if (!file.readFrom(in, false)) return false;
    const int ticksPerQuarter = file.getTimeFormat();
    if (ticksPerQuarter <= 0) return false;  // SMPTE frames carry no beats

    std::vector<TimedNote> notes;
    double maxEnd = 0.0;
    for (int t = 0; t < file.getNumTracks(); ++t)
        readTrack(*file.getTrack(t), static_cast<double>(ticksPerQuarter), notes, maxEnd);
    if (notes.empty()) return false;

    clip.notes = std::move(notes);
    const double bars = std::ceil((std::min(maxEnd, kMaxClipBeats) - kBarLineTolerance) / kBarBeats);
    clip.beats = std::max(kBarBeats, kBarBeats * bars);
    return true;
}

bool readMidiClip(const juce::File& file, ClipData& clip) {
    juce::FileInputStream in(file);
    if (!in.openedOk()) return false;
    ClipData read;
    if (!readMidiClip(in, read)) return false;
    read.name = file.getFileNameWithoutExtension();
    clip = std::move(read);
    return true;
}

bool clipChangesKey(const std::vector<TimedNote>& notes, int32_t& key, int32_t& scale) {
    if (!(inScaleFraction(notes, key, scale) < kInKeyShare)) return false;
    return detectKey(notes, key, scale);
}

}  // namespace vk
