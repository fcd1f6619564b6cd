// Every static text and scale mark of the panel, rasterised once at twice the panel's
// resolution, so painting the editor is two image draws.
#include <cmath>

#include "editor/impl.h"
#include "editor/layout.h"
#include "editor/ui/draw.h"
#include "editor/ui/fonts.h"

namespace {

namespace layout = vk::layout;
using vk::ui::drawSpacedText;

// Factor that turns the tables' degree angles into the radians that std::sin and std::cos take.
constexpr float kDegreesToRadians = 0.017453292f;

// Zero degrees points straight up and positive angles turn clockwise, because screen y grows
// downward: sin gives the x offset and cos is subtracted from y. For example, 90 degrees at radius
// 10 gives (cx + 10, cy).
juce::Point<float> polar(const layout::KnobRow& row, float radius, float degrees) {
    const float a = degrees * kDegreesToRadians;
    return {static_cast<float>(row.cx) + radius * std::sin(a), static_cast<float>(row.cy) - radius * std::cos(a)};
}

// The caller pads labels to at least two entries, so labels[0] (above the centre) and labels[1]
// (below it) are always valid.
void drawRocker(juce::Graphics& g, const layout::KnobRow& row, const juce::StringArray& labels) {
    const float cx = static_cast<float>(row.cx);
    const float cy = static_cast<float>(row.cy);
    g.setFont(vk::ui::mediumFont(8.8f));
    drawSpacedText(g, labels[0], {cx - 30.0f, cy - 39.0f, 60.0f, 11.0f}, juce::Justification::centred, 0.08f);
    drawSpacedText(g, labels[1], {cx - 30.0f, cy + 28.0f, 60.0f, 11.0f}, juce::Justification::centred, 0.08f);
    g.setFont(vk::ui::boldFont(10.2f));
    drawSpacedText(g, row.caption, {cx - 50.0f, cy + 46.0f, 100.0f, 13.0f}, juce::Justification::centred, 0.14f);
}

// With detent labels, each label gets a dot and a text placed along the knob's sweep. With no
// labels, the knob gets a 0..10 tick scale instead. Both cases then draw the caption below the
// knob.
void drawKnobMarks(juce::Graphics& g, const layout::KnobRow& row, const juce::StringArray& labels) {
    const int n = labels.size();
    const float r = static_cast<float>(layout::knobSize(row.kind)) * 0.5f;
    if (n > 0) {
        // Rows with many detents use a smaller font: KEY's 12 labels use 8.2, and BARS' 5 labels
        // use 8.8.
        g.setFont(vk::ui::mediumFont(n <= 9 ? 8.8f : 8.2f));
        const float sweep = static_cast<float>(row.sweepDegrees);
        for (int i = 0; i < n; ++i) {
            // Spreads the detents evenly from -sweep/2 to +sweep/2. With n 5 and sweep 200, the
            // angles are -100, -50, 0, 50 and 100. A single label sits at the start of the sweep.
            // detentLabelPlace uses the same formula, so each dot and its label share an angle.
            const float a = (n > 1 ? static_cast<float>(i) * sweep / static_cast<float>(n - 1) : 0.0f) - sweep * 0.5f;
            const auto dot = polar(row, r + 5.0f, a);
            g.fillEllipse(dot.x - 1.2f, dot.y - 1.2f, 2.4f, 2.4f);
            const auto place = layout::detentLabelPlace(row, i, n);
            drawSpacedText(g, labels[i], place.area, place.justification, 0.04f);
        }
    } else {
        // Eleven ticks, 30 degrees apart from -150 to +150. Ticks 0, 5 and 10 (at -150, 0 and
        // +150) are major, so they are longer and thicker.
        for (int i = 0; i <= 10; ++i) {
            const float a = static_cast<float>(30 * i - 150);
            const bool major = i % 5 == 0;
            const auto from = polar(row, r + 4.5f, a);
            const auto to = polar(row, major ? r + 9.5f : r + 7.5f, a);
            g.drawLine(from.x, from.y, to.x, to.y, major ? 1.5f : 1.1f);
        }
        g.setFont(vk::ui::mediumFont(8.2f));
        // Numbers go only at the three major ticks, at r + 16.5, which lies beyond the major
        // ticks' outer end at r + 9.5.
        for (int i : {0, 5, 10}) {
            const auto at = polar(row, r + 16.5f, static_cast<float>(30 * i - 150));
            g.drawText(juce::String(i), juce::Rectangle<float>(at.x - 10.0f, at.y - 6.0f, 20.0f, 12.0f),
                       juce::Justification::centred, false);
        }
    }
    g.setFont(vk::ui::boldFont(10.2f));
    // The gap depends on whether the knob has labels and on how wide its sweep is, so the caption
    // clears whatever was drawn below the knob.
    const float gap = static_cast<float>(layout::captionGap(row, n));
    drawSpacedText(g, row.caption,
                   {static_cast<float>(row.cx) - 60.0f, static_cast<float>(row.cy) + r + gap, 120.0f, 13.0f},
                   juce::Justification::centred, 0.14f);
}

}  // namespace

void VelkoraEditor::Impl::renderLabelLayer() {
    // 2800 x 1800 is the 1400 x 900 panel doubled, and the true argument starts it fully
    // transparent. The scale transform below lets every coordinate in this method stay in panel
    // units. Each call replaces the previous layer.
    labelLayer = juce::Image(juce::Image::ARGB, 2800, 1800, true, juce::NativeImageType());
    juce::Graphics g(labelLayer);
    g.addTransform(juce::AffineTransform::scale(2.0f));
    g.setColour(juce::Colour(layout::palette.creamInk));

    g.setFont(vk::ui::boldFont(13.0f));
    // Each section's title is centred across the section's width, 10 below its top edge.
    for (const auto& s : layout::sectionTable)
        drawSpacedText(g, s.title,
                       juce::Rectangle<int>(s.x, s.y + 10, s.w, 18).toFloat(), juce::Justification::centred, 0.24f);

    for (const auto& row : layout::knobTable) {
        juce::StringArray labels;
        // An empty valueLabels string leaves labels empty, which makes drawKnobMarks draw the
        // numeric scale. Otherwise the string is split on '|', so "ON|MUTE" gives two labels.
        if (*row.valueLabels != 0) labels.addTokens(row.valueLabels, "|", "");
        if (row.kind == layout::kRocker) {
            while (labels.size() < 2) labels.add({});
            drawRocker(g, row, labels);
        } else {
            drawKnobMarks(g, row, labels);
        }
    }

    struct Caption {
        const char* text;
        juce::Rectangle<float> area;
        juce::Justification justification;
        float kerning;
    };
    // Captions that belong to no knob or key row, placed by hand in panel coordinates.
    const Caption captions[] = {
        {"KNOBS", {366, 516, 66, 13}, juce::Justification::centredLeft, 0.14f},
        {"KEYS", {366, 789, 66, 13}, juce::Justification::centredLeft, 0.14f},
        {"DRAG MIDI OUT", {1190, 186, 164, 13}, juce::Justification::centred, 0.14f},
        {"ALL PARTS", {30, 752, 316, 13}, juce::Justification::centred, 0.2f},
    };
    g.setFont(vk::ui::boldFont(9.6f));
    for (const auto& c : captions) drawSpacedText(g, c.text, c.area, c.justification, c.kerning);

    // The first two rules run left and right of the centred ALL PARTS caption inside x 30..346.
    // The third rule spans the steps section.
    g.fillRect(52.0f, 758.0f, 96.0f, 1.2f);
    g.fillRect(228.0f, 758.0f, 96.0f, 1.2f);
    g.fillRect(366.0f, 760.0f, 988.0f, 1.2f);

    // The wordmark and its subtitle are both right-aligned to x 1360.
    g.setFont(vk::ui::boldFont(25.0f));
    drawSpacedText(g, "VELKORA", {1190, 838, 170, 26}, juce::Justification::centredRight, 0.22f);
    g.setFont(vk::ui::mediumFont(8.6f));
    drawSpacedText(g, "SEQUENCE COMPOSER", {1190, 864, 170, 10}, juce::Justification::centredRight, 0.3f);
}
