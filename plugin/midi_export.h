// Writing one part, or all three, as a Standard MIDI File for dragging onto a host track.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/song.h"
#include "plugin/params.h"

namespace vk {

constexpr int kAllParts = -1;
constexpr int kExportTicksPerQuarter = 960;
constexpr int kExportTicksPerBar = 4 * kExportTicksPerQuarter;

inline constexpr const char* flatKeyNames[12] = {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};
inline constexpr const char* exportPartNames[kPartCount] = {"Melody", "Bass", "Pad"};
inline constexpr const char* kExportFolderName = "Velkora";

// One pass of the song's loop as the player would play it with these parameters
// (chance as in its first pass), in one track at 960 ticks per quarter note. A single
// part lands on MIDI channel 1, all parts on channels 1..3. Whatever the steps hold,
// no note of a pitch cuts a later one short and the end-of-track is the last event.
juce::MidiFile renderMidiClip(const Song& song, const PlayParams& params, int part);

// "Velkora All A Minor 16 bars a3f.mid": part, key, scale, bars and the part's seed
// (MELODY's for all parts), so each export of the same song has the same name.
juce::String midiClipFileName(const Song& song, int part);

// Renders the part (0..2, or kAllParts) into folder "Velkora" under `tempFolder`,
// replacing an earlier export of the same name; the file's full path, or an empty
// string when it could not be written.
juce::String writeMidiClip(const Song& song, const PlayParams& params, int part, const juce::File& tempFolder);

// The same under the user's temporary folder.
juce::String exportMidiClip(const Song& song, const PlayParams& params, int part);

}  // namespace vk
