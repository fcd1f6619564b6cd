// Placeholder: the bass style generators replace this file.
#include "engine/gen/generators.h"

namespace vk {

void bassGroupedPulses(const GenContext&, std::vector<NoteEvent>&) {}
void bassOffbeatPulses(const GenContext&, std::vector<NoteEvent>&) {}
void bassPhraseCells(const GenContext&, std::vector<NoteEvent>&) {}
void bassLongRoots(const GenContext&, std::vector<NoteEvent>&) {}
void bassRiffCells(const GenContext&, std::vector<NoteEvent>&) {}
void bassRootOctaves(const GenContext&, std::vector<NoteEvent>&) {}

}  // namespace vk
