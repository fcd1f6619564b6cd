// A two-position switch: a click anywhere toggles it.
#include "editor/ui/rocker.h"

#include "editor/ui/draw.h"

#include "editor/ui/images.h"

namespace vk::ui {

Rocker::Rocker() {
    images[0] = loadImage("rocker_0");
    images[1] = loadImage("rocker_1");
}

Rocker::~Rocker() = default;

void Rocker::setCentre(int cx, int cy) {
    setBounds(cx - kWidth / 2, cy - kHeight / 2, kWidth, kHeight);
}

bool Rocker::refreshIfChanged() {
    const bool state = readState();
    if (state == paintedState)
        return false;
    paintedState = state;
    repaint();
    return true;
}

void Rocker::mouseEnter(const juce::MouseEvent&) {
    if (onHover)
        onHover();
}

void Rocker::mouseExit(const juce::MouseEvent&) {
    if (onExit)
        onExit();
}

void Rocker::mouseDown(const juce::MouseEvent&) {
    // Half-wired, it cannot know what it would toggle from: leave it alone.
    if (getState && setState) {
        setState(!getState());
        if (onHover)
            onHover();
    }
    repaint();
}

void Rocker::paint(juce::Graphics& g) {
    paintedState = readState();
    const juce::Image& image = images[paintedState ? 0 : 1];
    drawImageResampled(g, image, getLocalBounds().toFloat());
}

}  // namespace vk::ui
