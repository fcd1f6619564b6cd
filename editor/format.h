// Value texts the whole editor uses.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace vk {

// "+5", "0", "-3".
juce::String formatSigned(int32_t n);
// x x 100 rounded half away from zero; 0 for a value that is not finite.
int roundedPercent(float x);
// 0.667 gives "67 %".
juce::String formatPercent(float x);
// MIDI 60 gives "C3", 0 gives "C-2".
juce::String noteName(int32_t midiPitch);

}  // namespace vk
