// The panel's images, each drawn at twice the size the editor shows it.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vk::painter {

// The panel background: 2800 x 1800, opaque, no text.
juce::Image paintFace();

// A knob filmstrip: 61 square frames of side `frameSize` in one column, frame n turned to
// -150 + 5 n degrees clockwise from straight up; the knob body is `bodyDiameter` across.
juce::Image paintKnobStrip(int frameSize, int bodyDiameter);

// The step LED, 38 x 38.
juce::Image paintLed(bool lit);

// The rocker, 84 x 124, paddle towards the upper label when `up`.
juce::Image paintRocker(bool up);

enum class KeyFinish { black, cream, grey, amber };

// A key of `width` x `height` pixels whose face is inset by 16 on every side; the margin
// holds its slot and shadow.
juce::Image paintKey(int width, int height, KeyFinish finish, bool down);

}  // namespace vk::painter
