// Placeholder until the embedded fonts arrive.
#include "editor/ui/fonts.h"

namespace vk::ui {

juce::Font makeFont(bool bold, float height) {
    return juce::Font(height, bold ? juce::Font::bold : juce::Font::plain);
}

}  // namespace vk::ui
