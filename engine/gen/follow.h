// What a part follows, summarised for the generators: onsets and sustains on a
// sixteenth grid, register and busyness; and the pass that moves notes into its gaps.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/gen/events.h"
#include "engine/theory/pitch.h"

namespace vk {

struct GenContext;
struct Grid;

struct FollowInfo {
    bool active = false;          // built from a non-empty reference
    std::vector<float> activity;  // one slot per sixteenth of the song: 1.0 onset, >= 0.35 sounding
    float registerPitch = 60.0f;  // length-weighted mean MIDI pitch
    float busy = 0.0f;            // onset share, 0..1
};

// Repeats a reference clip of clipBeats beats until it covers `bars` bars; clips
// shorter than a beat are taken as they are.
void tileNotes(std::vector<TimedNote>& notes, double clipBeats, int32_t bars);

// Fills the context's follow information from the reference notes.
void buildFollowInfo(GenContext& ctx, const std::vector<TimedNote>& notes);

// DENSITY as the generators use it: raised by an idle reference, lowered by a busy one.
float density(const GenContext& ctx);

// The reference's activity folded onto a cycle of `length` generator steps.
std::vector<float> occupancy(const GenContext& ctx, int32_t length);

// The activity slot under a generator step; 0 without a reference.
float followActivityAt(const FollowInfo& info, const Grid& grid, int32_t step);

// Moves some notes that land on the reference's onsets to a free neighbour, so the lines interlock.
void shiftIntoGaps(const GenContext& ctx, std::vector<NoteEvent>& events);

}  // namespace vk
