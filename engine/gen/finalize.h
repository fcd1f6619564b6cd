// The shared finishing of every generator's events, and writing them into the part's steps.
#pragma once

#include <vector>

#include "engine/gen/context.h"
#include "engine/gen/events.h"

namespace vk {

// Orders and cleans the events, lifts a following melody above its reference, shapes
// velocity along the song, humanises timing, keeps notes in range and legato.
// `timings` gets one start offset per event, in generator steps.
void finalizeEvents(const GenContext& ctx, std::vector<NoteEvent>& events, std::vector<float>& timings);

// Resets the part's unlocked in-use steps and writes the events into them; locked steps are kept.
void writeEvents(const GenContext& ctx, Song& song, const std::vector<NoteEvent>& events,
                 const std::vector<float>& timings);

// On "1/32", melody and bass: some gaps between two sounding steps get a passing note.
void addPassingSteps(const GenContext& ctx, Part& part);

// Mean MIDI pitch of the events before any folding; 60 for none.
float meanPitch(const GenContext& ctx, const std::vector<NoteEvent>& events);

}  // namespace vk
