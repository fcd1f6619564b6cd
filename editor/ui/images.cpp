// Placeholder until the embedded images arrive.
#include "editor/ui/images.h"

namespace vk::ui {

juce::Image loadImage(const juce::String&) { return {}; }

}  // namespace vk::ui
