// Drawing helpers shared by the panel's controls, the step bank and the panel texts.
#include "editor/ui/draw.h"

#include <cmath>
#include <vector>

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

// Resampled copies of image areas at the pixel sizes they are shown at. Each entry holds its
// source image, so the source's pixels cannot be freed and their address reused while the
// copy is kept. Message thread only, like all painting.
struct Resampled {
    juce::Image source;
    juce::Rectangle<int> area;
    int width = 0;
    int height = 0;
    juce::Image copy;
};

constexpr size_t kMaxResampled = 1024;

std::vector<Resampled>& resampledImages() {
    static std::vector<Resampled> cache;
    return cache;
}

const juce::Image& resampled(const juce::Image& source, juce::Rectangle<int> area, int width, int height) {
    auto& cache = resampledImages();
    const auto* pixels = source.getPixelData();
    for (const auto& r : cache)
        if (r.source.getPixelData() == pixels && r.area == area && r.width == width && r.height == height)
            return r.copy;
    if (cache.size() >= kMaxResampled) cache.clear();
    juce::Image copy(juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g(copy);
        g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
        g.drawImage(source, 0, 0, width, height, area.getX(), area.getY(), area.getWidth(), area.getHeight());
    }
    cache.push_back({source, area, width, height, copy});
    return cache.back().copy;
}

}  // namespace

void clearResampledImages() { resampledImages().clear(); }

void drawImageResampled(juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area,
                        juce::Rectangle<float> dest, float opacity) {
    if (!image.isValid() || !(opacity > 0.0f) || area.isEmpty() || dest.isEmpty()) return;
    if (!g.clipRegionIntersects(dest.getSmallestIntegerContainer())) return;
    // The size the destination covers in physical pixels: 1x, 2x or whatever the display's.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int width = juce::jlimit(1, 8192, juce::roundToInt(dest.getWidth() * scale));
    const int height = juce::jlimit(1, 8192, juce::roundToInt(dest.getHeight() * scale));
    const juce::Image& copy = resampled(image, area, width, height);
    g.setOpacity(opacity);
    g.drawImage(copy, dest.getX(), dest.getY(), dest.getWidth(), dest.getHeight(), 0, 0, width, height);
    g.setOpacity(1.0f);
}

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

    // The frame is resampled once per size; later paints blit the copy.
    drawImageResampled(g, strip, frameArea, target.toFloat(), opacity);
}

void drawImageCentred(juce::Graphics& g, const juce::Image& image, juce::Point<float> centre,
                      float opacity) {
    // `!(opacity > 0)` also turns a NaN opacity away.
    if (!image.isValid() || !(opacity > 0.0f))
        return;

    const float w = static_cast<float>(image.getWidth());
    const float h = static_cast<float>(image.getHeight());
    drawImageResampled(g, image, {centre.x - w / 4.0f, centre.y - h / 4.0f, w / 2.0f, h / 2.0f}, opacity);
}

void drawSpacedText(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                    juce::Justification justification, float extraKerning) {
    const juce::Font font = g.getCurrentFont();
    g.setFont(font.withExtraKerningFactor(extraKerning));
    g.drawText(text, area, justification, false);
    g.setFont(font);
}

}  // namespace vk::ui
