// Writing a new chord progression into the song, one root per bar.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/random/rng.h"
#include "engine/song.h"

namespace vk {

// Four- and two-chord progressions, roots as degrees of the parent scale.
struct Progression4 {
    const char* name;
    int32_t roots[4];
};
struct Progression2 {
    const char* name;
    int32_t roots[2];
};

inline constexpr Progression4 minorProgressions4[9] = {
    {"i VI III VII", {0, 5, 2, 6}}, {"i VII VI VII", {0, 6, 5, 6}}, {"i iv VI v", {0, 3, 5, 4}},
    {"VI VII i i", {5, 6, 0, 0}},   {"i III VII iv", {0, 2, 6, 3}}, {"i v VI iv", {0, 4, 5, 3}},
    {"i i VI VII", {0, 0, 5, 6}},   {"i iv i VII", {0, 3, 0, 6}},   {"VI III VII i", {5, 2, 6, 0}},
};
inline constexpr Progression4 majorProgressions4[8] = {
    {"I V vi IV", {0, 4, 5, 3}}, {"I vi IV V", {0, 5, 3, 4}}, {"IV I V vi", {3, 0, 4, 5}},
    {"vi IV I V", {5, 3, 0, 4}}, {"I iii IV V", {0, 2, 3, 4}}, {"I IV vi V", {0, 3, 5, 4}},
    {"I IV I V", {0, 3, 0, 4}},  {"IV V vi vi", {3, 4, 5, 5}},
};
inline constexpr Progression2 minorProgressions2[4] = {
    {"i VI", {0, 5}}, {"i VII", {0, 6}}, {"i iv", {0, 3}}, {"i III", {0, 2}},
};
inline constexpr Progression2 majorProgressions2[4] = {
    {"I IV", {0, 3}}, {"I vi", {0, 5}}, {"IV I", {3, 0}}, {"I V", {0, 4}},
};

// Whether a chord on parent degree d has a perfect fifth (and, on a pentatonic
// scale, a root the scale holds).
bool chordIsValid(const Song& song, int32_t d);

// A progression of 4 chords (length 4) or 2 (any other length) whose chords are all valid; {0} if none is found.
std::vector<int32_t> pickProgression(const Song& song, Rng& rng, int32_t length, bool minor);

// Writes chord roots for all 64 bars, laid out by the harmony type (the pad's style),
// MOTION and DEVELOP; every quality becomes a triad.
void newHarmony(Song& song, Rng& rng, int32_t type, const float traits[kTraitCount]);

}  // namespace vk
