// The constant music tables: scales, pad chord shapes, grids and style counts.
#pragma once

#include <cstdint>

namespace vk {

constexpr int kScaleCount = 10;
constexpr int kChordCount = 12;
constexpr int kGridCount = 5;
constexpr int kMaxScaleDegrees = 7;
constexpr int kMaxChordTones = 5;

struct Scale {
    const char* name;
    const char* shortName;
    int32_t count;                        // degrees, 7 or 5
    int32_t semitones[kMaxScaleDegrees];  // above the tonic; zero from count on
    int32_t parent;                       // row whose degrees harmony and chords use
};

struct Chord {
    const char* name;
    int32_t count;                        // tones, 2..5
    int32_t offsets[kMaxChordTones];      // degree offsets from the root on the parent scale
};

inline constexpr Scale scaleTable[kScaleCount] = {
    {"Major", "MAJ", 7, {0, 2, 4, 5, 7, 9, 11}, 0},
    {"Minor", "MIN", 7, {0, 2, 3, 5, 7, 8, 10}, 1},
    {"Dorian", "DOR", 7, {0, 2, 3, 5, 7, 9, 10}, 2},
    {"Phrygian", "PHR", 7, {0, 1, 3, 5, 7, 8, 10}, 3},
    {"Lydian", "LYD", 7, {0, 2, 4, 6, 7, 9, 11}, 4},
    {"Mixolydian", "MIX", 7, {0, 2, 4, 5, 7, 9, 10}, 5},
    {"Harmonic minor", "HARM", 7, {0, 2, 3, 5, 7, 8, 11}, 6},
    {"Melodic minor", "MEL", 7, {0, 2, 3, 5, 7, 9, 11}, 7},
    {"Major pentatonic", "MAJ 5", 5, {0, 2, 4, 7, 9, 0, 0}, 0},
    {"Minor pentatonic", "MIN 5", 5, {0, 3, 5, 7, 10, 0, 0}, 1},
};

inline constexpr Chord chordTable[kChordCount] = {
    {"TRIAD", 3, {0, 2, 4, 0, 0}},
    {"SUS 2", 3, {0, 1, 4, 0, 0}},
    {"SUS 4", 3, {0, 3, 4, 0, 0}},
    {"ADD 9", 4, {0, 2, 4, 8, 0}},
    {"SIXTH", 4, {0, 2, 4, 5, 0}},
    {"SEVENTH", 4, {0, 2, 4, 6, 0}},
    {"NINTH", 5, {0, 2, 4, 6, 8}},
    {"ELEVENTH", 5, {0, 2, 6, 8, 10}},
    {"FIFTH", 2, {0, 4, 0, 0, 0}},
    {"CLUSTER", 4, {0, 1, 2, 4, 0}},
    {"FOURTHS", 3, {0, 3, 6, 0, 0}},
    {"SUS 2 + 7", 4, {0, 1, 4, 6, 0}},
};

// Chord table rows the harmony writers store as a bar's quality.
constexpr int kChordTriad = 0;
constexpr int kChordSeventh = 5;

inline constexpr int32_t gridStepsPerBar[kGridCount] = {8, 12, 16, 24, 32};
inline constexpr const char* gridNames[kGridCount] = {"1/8", "1/8 TRIPLET", "1/16", "1/16 TRIPLET", "1/32"};

// Number of styles of MELODY, BASS and PAD.
inline constexpr int32_t styleCounts[3] = {7, 6, 6};

constexpr int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Row of the scale table for a stored scale index, clamped.
inline const Scale& scaleAt(int32_t scale) { return scaleTable[clampInt(scale, 0, kScaleCount - 1)]; }
inline int32_t gridSteps(int32_t grid) { return gridStepsPerBar[clampInt(grid, 0, kGridCount - 1)]; }

// A parent scale counts as minor when its degree 2 lies a minor third above the tonic.
inline bool isMinorScale(const Scale& s) { return s.semitones[2] == 3; }

}  // namespace vk
