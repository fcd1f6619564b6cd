// The step LED: a red lens in a dark metal bezel; lit, it glows red-orange with a halo
// that spills onto the panel around it.
#include "canvas.h"
#include "painters.h"

namespace vk::painter {

namespace {

constexpr int kSize = 38;
constexpr float kBezelRadius = 12.5f;
constexpr float kLensRadius = 9.0f;

juce::Path circle(juce::Point<float> c, float radius) {
    juce::Path p;
    p.addEllipse(c.x - radius, c.y - radius, 2 * radius, 2 * radius);
    return p;
}

}  // namespace

juce::Image paintLed(bool lit) {
    auto led = makeCanvas(kSize, kSize);
    const juce::Point<float> c(kSize * 0.5f, kSize * 0.5f);
    if (lit) {
        juce::Graphics g(led);
        juce::ColourGradient halo(juce::Colour(0xFFFF5A1E).withAlpha(0.62f), c.x, c.y,
                                  juce::Colour(0xFFFF3A10).withAlpha(0.0f), c.x + kSize * 0.5f, c.y,
                                  true);
        halo.addColour(0.55, juce::Colour(0xFFFF4A18).withAlpha(0.28f));
        g.setGradientFill(halo);
        g.fillEllipse(led.getBounds().toFloat());
    }
    drawSoftShape(led, circle(c, kBezelRadius), {0.0f, 1.2f}, 2, juce::Colours::black.withAlpha(0.6f));
    juce::Graphics g(led);
    g.setGradientFill(juce::ColourGradient::vertical(juce::Colour(0xFF46474B), c.y - kBezelRadius,
                                                     juce::Colour(0xFF111113), c.y + kBezelRadius));
    g.fillPath(circle(c, kBezelRadius));
    // The lens sits below the bezel's rim: a dark ring shades its edge.
    g.setColour(juce::Colours::black.withAlpha(0.85f));
    g.fillPath(circle(c, kLensRadius + 1.2f));
    if (lit) {
        juce::ColourGradient lens(juce::Colour(0xFFFFE6B8), c.x, c.y - 1.0f, juce::Colour(0xFFC42A0E),
                                  c.x + kLensRadius, c.y, true);
        lens.addColour(0.45, juce::Colour(0xFFFF7A34));
        g.setGradientFill(lens);
    } else {
        juce::ColourGradient lens(juce::Colour(0xFF5A1F15), c.x - 2.0f, c.y - 3.0f,
                                  juce::Colour(0xFF1C0806), c.x + kLensRadius, c.y + 2.0f, true);
        g.setGradientFill(lens);
    }
    g.fillPath(circle(c, kLensRadius));
    // The dome's reflection of the light above.
    const float hx = c.x - 3.0f;
    const float hy = c.y - 3.6f;
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(lit ? 0.6f : 0.3f), hx, hy,
                                           juce::Colours::white.withAlpha(0.0f), hx + 4.2f, hy, true));
    g.fillEllipse(hx - 4.2f, hy - 3.2f, 8.4f, 6.4f);
    return led;
}

}  // namespace vk::painter
