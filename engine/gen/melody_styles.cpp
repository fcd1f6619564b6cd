// Placeholder: the melody style generators replace this file.
#include "engine/gen/generators.h"

namespace vk {

void melodyCallResponse(const GenContext&, std::vector<NoteEvent>&) {}
void melodyArpCycle(const GenContext&, std::vector<NoteEvent>&) {}
void melodyPhrasePair(const GenContext&, std::vector<NoteEvent>&) {}

}  // namespace vk
