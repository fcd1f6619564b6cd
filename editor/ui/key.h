// An image key with an optional label or arrow; acts on the press.
#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace vk::ui {

// Holds no model data: the wiring installs the callbacks after construction.
class Key : public juce::Component {
public:
    // How far the pointer must move from the press before a DRAG key hands off its file.
    static constexpr int kDragOutPixels = 9;
    static constexpr float kDefaultLabelSize = 9.6f;
    static constexpr float kLabelKerning = 0.07f;

    // Order of `images`.
    enum ImageIndex { kUp = 0, kDown = 1, kLitUp = 2, kLitDown = 3 };

    std::function<void()> onClick;
    std::function<void()> onHover;
    std::function<void()> onExit;
    std::function<void()> onDragOut;
    std::function<bool()> isLit;
    juce::String label;
    juce::String id;
    float labelSize = kDefaultLabelSize;
    juce::int32 arrow = 0;  // 0: the label; < 0: a left-pointing triangle; > 0: right-pointing
    bool alwaysLit = false;
    juce::Image images[4];
    bool pressed = false;
    bool lit = false;  // what `isLit` said at the last paint
    bool dragOutActive = false;  // set from the drag's start until the button is released

    // Loads "key_<kind>_..." images: grey and lit faces for "step", black and cream otherwise.
    Key(const juce::String& kind, const juce::String& label);
    ~Key() override;

    // Whether the key draws its lit faces (from the last paint's `lit` and `alwaysLit`).
    bool drawsLit() const noexcept { return lit || alwaysLit; }
    // The entry of `images` a paint draws now.
    int imageIndex() const noexcept { return (drawsLit() ? kLitUp : kUp) + (pressed ? 1 : 0); }
    // Repaints when `isLit` changed since the last paint; says whether it did.
    bool refreshIfChanged();

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

private:
    bool readLit() const { return isLit ? isLit() : false; }
    void paintArrow(juce::Graphics&, juce::Colour ink, float dy) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Key)
};

}  // namespace vk::ui
