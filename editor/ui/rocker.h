// A two-position switch; a click anywhere on it toggles it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vk::ui {

class Rocker : public juce::Component {
public:
    Rocker();
    ~Rocker() override;

    void setCentre(int cx, int cy);

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    std::function<bool()> getState;
    std::function<void(bool)> setState;
    std::function<void()> onHover;
    std::function<void()> onExit;
    juce::String id;
    juce::Image images[2];
    bool paintedState = false;
};

}  // namespace vk::ui
