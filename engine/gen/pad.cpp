// Placeholder: the pad generator replaces this file.
#include "engine/gen/generators.h"

namespace vk {

void generatePad(const GenContext&, std::vector<NoteEvent>&) {}

}  // namespace vk
