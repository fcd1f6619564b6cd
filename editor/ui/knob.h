// A rotary control drawn from a 61-frame filmstrip; continuous or with detents.
#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace vk::ui {

// Holds no model data: the wiring installs the callbacks after construction.
class Knob : public juce::Component {
public:
    // Upward drag over a continuous knob's whole range, normally and with Shift held.
    static constexpr float kDragRangePixels = 220.0f;
    static constexpr float kFineDragRangePixels = 900.0f;
    // Pixels per detent: knobs with many detents would otherwise need a very long drag.
    static constexpr float kDetentPixels = 15.0f;
    static constexpr float kDenseDetentPixels = 5.0f;
    static constexpr int kMaxWideDetents = 16;
    static constexpr float kWheelStep = 0.25f;
    static constexpr float kWheelDetentGain = 6.0f;
    static constexpr float kRepaintThreshold = 1e-4f;

    std::function<float()> getValue;
    std::function<void(float)> setValue;
    std::function<void()> beginGesture;
    std::function<void()> endGesture;
    std::function<void()> onHover;
    std::function<void()> onExit;
    juce::int32 numSteps = 0;  // 0 or 1: continuous
    float defaultValue = 0.5f;
    juce::String id;
    juce::Image filmstrip;
    juce::int32 size = 0;
    juce::int32 sweep = 0;
    float paintedValue = -1.0f;
    float valueAtPress = 0.0f;
    float wheelAccumulator = 0.0f;
    juce::int32 indexAtPress = 0;
    bool gestureActive = false;

    // sizeKind 0, 1 or anything else: the large, medium or small knob.
    Knob(int sizeKind, int sweepDegrees);
    ~Knob() override;

    // Square bounds of the knob plus a 2-pixel margin, centred on (cx, cy).
    void setCentre(int cx, int cy);
    // Writes `v` clamped to 0..1, repaints and refreshes an open help panel.
    void applyValue(float v);
    // The detent the current value sits on; 0 for a continuous knob.
    int currentIndex() const;
    // Repaints when the value moved since the last paint; says whether it did.
    bool refreshIfChanged();

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint(juce::Graphics&) override;

private:
    bool isStepped() const noexcept { return numSteps > 1; }
    float readValue() const { return getValue ? getValue() : 0.0f; }
    void applyIndex(int index);
    void begin() const;
    void end() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Knob)
};

}  // namespace vk::ui
