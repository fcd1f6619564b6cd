// How well a reference clip fits a key and scale, and which key it is in.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/theory/pitch.h"

namespace vk {

// Share of the notes' duration (each note counted at least 0.05 beat) whose pitch
// class lies in the key and scale; 1 for no notes, so an empty clip fits any key.
float inScaleFraction(const std::vector<TimedNote>& notes, int32_t key, int32_t scale);

// Krumhansl-Schmuckler key finding. With three notes or more writes the tonic
// (0..11) and scale (0 "Major" or 1 "Minor") and returns true; otherwise returns
// false and leaves both untouched.
bool detectKey(const std::vector<TimedNote>& notes, int32_t& key, int32_t& scale);

}  // namespace vk
