// The panel's embedded images, looked up by name.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vk::ui {

// The embedded image `name` ("knobS", "key_step_lit_up", ...: the resource name without
// "_png"), decoded once per process through the image cache; a null image when there is
// no such resource.
juce::Image loadImage(const juce::String& name);

}  // namespace vk::ui
