// An image key with an optional label or arrow; acts on the press.
#include "editor/ui/key.h"

#include "editor/ui/draw.h"
#include "editor/ui/fonts.h"
#include "editor/ui/images.h"

namespace vk::ui {

namespace {

// Image suffixes in the order of Key::images: up, down, lit up, lit down.
constexpr const char* kStepSuffixes[] = {"_grey_up", "_grey_down", "_lit_up", "_lit_down"};
constexpr const char* kPanelSuffixes[] = {"_black_up", "_black_down", "_cream_up", "_cream_down"};

constexpr juce::uint8 kArrowAlpha = 230;
constexpr juce::uint8 kLabelAlpha = 235;
// The face's printing drops by one pixel when the key goes down.
constexpr float kPressedOffset = 0.5f;
constexpr float kArrowHalfHeight = 5.0f;
constexpr float kArrowBaseOffset = 3.0f;
constexpr float kArrowTipOffset = 4.0f;

}  // namespace

Key::Key(const juce::String& kind, const juce::String& labelText) : label(labelText) {
    const auto& suffixes = kind == "step" ? kStepSuffixes : kPanelSuffixes;
    for (int i = 0; i < 4; ++i)
        images[i] = loadImage("key_" + kind + suffixes[i]);
}

Key::~Key() = default;

bool Key::refreshIfChanged() {
    if (readLit() != lit) {
        repaint();
        return true;
    }
    return false;
}

void Key::mouseEnter(const juce::MouseEvent&) {
    if (onHover)
        onHover();
}

void Key::mouseExit(const juce::MouseEvent&) {
    if (onExit)
        onExit();
}

void Key::mouseDown(const juce::MouseEvent&) {
    // A new press means any earlier drag is over, even if its release never reached us
    // (the system's drag loop may swallow it).
    dragOutActive = false;
    pressed = true;
    repaint();
    if (onClick)
        onClick();
}

void Key::mouseDrag(const juce::MouseEvent& e) {
    if (!onDragOut || dragOutActive || e.getDistanceFromDragStart() < kDragOutPixels)
        return;

    // The system's drag runs on after onDragOut returns and keeps sending drag events:
    // the flag stays set until the button is released, so one press starts one drag.
    dragOutActive = true;
    juce::Component::SafePointer<Key> self(this);
    onDragOut();
    if (self == nullptr)
        return;
    pressed = false;
    repaint();
}

void Key::mouseUp(const juce::MouseEvent&) {
    pressed = false;
    dragOutActive = false;
    repaint();
}

void Key::paintArrow(juce::Graphics& g, juce::Colour ink, float dy) const {
    const float cx = static_cast<float>(getWidth()) / 2.0f;
    const float cy = static_cast<float>(getHeight()) / 2.0f + dy;
    const bool left = arrow < 0;
    const float base = left ? cx + kArrowBaseOffset : cx - kArrowBaseOffset;
    const float tip = left ? cx - kArrowTipOffset : cx + kArrowTipOffset;

    juce::Path triangle;
    triangle.addTriangle(base, cy - kArrowHalfHeight, base, cy + kArrowHalfHeight, tip, cy);
    g.setColour(ink.withAlpha(kArrowAlpha));
    g.fillPath(triangle);
}

void Key::paint(juce::Graphics& g) {
    lit = readLit();
    const bool drawnLit = drawsLit();

    const juce::Image& image = images[imageIndex()];
    drawImageResampled(g, image, getLocalBounds().toFloat());

    const juce::Colour ink(drawnLit ? kLitKeyText : kCreamInk);
    const float dy = pressed ? kPressedOffset : -kPressedOffset;

    if (arrow != 0) {
        paintArrow(g, ink, dy);
        return;
    }
    if (label.isEmpty())
        return;

    g.setColour(ink.withAlpha(kLabelAlpha));
    g.setFont(makeFont(true, labelSize));
    drawSpacedText(g, label,
                   {0.0f, dy, static_cast<float>(getWidth()), static_cast<float>(getHeight())},
                   juce::Justification::centred, kLabelKerning);
}

}  // namespace vk::ui
