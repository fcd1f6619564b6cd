// Reading a Standard MIDI File into the reference clip.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

#include "engine/theory/pitch.h"
#include "plugin/state.h"

namespace vk {

// No clip value may lie beyond this many beats (a clip of 262144 bars), so that
// every later conversion of a start or an end into steps or slots fits an int.
constexpr double kMaxClipBeats = 1048576.0;

// Reads the note-ons of every track, in file order and each track in time order, at
// most kMaxClipNotes of them; every note-on counts towards the length, rounded up to
// whole 4-beat bars. False when the stream is no Standard MIDI File with a
// ticks-per-quarter division or holds no note; `clip` is then untouched. The name
// is left as it was.
bool readMidiClip(juce::InputStream& in, ClipData& clip);

// The same from a file; the clip is named after the file without its extension.
bool readMidiClip(const juce::File& file, ClipData& clip);

// True when the clip lies mostly outside the key and scale and a key was found
// in it; then `key` and `scale` hold the key to adopt.
bool clipChangesKey(const std::vector<TimedNote>& notes, int32_t& key, int32_t& scale);

}  // namespace vk
