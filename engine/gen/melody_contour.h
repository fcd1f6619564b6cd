// The phrase of the contour melody style as a list of held segments, and the two
// edits that develop it along the song's arc.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/gen/context.h"
#include "engine/random/rng.h"

namespace vk {

// One held degree of the four-bar phrase; the segments tile the phrase in start order.
struct ContourSegment {
    int32_t start;   // steps from the phrase's start
    int32_t length;  // steps
    int32_t degree;  // of the part's scale, before any chord-tone correction
};

// The phrase cut at two-beat boundaries, its degrees walking the contour; draws from idea.
std::vector<ContourSegment> buildContour(const GenContext& ctx, Rng& idea, int32_t degreeCount);

// Rising arc: splits the longest segment that can be halved and may raise the peak.
void growContour(std::vector<ContourSegment>& segs, Rng& dev, int32_t halfBeat, int32_t degreeCount);

// Falling arc: merges the shortest segment after the first into its predecessor and may
// lower the peak; two segments or fewer stay as they are, without a draw.
void shrinkContour(std::vector<ContourSegment>& segs, Rng& dev);

}  // namespace vk
