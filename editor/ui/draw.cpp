// Drawing helpers shared by the panel's controls, the step bank and the panel texts.
#include "editor/ui/draw.h"

#include <cmath>

namespace vk::ui {

namespace {

int filmstripFrame(float angleDegrees) {
    // A NaN angle shows the first frame rather than an undefined one.
    const float angle = std::isnan(angleDegrees)
                            ? kFilmstripFirstAngle
                            : juce::jlimit(kFilmstripFirstAngle, kFilmstripLastAngle, angleDegrees);
    const long frame = std::lround((angle - kFilmstripFirstAngle) / kFilmstripDegreesPerFrame);
    return juce::jlimit(0, kFilmstripFrames - 1, static_cast<int>(frame));
}

}  // namespace

void drawFilmstrip(juce::Graphics& g, const juce::Image& strip, juce::Rectangle<float> dest,
                   float angleDegrees, float opacity) {
    if (!strip.isValid())
        return;

    const int edge = strip.getWidth();
    const juce::Rectangle<int> frameArea(0, filmstripFrame(angleDegrees) * edge, edge, edge);
    // A strip too short for the frame would give a clipped, stretched square: draw nothing.
    if (!strip.getBounds().contains(frameArea))
        return;

    const auto target = dest.toNearestInt();
    if (target.isEmpty() || !g.getClipBounds().intersects(target))
        return;

    // A view into the strip's pixels: no copy per paint.
    const juce::Image frame = strip.getClippedImage(frameArea);
    const auto transform =
        juce::AffineTransform::scale(static_cast<float>(target.getWidth()) / static_cast<float>(edge),
                                     static_cast<float>(target.getHeight()) / static_cast<float>(edge))
            .translated(static_cast<float>(target.getX()), static_cast<float>(target.getY()));

    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    g.setOpacity(opacity);
    g.drawImageTransformed(frame, transform);
    g.setOpacity(1.0f);
}

void drawImageCentred(juce::Graphics& g, const juce::Image& image, juce::Point<float> centre,
                      float opacity) {
    // `!(opacity > 0)` also turns a NaN opacity away.
    if (!image.isValid() || !(opacity > 0.0f))
        return;

    const float w = static_cast<float>(image.getWidth());
    const float h = static_cast<float>(image.getHeight());
    g.setOpacity(opacity);
    g.drawImage(image, {centre.x - w / 4.0f, centre.y - h / 4.0f, w / 2.0f, h / 2.0f});
    g.setOpacity(1.0f);
}

void drawSpacedText(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                    juce::Justification justification, float extraKerning) {
    const juce::Font font = g.getCurrentFont();
    g.setFont(font.withExtraKerningFactor(extraKerning));
    g.drawText(text, area, justification, false);
    g.setFont(font);
}

}  // namespace vk::ui
