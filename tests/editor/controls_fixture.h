// Synthesised mouse and wheel events for the controls, and images whose pixels tell what a
// drawing helper drew.
#pragma once

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/ui/draw.h"
#include "editor/ui/key.h"
#include "editor/ui/knob.h"
#include "editor/ui/rocker.h"

namespace vk::test::controls {

using vk::ui::Key;
using vk::ui::Knob;
using vk::ui::Rocker;

using P = juce::Point<float>;

inline juce::MouseEvent mouseAt(juce::Component& c, P pos, P down, juce::ModifierKeys mods = {},
                                int clicks = 1) {
    const juce::Time t(1'000'000);
    using S = juce::MouseInputSource;
    return {juce::Desktop::getInstance().getMainMouseSource(), pos, mods, S::defaultPressure,
            S::defaultOrientation, S::defaultRotation, S::defaultTiltX, S::defaultTiltY, &c, &c, t,
            down, t, clicks, pos != down};
}

inline juce::MouseWheelDetails wheel(float deltaY) {
    juce::MouseWheelDetails w{};
    w.deltaY = deltaY;
    return w;
}

inline juce::Image solid(juce::Colour c, int w = 8, int h = 8) {
    juce::Image image(juce::Image::ARGB, w, h, false);
    image.clear(image.getBounds(), c);
    return image;
}

inline juce::Image snapshot(juce::Component& c) { return c.createComponentSnapshot(c.getLocalBounds()); }

// A strip of 61 square frames, frame n filled with red n * 4 so a pixel tells its frame.
inline juce::Image numberedStrip(int edge, int frames = vk::ui::kFilmstripFrames) {
    juce::Image strip(juce::Image::ARGB, edge, edge * frames, true);
    juce::Graphics g(strip);
    for (int n = 0; n < frames; ++n) {
        g.setColour(juce::Colour(static_cast<juce::uint8>(n * 4), 40, 200));
        g.fillRect(0, n * edge, edge, edge);
    }
    return strip;
}

inline int frameAt(const juce::Image& image, int x, int y) {
    const auto c = image.getPixelAt(x, y);
    return c.getAlpha() == 0 ? -1 : c.getRed() / 4;
}

}  // namespace vk::test::controls
