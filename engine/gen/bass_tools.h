// The vocabulary the bass styles share: roles relative to the bar's chord, short
// cells of role notes, and the grouping of a bar's pulses.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/gen/context.h"
#include "engine/gen/events.h"
#include "engine/random/rng.h"

namespace vk {

// What a bass note is relative to its bar's chord. Stored as a plain integer: any
// value past the list plays the root.
enum BassRole : int32_t {
    kRoleRoot = 0,
    kRoleOctave = 1,
    kRoleFifth = 2,
    kRoleBelow = 3,
    kRoleGhost = 4,     // the root, quiet, its velocity kept as the cell gave it
    kRoleApproach = 5,  // a degree beside the next bar's root, leading into it
    kRoleNextRoot = 6,
};

struct CellNote {
    int32_t step = 0;       // steps from the cell's start
    float length = 1.0f;    // steps
    BassRole role = kRoleRoot;
    float velocity = 0.75f;
    float chance = 1.0f;
    bool accent = false;
};

using BassCell = std::vector<CellNote>;

// Riff rhythms in sixteenths of a bar; -1 = no hit.
struct BassCellRow {
    const char* name;
    int32_t positions[4];
};

constexpr int kBassCellRows = 6;

inline constexpr BassCellRow bassCellTable[kBassCellRows] = {
    {"push", {0, 6, 10, -1}},
    {"dotted", {0, 3, 10, -1}},
    {"drive", {0, 7, 10, 14}},
    {"even", {0, 6, 12, -1}},
    {"gallop", {0, 3, 6, 11}},
    {"late", {0, 10, 13, -1}},
};

// Step of a cell table position on the bar of `stepsPerBar` steps, halves away from zero.
int32_t riffStep(int32_t position, int32_t stepsPerBar);

// The scale degree a role yields in bar `bar`.
int32_t bassNote(const GenContext& ctx, int32_t bar, int32_t role);

// Places a cell at `offset`; notes at or past `limit` steps into the cell, or outside the song, are dropped.
void emitBassCell(const GenContext& ctx, const BassCell& cell, int32_t offset, int32_t limit,
                  std::vector<NoteEvent>& out);

// Group sizes, in pulses, that cover one bar of `pulseCount` pulses.
std::vector<int32_t> partitionPulses(const GenContext& ctx, int32_t pulseLength, int32_t pulseCount, Rng& rng);

// A one-bar cell from a row of the riff table.
BassCell buildRiffCell(float c, const GenContext& ctx, int32_t row);

// A cell of `length` steps from weighted onsets, ending in a pickup into the next cell.
BassCell buildPhraseCell(int32_t halfBeat, const std::vector<float>& occupancy, const GenContext& ctx,
                         int32_t length, float motion, Rng& rng);

}  // namespace vk
