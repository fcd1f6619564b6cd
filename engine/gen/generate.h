// The two entry points of composing: one part anew, or the whole song.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/song.h"
#include "engine/theory/pitch.h"

namespace vk {

struct GenRequest {
    uint8_t renewSeed = 0;       // DICE, DICE ALL: new seed, varySeed and style
    uint8_t renewVarySeed = 0;   // VARY: new varySeed only
    uint32_t entropy = 0;        // read only with a renew flag
    const std::vector<TimedNote>* clipNotes = nullptr;  // the reference clip, may be null
    double clipBeats = 0.0;      // clip length in beats, 0 = none
    int32_t forcedStyle = -1;    // -1 = keep or choose
};

void generatePart(Song& song, int part, const GenRequest& request);
void generateSong(Song& song, uint32_t songSeed, const std::vector<TimedNote>* clipNotes, double clipBeats);

// The seed every new instance composes its first song from.
constexpr uint32_t kInitialSongSeed = 20261114u;

}  // namespace vk
