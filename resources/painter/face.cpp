// The panel face: a brushed charcoal plate with six raised section plates, the recessed
// glass of the display, the recessed well of the clip zone and of the step bank, and
// four screws. The texts and marks come from the editor's label layer, so none here.
#include "canvas.h"
#include "painters.h"

#include <algorithm>
#include <cmath>

namespace vk::painter {

namespace {

constexpr int kScale = 2;  // image pixels per editor pixel
constexpr int kWidth = 1400 * kScale;
constexpr int kHeight = 900 * kScale;

struct Area {
    int x, y, w, h;  // editor pixels
};

// The section plates, in the editor's layout order.
constexpr Area kSections[] = {
    {30, 16, 316, 300},    // sequence
    {350, 16, 640, 300},   // character
    {994, 16, 176, 300},   // reference
    {1174, 16, 196, 300},  // output
    {30, 474, 316, 410},   // play
    {350, 474, 1020, 410}, // steps
};
constexpr Area kDisplay{40, 328, 1320, 134};
constexpr Area kClipZone{1008, 222, 148, 58};
constexpr Area kStepBank{422, 554, 930, 182};

// Step bank columns: 16 of 58 pixels, the first starting at x 423.
constexpr int kColumnLeft = 423;
constexpr int kColumnWidth = 58;
constexpr int kColumns = 16;

struct Screw {
    int cx, cy;      // editor pixels, in the margin outside the plates
    float slotAngle; // degrees; each screw sits at its own turn, as driven by hand
};
constexpr Screw kScrews[] = {{15, 24, 32.0f}, {1385, 24, -58.0f}, {15, 876, 77.0f},
                             {1385, 876, 11.0f}};

constexpr std::uint32_t kGrainSeed = 0x5EED0001u;
constexpr std::uint32_t kStreakSeed = 0x5EED0002u;
constexpr std::uint32_t kFibreSeed = 0x5EED0003u;

juce::Rectangle<float> toImage(const Area& a) {
    return {float(a.x * kScale), float(a.y * kScale), float(a.w * kScale), float(a.h * kScale)};
}

juce::Path roundedRect(juce::Rectangle<float> r, float corner) {
    juce::Path p;
    p.addRoundedRectangle(r, corner);
    return p;
}

// A rim around an opening or plate: light from the top left, so a raised edge is light
// there and dark at the bottom right, and a recessed one the other way round.
void strokeBevel(juce::Graphics& g, juce::Rectangle<float> r, float corner, float width,
                 juce::Colour topLeft, juce::Colour bottomRight) {
    g.setGradientFill(juce::ColourGradient(topLeft, r.getX(), r.getY(), bottomRight, r.getRight(),
                                           r.getBottom(), false));
    g.strokePath(roundedRect(r, corner), juce::PathStrokeType(width));
}

void paintBase(juce::Image& face) {
    juce::Graphics g(face);
    g.setGradientFill(juce::ColourGradient::vertical(juce::Colour(0xFF2A2B2E), 0.0f,
                                                     juce::Colour(0xFF1C1D1F), float(kHeight)));
    g.fillAll();
    // The plate's own edge catches the light along the top and left.
    const auto whole = face.getBounds().toFloat();
    strokeBevel(g, whole.reduced(1.5f), 6.0f, 3.0f, juce::Colours::white.withAlpha(0.12f),
                juce::Colours::black.withAlpha(0.6f));
}

void paintSection(juce::Image& face, const Area& area) {
    const auto r = toImage(area);
    const float corner = 14.0f;
    const auto plate = roundedRect(r, corner);
    drawSoftShape(face, plate, {3.0f, 6.0f}, 12, juce::Colours::black.withAlpha(0.55f));
    juce::Graphics g(face);
    g.setGradientFill(juce::ColourGradient::vertical(juce::Colour(0xFF36383C), r.getY(),
                                                     juce::Colour(0xFF2A2C2F), r.getBottom()));
    g.fillPath(plate);
    strokeBevel(g, r.reduced(1.0f), corner - 1.0f, 2.0f, juce::Colours::white.withAlpha(0.20f),
                juce::Colours::black.withAlpha(0.45f));
    // A faint second rim inside the first: the plate's edge is rounded, not cut.
    strokeBevel(g, r.reduced(3.0f), corner - 3.0f, 2.0f, juce::Colours::white.withAlpha(0.05f),
                juce::Colours::black.withAlpha(0.10f));
}

// A recess: the lip around it lit from below right, the floor shaded from the top.
void paintRecess(juce::Image& face, juce::Rectangle<float> r, float corner, juce::Colour top,
                 juce::Colour bottom, int shadowRadius, float shadowAlpha) {
    const auto opening = roundedRect(r, corner);
    {
        juce::Graphics g(face);
        strokeBevel(g, r.expanded(2.0f), corner + 2.0f, 3.0f, juce::Colours::black.withAlpha(0.55f),
                    juce::Colours::white.withAlpha(0.13f));
        g.setGradientFill(juce::ColourGradient::vertical(top, r.getY(), bottom, r.getBottom()));
        g.fillPath(opening);
    }
    drawInnerShadow(face, opening, {0.0f, float(shadowRadius) * 0.5f}, shadowRadius,
                    juce::Colours::black.withAlpha(shadowAlpha));
}

void paintDisplayGlass(juce::Image& face) {
    const auto r = toImage(kDisplay);
    paintRecess(face, r, 10.0f, juce::Colour(0xFF07080A), juce::Colour(0xFF0F1113), 14, 0.9f);
    juce::Graphics g(face);
    g.reduceClipRegion(roundedRect(r, 10.0f));
    // The glass reflects the room: a soft band along its top and a faint wash that fades
    // from the upper left corner.
    g.setGradientFill(juce::ColourGradient::vertical(juce::Colours::white.withAlpha(0.045f), r.getY(),
                                                     juce::Colours::white.withAlpha(0.0f),
                                                     r.getY() + r.getHeight() * 0.35f));
    g.fillRect(r);
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(0.035f), r.getX(), r.getY(),
                                           juce::Colours::white.withAlpha(0.0f),
                                           r.getX() + r.getWidth() * 0.3f, r.getBottom(), false));
    g.fillRect(r);
    g.setColour(juce::Colours::white.withAlpha(0.05f));
    g.fillRect(r.getX(), r.getBottom() - 3.0f, r.getWidth(), 1.5f);
}

void paintClipWell(juce::Image& face) {
    const auto r = toImage(kClipZone);
    paintRecess(face, r, 8.0f, juce::Colour(0xFF151618), juce::Colour(0xFF1B1C1F), 8, 0.8f);
    juce::Graphics g(face);
    juce::Path dashed;
    const float dashes[] = {10.0f, 7.0f};
    juce::PathStrokeType(2.0f).createDashedStroke(dashed, roundedRect(r.reduced(8.0f), 5.0f),
                                                  dashes, 2);
    g.setColour(juce::Colour(0xFFF3F0E8).withAlpha(0.32f));
    g.fillPath(dashed);
}

void paintStepBank(juce::Image& face) {
    const auto r = toImage(kStepBank);
    paintRecess(face, r, 10.0f, juce::Colour(0xFF1A1B1D), juce::Colour(0xFF222326), 10, 0.7f);
    juce::Graphics g(face);
    // Grooves between the columns, each a dark cut with a lit edge on its right.
    const float top = r.getY() + 16.0f;
    const float bottom = r.getBottom() - 16.0f;
    for (int i = 1; i < kColumns; ++i) {
        const float x = float((kColumnLeft + kColumnWidth * i) * kScale);
        g.setColour(juce::Colours::black.withAlpha(0.45f));
        g.fillRect(x - 1.0f, top, 2.0f, bottom - top);
        g.setColour(juce::Colours::white.withAlpha(0.05f));
        g.fillRect(x + 1.0f, top, 1.5f, bottom - top);
    }
}

void paintScrew(juce::Image& face, const Screw& screw) {
    const juce::Point<float> c(float(screw.cx * kScale), float(screw.cy * kScale));
    const float radius = 11.0f;
    juce::Path head;
    head.addEllipse(c.x - radius, c.y - radius, 2 * radius, 2 * radius);
    drawSoftShape(face, head, {1.5f, 2.5f}, 3, juce::Colours::black.withAlpha(0.7f));
    juce::Graphics g(face);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xFF9A9BA0), c.x - radius * 0.5f,
                                           c.y - radius * 0.6f, juce::Colour(0xFF3A3B3F),
                                           c.x + radius, c.y + radius, true));
    g.fillPath(head);
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    g.strokePath(head, juce::PathStrokeType(1.0f));
    const float a = juce::degreesToRadians(screw.slotAngle);
    const juce::Point<float> along(std::cos(a) * radius * 0.8f, std::sin(a) * radius * 0.8f);
    const juce::Point<float> across(-along.y / radius * 1.2f, along.x / radius * 1.2f);
    g.setColour(juce::Colour(0xFF141416));
    g.drawLine(juce::Line<float>(c - along, c + along), 3.2f);
    g.setColour(juce::Colours::white.withAlpha(0.25f));
    g.drawLine(juce::Line<float>(c - along + across, c + along + across), 1.0f);
}

// Brushing: long horizontal streaks from row noise, finer fibres and grain, and a gentle
// falloff of light towards the corners. The display glass is left smooth.
void brush(juce::Image& face) {
    const auto glass = toImage(kDisplay).expanded(1.0f).toNearestInt();
    juce::Image::BitmapData data(face, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < kHeight; ++y) {
        const float dy = (float(y) - kHeight * 0.5f) / (kHeight * 0.5f);
        for (int x = 0; x < kWidth; ++x) {
            if (glass.contains(x, y)) continue;
            const float dx = (float(x) - kWidth * 0.5f) / (kWidth * 0.5f);
            const float streak = 2.4f * rowNoise(float(x), y, 160.0f, kStreakSeed);
            const float fibre = 1.4f * rowNoise(float(x), y, 23.0f, kFibreSeed);
            const float grain = 0.9f * latticeNoise(x, y, kGrainSeed);
            const float light = 1.0f - 0.07f * (dx * dx + dy * dy);
            auto* p = reinterpret_cast<juce::PixelARGB*>(data.getPixelPointer(x, y));
            auto shade = [&](juce::uint8 v) {
                const float out = float(v) * light + streak + fibre + grain;
                return juce::uint8(std::clamp(int(std::lround(out)), 0, 255));
            };
            p->setARGB(255, shade(p->getRed()), shade(p->getGreen()), shade(p->getBlue()));
        }
    }
}

}  // namespace

juce::Image paintFace() {
    auto face = makeCanvas(kWidth, kHeight);
    paintBase(face);
    for (const auto& section : kSections) paintSection(face, section);
    paintDisplayGlass(face);
    paintClipWell(face);
    paintStepBank(face);
    for (const auto& screw : kScrews) paintScrew(face, screw);
    brush(face);
    return face;
}

}  // namespace vk::painter
