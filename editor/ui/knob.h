// A rotary control drawn from a 61-frame filmstrip. It holds no model data: value,
// gestures and help reach it through callbacks the wiring installs.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vk::ui {

class Knob : public juce::Component {
public:
    Knob(int sizeKind, int sweepDegrees);
    ~Knob() override;

    void setCentre(int cx, int cy);
    void applyValue(float v);
    int currentIndex() const;
    void refreshIfChanged();

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint(juce::Graphics&) override;

    std::function<float()> getValue;
    std::function<void(float)> setValue;
    std::function<void()> beginGesture;
    std::function<void()> endGesture;
    std::function<void()> onHover;
    std::function<void()> onExit;
    int numSteps = 0;
    float defaultValue = 0.5f;
    juce::String id;
    juce::Image filmstrip;
    int size = 44;
    int sweep = 300;
    float paintedValue = -1.0f;
    float valueAtPress = 0.0f;
    float wheelAccumulator = 0.0f;
    int indexAtPress = 0;
    bool gestureActive = false;
};

}  // namespace vk::ui
