// A rotary control drawn from a 61-frame filmstrip; continuous or with detents.
#include "editor/ui/knob.h"

#include <cmath>

#include "editor/ui/draw.h"
#include "editor/ui/images.h"

namespace vk::ui {

namespace {

struct KnobKind {
    const char* filmstrip;
    int size;  // nominal diameter in pixels
};

constexpr KnobKind kKnobKinds[] = {
    {"knobL", 62},
    {"knobM", 54},
    {"knobS", 44},
};

constexpr int kBoundsMargin = 4;  // the knob's shading reaches 2 pixels past its diameter
constexpr float kContinuousSweep = 300.0f;

const KnobKind& kindFor(int sizeKind) {
    return kKnobKinds[sizeKind == 0 ? 0 : sizeKind == 1 ? 1 : 2];
}

}  // namespace

Knob::Knob(int sizeKind, int sweepDegrees) {
    const KnobKind& kind = kindFor(sizeKind);
    filmstrip = loadImage(kind.filmstrip);
    size = kind.size;
    sweep = sweepDegrees;
}

Knob::~Knob() = default;

void Knob::setCentre(int cx, int cy) {
    const int s = size + kBoundsMargin;
    setBounds(cx - s / 2, cy - s / 2, s, s);
}

void Knob::applyValue(float v) {
    // A NaN would survive the clamp and reach the parameter: drop it.
    if (std::isnan(v))
        return;
    if (setValue)
        setValue(juce::jlimit(0.0f, 1.0f, v));
    repaint();
    if (onHover)
        onHover();
}

int Knob::currentIndex() const {
    if (!isStepped() || !getValue)
        return 0;
    const float v = getValue();
    if (std::isnan(v))
        return 0;
    // Clamp before rounding so a wild value cannot overflow the conversion.
    const float position = juce::jlimit(0.0f, static_cast<float>(numSteps - 1),
                                        static_cast<float>(numSteps - 1) * v);
    return juce::jlimit(0, numSteps - 1, static_cast<int>(std::lroundf(position)));
}

bool Knob::refreshIfChanged() {
    if (std::abs(readValue() - paintedValue) > kRepaintThreshold) {
        repaint();
        return true;
    }
    return false;
}

void Knob::applyIndex(int index) {
    applyValue(static_cast<float>(index) / static_cast<float>(numSteps - 1));
}

void Knob::begin() const {
    if (beginGesture)
        beginGesture();
}

void Knob::end() const {
    if (endGesture)
        endGesture();
}

void Knob::mouseEnter(const juce::MouseEvent&) {
    if (onHover)
        onHover();
}

void Knob::mouseExit(const juce::MouseEvent&) {
    if (onExit)
        onExit();
}

void Knob::mouseDown(const juce::MouseEvent&) {
    // A second press while one is open (another finger, a lost mouse-up) keeps the one
    // gesture, so the host never sees two begins for one end.
    if (!gestureActive) {
        gestureActive = true;
        begin();
    }
    valueAtPress = readValue();
    indexAtPress = currentIndex();
    if (onHover)
        onHover();
}

void Knob::mouseDrag(const juce::MouseEvent& e) {
    // Upward movement counts fully, rightward half: y grows downwards.
    const float d = static_cast<float>(e.getDistanceFromDragStartX()) * 0.5f -
                    static_cast<float>(e.getDistanceFromDragStartY());

    if (!isStepped()) {
        const float range = e.mods.isShiftDown() ? kFineDragRangePixels : kDragRangePixels;
        applyValue(valueAtPress + d / range);
        return;
    }

    const float perDetent = numSteps <= kMaxWideDetents ? kDetentPixels : kDenseDetentPixels;
    const long moved = std::lroundf(juce::jlimit(-1.0e6f, 1.0e6f, d / perDetent));
    const int target = static_cast<int>(
        juce::jlimit(0L, static_cast<long>(numSteps - 1), static_cast<long>(indexAtPress) + moved));
    if (target != currentIndex())
        applyIndex(target);
}

void Knob::mouseUp(const juce::MouseEvent&) {
    if (gestureActive) {
        end();
        gestureActive = false;
    }
}

void Knob::mouseDoubleClick(const juce::MouseEvent&) {
    begin();
    applyValue(defaultValue);
    end();
}

void Knob::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel) {
    if (!isStepped()) {
        begin();
        applyValue(readValue() + wheel.deltaY * kWheelStep);
        end();
        return;
    }

    // Slow wheels and trackpads send small deltas: gather them until they make one detent.
    wheelAccumulator += wheel.deltaY * kWheelDetentGain;
    if (std::abs(wheelAccumulator) < 1.0f)
        return;

    begin();
    const int step = wheelAccumulator > 0.0f ? 1 : -1;
    applyIndex(juce::jlimit(0, numSteps - 1, currentIndex() + step));
    end();
    wheelAccumulator = 0.0f;
}

void Knob::paint(juce::Graphics& g) {
    const float v = readValue();
    paintedValue = v;

    float angle = v * kContinuousSweep - kContinuousSweep / 2.0f;
    if (isStepped()) {
        const float span = static_cast<float>(sweep);
        angle = static_cast<float>(currentIndex()) * span / static_cast<float>(numSteps - 1) -
                span / 2.0f;
    }
    drawFilmstrip(g, filmstrip, getLocalBounds().toFloat(), angle, 1.0f);
}

}  // namespace vk::ui
