// Every style's generator, and the table that picks one for a part and style.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/gen/context.h"
#include "engine/gen/events.h"

namespace vk {

// A generator reads the context and appends its events, positions in generator steps.
using Generator = void (*)(const GenContext& ctx, std::vector<NoteEvent>& out);

void melodyCallResponse(const GenContext& ctx, std::vector<NoteEvent>& out);
void melodyArpCycle(const GenContext& ctx, std::vector<NoteEvent>& out);
void melodyContour(const GenContext& ctx, std::vector<NoteEvent>& out);
void melodyMotif(const GenContext& ctx, std::vector<NoteEvent>& out);
void melodyOddCycle(const GenContext& ctx, std::vector<NoteEvent>& out);
void melodyOddLoop(const GenContext& ctx, std::vector<NoteEvent>& out);
void melodyPhrasePair(const GenContext& ctx, std::vector<NoteEvent>& out);

void bassGroupedPulses(const GenContext& ctx, std::vector<NoteEvent>& out);
void bassOffbeatPulses(const GenContext& ctx, std::vector<NoteEvent>& out);
void bassPhraseCells(const GenContext& ctx, std::vector<NoteEvent>& out);
void bassLongRoots(const GenContext& ctx, std::vector<NoteEvent>& out);
void bassRiffCells(const GenContext& ctx, std::vector<NoteEvent>& out);
void bassRootOctaves(const GenContext& ctx, std::vector<NoteEvent>& out);

void generatePad(const GenContext& ctx, std::vector<NoteEvent>& out);

struct StyleGenerator {
    const char* name;
    Generator generate;
};

inline constexpr StyleGenerator melodyGenerators[7] = {
    {"call and response", melodyCallResponse},
    {"arpeggio cycle", melodyArpCycle},
    {"contour", melodyContour},
    {"motifs", melodyMotif},
    {"odd cycles", melodyOddCycle},
    {"odd loops", melodyOddLoop},
    {"phrase pair", melodyPhrasePair},
};

inline constexpr StyleGenerator bassGenerators[6] = {
    {"grouped pulses", bassGroupedPulses},
    {"offbeat pulses", bassOffbeatPulses},
    {"phrase cells", bassPhraseCells},
    {"long roots", bassLongRoots},
    {"riff cells", bassRiffCells},
    {"root octaves", bassRootOctaves},
};

// The generator of a part (clamped) and style; a style outside the table takes its last row,
// and the pad reads its style itself.
Generator generatorFor(int32_t part, int32_t style);

}  // namespace vk
