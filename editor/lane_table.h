// How each lane of the step knobs maps its step field onto the knob's 0..1, how many
// detents it has and what a double-click restores. One knob drawing, one drag rule and one
// wheel rule then serve every lane.
#pragma once

#include <cstdint>

#include "engine/song.h"

namespace vk::lanes {

enum class Map : int32_t {
    kNote,     // scale degree -7 .. the part's note range; writing it switches the step on
    kUnit,     // a 0..1 field as it is
    kLog,      // length in steps, 0.25 .. 32 on a logarithmic scale
    kCentred,  // timing, -0.5 .. 0.5 steps around the knob's middle
    kCount,    // a small whole-number field, base .. base + span
};

struct Row {
    Map map;
    float Step::*real;     // the field of kUnit, kLog and kCentred lanes
    uint8_t Step::*whole;  // the field of kCount lanes
    int32_t base;          // kCount: the field at v 0
    int32_t span;          // kCount: the field's steps from v 0 to v 1
    int32_t detents;       // 0: continuous; NOTE's count follows the part's range
    float defaultValue;    // NOTE's follows the part's range (note 0)
};

constexpr int kLaneCount = 9;
constexpr int kNoteLane = 0;
constexpr int kLastLane = 8;  // SPREAD; lane indexes beyond the table read as this row

// The lowest note the knob reaches; the highest is the part's note range.
constexpr int kLowestNote = -7;
// LENGTH: 2^(7 v) x 0.25 steps.
constexpr float kLengthOctaves = 7.0f;
constexpr float kShortestLength = 0.25f;

inline constexpr Row table[kLaneCount] = {
    {Map::kNote, nullptr, nullptr, 0, 0, 0, 0.0f},                   // NOTE
    {Map::kUnit, &Step::velocity, nullptr, 0, 0, 0, 0.7f},           // VELOCITY
    {Map::kUnit, &Step::chance, nullptr, 0, 0, 0, 1.0f},             // CHANCE
    {Map::kLog, &Step::length, nullptr, 0, 0, 0, 2.0f / 7.0f},       // LENGTH, 1 step
    {Map::kCentred, &Step::timing, nullptr, 0, 0, 0, 0.5f},          // TIMING, on the step
    {Map::kCount, nullptr, &Step::ratchet, 1, 3, 4, 0.0f},           // RATCHET, 1..4 hits
    {Map::kCount, nullptr, &Step::voicing, 0, 11, 12, 0.0f},         // VOICING, chord rows
    {Map::kCount, nullptr, &Step::invert, 0, 3, 4, 0.0f},            // INVERT
    {Map::kCount, nullptr, &Step::spread, 0, 2, 3, 0.0f},            // SPREAD
};

// The row a lane index reads and writes: anything outside NOTE..INVERT is SPREAD.
constexpr const Row& rowFor(int lane) { return table[lane >= 0 && lane < kLastLane ? lane : kLastLane]; }

// The caption a lane index shows, by the same rule.
constexpr int captionRow(int lane) { return lane >= 0 && lane < kLaneCount ? lane : kLastLane; }

}  // namespace vk::lanes
