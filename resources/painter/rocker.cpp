// The rocker: a paddle tilting in a slot of a metal housing. The half of the paddle
// that is pushed out is long, lit and carries a cream mark at its end; the other half
// falls back into the slot's shadow.
#include "canvas.h"
#include "painters.h"

namespace vk::painter {

namespace {

constexpr int kWidth = 84;
constexpr int kHeight = 124;
const juce::Rectangle<float> kHousing{16.0f, 8.0f, 52.0f, 108.0f};
constexpr float kSlotInset = 5.0f;
constexpr float kPaddleInset = 3.0f;
constexpr float kPivotY = 62.0f;
constexpr float kLongHalf = 45.0f;   // the outward half, seen nearly face on
constexpr float kShortHalf = 36.0f;  // the half tilted away, foreshortened
constexpr juce::uint32 kMarkColour = 0xFFF3F0E8;

juce::Path rounded(juce::Rectangle<float> r, float corner) {
    juce::Path p;
    p.addRoundedRectangle(r, corner);
    return p;
}

}  // namespace

juce::Image paintRocker(bool up) {
    auto rocker = makeCanvas(kWidth, kHeight);
    drawSoftShape(rocker, rounded(kHousing, 9.0f), {1.0f, 3.0f}, 4, juce::Colours::black.withAlpha(0.65f));
    const auto slot = kHousing.reduced(kSlotInset);
    {
        juce::Graphics g(rocker);
        g.setGradientFill(juce::ColourGradient::vertical(juce::Colour(0xFF4A4B50), kHousing.getY(),
                                                         juce::Colour(0xFF18191B), kHousing.getBottom()));
        g.fillPath(rounded(kHousing, 9.0f));
        g.setGradientFill(juce::ColourGradient::vertical(juce::Colours::white.withAlpha(0.25f), kHousing.getY(),
                                                         juce::Colours::black.withAlpha(0.4f), kHousing.getBottom()));
        g.strokePath(rounded(kHousing.reduced(0.5f), 8.5f), juce::PathStrokeType(1.0f));
        g.setColour(juce::Colour(0xFF060607));
        g.fillPath(rounded(slot, 5.0f));
    }
    drawInnerShadow(rocker, rounded(slot, 5.0f), {0.0f, 2.0f}, 3, juce::Colours::black);

    const float left = slot.getX() + kPaddleInset;
    const float width = slot.getWidth() - 2 * kPaddleInset;
    const float topLength = up ? kLongHalf : kShortHalf;
    const float bottomLength = up ? kShortHalf : kLongHalf;
    const juce::Rectangle<float> upper(left, kPivotY - topLength, width, topLength);
    const juce::Rectangle<float> lower(left, kPivotY, width, bottomLength);
    const auto& outward = up ? upper : lower;
    const auto& inward = up ? lower : upper;

    juce::Path paddle;
    paddle.addRoundedRectangle(upper.getUnion(lower), 4.0f);
    drawSoftShape(rocker, paddle, {0.0f, up ? 2.0f : 3.0f}, 3, juce::Colours::black.withAlpha(0.8f));
    juce::Graphics g(rocker);
    g.saveState();
    g.reduceClipRegion(paddle);
    g.setGradientFill(juce::ColourGradient::vertical(juce::Colour(0xFF606268), outward.getY(),
                                                     juce::Colour(0xFF3A3C40), outward.getBottom()));
    g.fillRect(outward);
    g.setGradientFill(juce::ColourGradient::vertical(juce::Colour(0xFF1F2023), inward.getY(),
                                                     juce::Colour(0xFF141517), inward.getBottom()));
    g.fillRect(inward);
    // The fold at the pivot catches a line of light.
    g.setColour(juce::Colours::white.withAlpha(0.18f));
    g.fillRect(left, kPivotY - 0.75f, width, 1.5f);
    // Satin sheen along the paddle's left edge.
    g.setGradientFill(juce::ColourGradient::horizontal(juce::Colours::white.withAlpha(0.12f), left,
                                                       juce::Colours::white.withAlpha(0.0f), left + width * 0.4f));
    g.fillRect(outward);
    g.restoreState();
    // The mark at the outward end shows which way the paddle points.
    const float markY = up ? outward.getY() + 6.0f : outward.getBottom() - 11.0f;
    g.setColour(juce::Colour(kMarkColour));
    g.fillRoundedRectangle(left + 4.0f, markY, width - 8.0f, 5.0f, 2.0f);
    g.setColour(juce::Colours::white.withAlpha(0.28f));
    g.strokePath(rounded(outward.reduced(0.5f), 3.5f), juce::PathStrokeType(1.0f));
    return rocker;
}

}  // namespace vk::painter
