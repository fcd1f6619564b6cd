// The panel's two font weights.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vk::ui {

juce::Font makeFont(bool bold, float height);
inline juce::Font mediumFont(float height) { return makeFont(false, height); }
inline juce::Font boldFont(float height) { return makeFont(true, height); }

}  // namespace vk::ui
