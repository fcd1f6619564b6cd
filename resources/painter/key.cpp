// Key caps: a cap with side walls and a satin top, sitting in a dark slot cut into the
// panel. Pressed, the cap sinks a little, its shadow shrinks and its top darkens. Lit
// caps (cream, amber) spill a faint glow into the slot.
#include "canvas.h"
#include "painters.h"

namespace vk::painter {

namespace {

constexpr float kInset = 16.0f;       // the face rectangle's distance from the image edge
constexpr float kPressDepth = 3.0f;   // how far a pressed cap moves down
constexpr float kSlotMargin = 5.0f;   // the slot around the cap
constexpr float kWall = 2.0f;         // visible side wall of the cap

struct Finish {
    juce::uint32 top, bottom;  // the cap's top surface, upper and lower edge
    juce::uint32 wall;         // its side walls
    float highlight;           // strength of the light along the top edge
    float glow;                // lit caps: strength of the glow around them
    juce::uint32 glowColour;
    float pressDarken;         // a pressed cap is shaded by its slot; pale caps show it more
};

// In KeyFinish order: black, cream, grey, amber. The label inks (cream on black,
// near-black on cream) keep a strong contrast on these tops.
constexpr Finish kFinishes[] = {
    {0xFF36373A, 0xFF1C1C1E, 0xFF0C0C0D, 0.20f, 0.0f, 0, 0.20f},
    {0xFFF2ECDD, 0xFFDCD2BA, 0xFF9F947A, 0.70f, 0.16f, 0xFFF6EBCF, 0.07f},
    {0xFF6E7074, 0xFF4E5054, 0xFF26272A, 0.30f, 0.0f, 0, 0.12f},
    {0xFFFFC15C, 0xFFE28E22, 0xFF8E5210, 0.60f, 0.40f, 0xFFFF9A2A, 0.09f},
};

juce::Colour shade(juce::uint32 argb, const Finish& finish, bool down) {
    return down ? juce::Colour(argb).darker(finish.pressDarken) : juce::Colour(argb);
}

float cornerFor(juce::Rectangle<float> r) {
    return juce::jmin(7.0f, r.getHeight() * 0.2f, r.getWidth() * 0.2f);
}

juce::Path rounded(juce::Rectangle<float> r, float corner) {
    juce::Path p;
    p.addRoundedRectangle(r, corner);
    return p;
}

}  // namespace

juce::Image paintKey(int width, int height, KeyFinish finishKind, bool down) {
    const auto& finish = kFinishes[int(finishKind)];
    auto key = makeCanvas(width, height);
    const auto face = juce::Rectangle<float>(float(width), float(height)).reduced(kInset);
    const float corner = cornerFor(face);

    // The slot: a dark opening slightly larger than the cap, softened at its edge.
    const auto slot = face.expanded(kSlotMargin);
    drawSoftShape(key, rounded(slot, corner + kSlotMargin), {}, 2, juce::Colours::black.withAlpha(0.55f));
    {
        juce::Graphics g(key);
        g.setGradientFill(juce::ColourGradient::vertical(juce::Colours::black.withAlpha(0.0f), slot.getY(),
                                                         juce::Colours::white.withAlpha(0.10f), slot.getBottom() + 1.0f));
        g.strokePath(rounded(slot.expanded(0.5f), corner + kSlotMargin), juce::PathStrokeType(1.0f));
    }
    if (finish.glow > 0.0f)
        drawSoftShape(key, rounded(face, corner), {}, 7, juce::Colour(finish.glowColour).withAlpha(finish.glow));

    const auto cap = face.translated(0.0f, down ? kPressDepth : 0.0f);
    const auto capPath = rounded(cap, corner);
    drawSoftShape(key, capPath, {0.0f, down ? 1.0f : 4.0f}, down ? 2 : 5,
                  juce::Colours::black.withAlpha(down ? 0.6f : 0.8f));

    juce::Graphics g(key);
    g.setColour(shade(finish.wall, finish, down));
    g.fillPath(capPath);
    // The top surface sits inside the walls, deeper towards the bottom, as seen from above.
    const auto top = cap.withTrimmedLeft(kWall).withTrimmedRight(kWall)
                         .withTrimmedTop(kWall * 0.5f).withTrimmedBottom(kWall * 1.75f);
    const auto topPath = rounded(top, juce::jmax(1.0f, corner - kWall));
    g.setGradientFill(juce::ColourGradient::vertical(shade(finish.top, finish, down), top.getY(),
                                                     shade(finish.bottom, finish, down), top.getBottom()));
    g.fillPath(topPath);
    // Satin: a broad soft sheen over the upper half, and the lit top edge.
    g.saveState();
    g.reduceClipRegion(topPath);
    g.setGradientFill(juce::ColourGradient::vertical(juce::Colours::white.withAlpha(down ? 0.04f : 0.08f), top.getY(),
                                                     juce::Colours::white.withAlpha(0.0f), top.getCentreY()));
    g.fillRect(top);
    g.setColour(juce::Colours::white.withAlpha(finish.highlight * (down ? 0.5f : 1.0f)));
    g.fillRect(top.getX() + corner * 0.5f, top.getY() + 0.5f, top.getWidth() - corner, 1.5f);
    g.restoreState();
    g.setColour(juce::Colours::black.withAlpha(0.45f));
    g.strokePath(capPath, juce::PathStrokeType(1.0f));
    return key;
}

}  // namespace vk::painter
