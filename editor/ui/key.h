// An image key with an optional label or arrow; its action fires on the press.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vk::ui {

class Key : public juce::Component {
public:
    Key(const juce::String& kind, const juce::String& label);
    ~Key() override;

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    std::function<void()> onClick;
    std::function<void()> onHover;
    std::function<void()> onExit;
    std::function<void()> onDragOut;
    std::function<bool()> isLit;
    juce::String label;
    juce::String id;
    float labelSize = 9.6f;
    int arrow = 0;
    bool alwaysLit = false;
    juce::Image images[4];
    bool pressed = false;
    bool lit = false;
    bool dragOutActive = false;
};

}  // namespace vk::ui
