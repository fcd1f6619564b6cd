// A two-position switch: a click anywhere toggles it.
#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace vk::ui {

// Holds no model data: the wiring installs the callbacks after construction.
class Rocker : public juce::Component {
public:
    static constexpr int kWidth = 42;
    static constexpr int kHeight = 62;

    std::function<bool()> getState;
    std::function<void(bool)> setState;
    std::function<void()> onHover;
    std::function<void()> onExit;
    juce::String id;
    juce::Image images[2];  // rocker_0 (drawn while the state is true), rocker_1
    bool paintedState = false;

    Rocker();
    ~Rocker() override;

    void setCentre(int cx, int cy);
    // The entry of `images` a paint draws now.
    int imageIndex() const { return readState() ? 0 : 1; }
    // Repaints when the state changed since the last paint, taking the new state as painted;
    // says whether it did.
    bool refreshIfChanged();

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

private:
    bool readState() const { return getState ? getState() : false; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Rocker)
};

}  // namespace vk::ui
