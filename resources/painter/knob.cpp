// Knob filmstrips: a dark knurled skirt, a spun cap and a cream pointer, turned frame by
// frame while the light stays fixed at the top left.
#include "canvas.h"
#include "painters.h"

#include <algorithm>
#include <cmath>

namespace vk::painter {

namespace {

// Frame n sits at -150 + 5 n degrees, so frame 0 is at -150, frame 30 points straight up and frame
// 60 is at +150: a 300-degree sweep centred on the top.
constexpr int kFrames = 61;
constexpr float kFirstAngle = -150.0f;
constexpr float kAngleStep = 5.0f;
constexpr juce::uint32 kPointerColour = 0xFFF3F0E8;

// Proportions of the body radius.
constexpr float kCapRadius = 0.72f;
constexpr float kKnurlInner = 0.80f;
constexpr float kPointerInner = 0.22f;
constexpr float kPointerOuter = 0.93f;
constexpr float kPointerWidth = 0.075f;
constexpr int kRidges = 36;

// Light falls from the top left; a surface facing direction `a` (radians, clockwise
// from straight up) gets this much of it, 0 .. 1.
float lightFacing(float a) {
    // The cosine peaks when `a` is -45 degrees, a face turned to the top left, giving 1, and falls
    // to 0 at +135 degrees; straight up (a = 0) gives 0.5 + 0.5 * cos 45° ≈ 0.85.
    return 0.5f + 0.5f * std::cos(a - juce::degreesToRadians(-45.0f));
}

juce::Point<float> polar(juce::Point<float> c, float radius, float a) {
    return {c.x + radius * std::sin(a), c.y - radius * std::cos(a)};
}

juce::Path circle(juce::Point<float> c, float radius) {
    juce::Path p;
    p.addEllipse(c.x - radius, c.y - radius, 2 * radius, 2 * radius);
    return p;
}

// Layers go bottom to top: the shadow, the body gradient, the knurl clipped to the body, then a
// rim stroke at r - 0.6 that is 1.2 wide, so it stays inside the body's edge.
void paintSkirt(juce::Image& frame, juce::Point<float> c, float r, float angle) {
    const auto body = circle(c, r);
    // The frame leaves 4 pixels around the body: the shadow must fade out within them.
    drawSoftShape(frame, body, {0.0f, 0.8f}, 2, juce::Colours::black.withAlpha(0.7f));
    juce::Graphics g(frame);
    g.setGradientFill(juce::ColourGradient::vertical(juce::Colour(0xFF2C2D30), c.y - r,
                                                     juce::Colour(0xFF0D0D0E), c.y + r));
    g.fillPath(body);
    // The knurl turns with the knob; each ridge is lit by how it faces the light.
    g.saveState();
    g.reduceClipRegion(body);
    // Each ridge is 42% of its share of the circumference; for knobL (r = 62), 2π·62/36 ≈ 10.8 px,
    // so the ridge is about 4.5 px wide.
    const float width = juce::MathConstants<float>::twoPi * r / float(kRidges) * 0.42f;
    for (int k = 0; k < kRidges; ++k) {
        const float a = angle + juce::MathConstants<float>::twoPi * float(k) / float(kRidges);
        // Squaring `lit` pushes the alpha from 0.15 (facing away) to 0.70 (facing the light), so
        // ridges in shadow fade faster.
        const float lit = lightFacing(a);
        g.setColour(juce::Colour(0xFF505257).withAlpha(0.15f + 0.55f * lit * lit));
        // Ridges run from 0.80 r to just past the edge, and the clip trims the overshoot so each
        // ridge meets the rim exactly.
        g.drawLine(juce::Line<float>(polar(c, r * kKnurlInner, a), polar(c, r * 1.02f, a)), width);
        // The groove sits half a ridge pitch on (π/36, 5 degrees), between two lit ridges, and is
        // half as wide.
        const float b = a + juce::MathConstants<float>::pi / float(kRidges);
        g.setColour(juce::Colours::black.withAlpha(0.45f));
        g.drawLine(juce::Line<float>(polar(c, r * kKnurlInner, b), polar(c, r * 1.02f, b)),
                   width * 0.5f);
    }
    // The clip is dropped before the rim is stroked.
    g.restoreState();
    g.setGradientFill(juce::ColourGradient::vertical(juce::Colours::white.withAlpha(0.22f), c.y - r,
                                                     juce::Colours::black.withAlpha(0.5f), c.y + r));
    g.strokePath(circle(c, r - 0.6f), juce::PathStrokeType(1.2f));
}

void paintCap(juce::Image& frame, juce::Point<float> c, float r) {
    // The cap stops at 0.72 r, short of the knurl's inner end at 0.80 r, leaving a plain band of
    // skirt. The cap takes no angle, so it looks the same in every frame.
    const float capR = r * kCapRadius;
    const auto cap = circle(c, capR);
    drawSoftShape(frame, cap, {0.0f, 1.5f}, 3, juce::Colours::black.withAlpha(0.75f));
    juce::Graphics g(frame);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xFF4A4C51), c.x - capR * 0.7f,
                                           c.y - capR * 0.7f, juce::Colour(0xFF131416),
                                           c.x + capR * 0.7f, c.y + capR * 0.7f, false));
    g.fillPath(cap);
    // Fine concentric rings of a spun metal top.
    for (float ring = capR - 1.5f; ring > 1.5f; ring -= 1.5f) {
        const bool light = (int(ring / 1.5f) % 2) == 0;
        g.setColour(light ? juce::Colours::white.withAlpha(0.025f) : juce::Colours::black.withAlpha(0.05f));
        g.strokePath(circle(c, ring), juce::PathStrokeType(0.75f));
    }
    // A soft highlight where the cap's dome faces the light.
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(0.17f),
                                           c.x - capR * 0.35f, c.y - capR * 0.45f,
                                           juce::Colours::white.withAlpha(0.0f),
                                           c.x - capR * 0.35f + capR * 0.85f, c.y - capR * 0.45f,
                                           true));
    g.fillPath(cap);
    g.setGradientFill(juce::ColourGradient::vertical(juce::Colours::white.withAlpha(0.30f), c.y - capR,
                                                     juce::Colours::white.withAlpha(0.0f), c.y + capR * 0.4f));
    g.strokePath(circle(c, capR - 0.5f), juce::PathStrokeType(1.0f));
}

void paintPointer(juce::Image& frame, juce::Point<float> c, float r, float angle) {
    juce::Graphics g(frame);
    // The 2.6 px floor only binds for r below about 34.7; the three knob kinds here (r 44 to 62)
    // get r * 0.075, e.g. 4.65 px at r = 62.
    const float width = std::max(2.6f, r * kPointerWidth);
    const juce::Line<float> line(polar(c, r * kPointerInner, angle), polar(c, r * kPointerOuter, angle));
    juce::Path rounded;
    // The segment is turned into a filled outline with round ends, so the same shape can be filled
    // twice: once as a shadow and once in cream.
    juce::PathStrokeType(width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath(rounded, [&] {
            juce::Path p;
            p.startNewSubPath(line.getStart());
            p.lineTo(line.getEnd());
            return p;
        }());
    g.setColour(juce::Colours::black.withAlpha(0.55f));
    // The shadow is drawn first, 1 px lower, so the cream covers all of it but a dark lower edge.
    g.fillPath(rounded, juce::AffineTransform::translation(0.0f, 1.0f));
    g.setColour(juce::Colour(kPointerColour));
    g.fillPath(rounded);
}

// Skirt, cap and pointer are painted in that order, so the pointer, running from 0.22 r to 0.93 r,
// lies over both the cap and the knurl.
juce::Image paintFrame(int size, int diameter, float angleDegrees) {
    auto frame = makeCanvas(size, size);
    const juce::Point<float> c(size * 0.5f, size * 0.5f);
    const float r = diameter * 0.5f;
    const float a = juce::degreesToRadians(angleDegrees);
    paintSkirt(frame, c, r, a);
    paintCap(frame, c, r);
    paintPointer(frame, c, r, a);
    return frame;
}

}  // namespace

juce::Image paintKnobStrip(int frameSize, int bodyDiameter) {
    // The strip is a single column of 61 squares, with frame n at y = n * frameSize; knobM (116)
    // gives 116 × 7076.
    auto strip = makeCanvas(frameSize, frameSize * kFrames);
    juce::Graphics g(strip);
    for (int n = 0; n < kFrames; ++n) {
        // Each frame is painted on a canvas of its own size, so nothing it draws can spill into a
        // neighbour's square.
        const auto frame = paintFrame(frameSize, bodyDiameter, kFirstAngle + kAngleStep * float(n));
        g.drawImageAt(frame, 0, n * frameSize);
    }
    return strip;
}

}  // namespace vk::painter
