// Drawing tools shared by the panel painters.
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vk::painter {

namespace {

// One box pass along rows (step 1) or columns (step width); edges repeat the last pixel
// so a shape touching the border does not fade out there.
void boxPass(std::vector<float>& values, std::vector<float>& line, int width, int height,
             int radius, bool alongRows) {
    const int lines = alongRows ? height : width;
    const int length = alongRows ? width : height;
    const int step = alongRows ? 1 : width;
    const float scale = 1.0f / float(2 * radius + 1);
    line.resize(size_t(length));
    for (int l = 0; l < lines; ++l) {
        const int base = alongRows ? l * width : l;
        for (int i = 0; i < length; ++i) line[size_t(i)] = values[size_t(base + i * step)];
        auto at = [&](int i) { return line[size_t(std::clamp(i, 0, length - 1))]; };
        float sum = 0.0f;
        for (int i = -radius; i <= radius; ++i) sum += at(i);
        for (int i = 0; i < length; ++i) {
            values[size_t(base + i * step)] = sum * scale;
            sum += at(i + radius + 1) - at(i - radius);
        }
    }
}

}  // namespace

juce::Image makeCanvas(int width, int height) {
    return juce::Image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

void blurMask(juce::Image& mask, int radius) {
    if (radius <= 0) return;
    const int w = mask.getWidth();
    const int h = mask.getHeight();
    juce::Image::BitmapData data(mask, juce::Image::BitmapData::readWrite);
    std::vector<float> values(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            values[size_t(y * w + x)] = float(*data.getPixelPointer(x, y));
    // Three passes of a third of the radius each: the sum of boxes approaches a Gaussian.
    const int r = std::max(1, (radius + 1) / 2);
    std::vector<float> line;
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(values, line, w, h, r, true);
        boxPass(values, line, w, h, r, false);
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *data.getPixelPointer(x, y) =
                juce::uint8(std::clamp(int(std::lround(values[size_t(y * w + x)])), 0, 255));
}

namespace {

// The part of the target a blurred shape can reach: its bounds grown by the blur's reach.
juce::Rectangle<int> reachOf(const juce::Image& target, juce::Rectangle<float> bounds, int radius) {
    return bounds.expanded(float(2 * radius + 2)).getSmallestIntegerContainer()
        .getIntersection(target.getBounds());
}

}  // namespace

void drawSoftShape(juce::Image& target, const juce::Path& shape, juce::Point<float> offset,
                   int radius, juce::Colour colour) {
    const auto area = reachOf(target, shape.getBounds().translated(offset.x, offset.y), radius);
    if (area.isEmpty()) return;
    juce::Image mask(juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true,
                     juce::SoftwareImageType());
    {
        juce::Graphics g(mask);
        g.setColour(juce::Colours::white);
        g.fillPath(shape, juce::AffineTransform::translation(offset - area.getPosition().toFloat()));
    }
    blurMask(mask, radius);
    juce::Graphics g(target);
    g.setColour(colour);
    g.drawImageAt(mask, area.getX(), area.getY(), true);
}

void drawInnerShadow(juce::Image& target, const juce::Path& shape, juce::Point<float> offset,
                     int radius, juce::Colour colour) {
    const auto area = reachOf(target, shape.getBounds(), radius);
    if (area.isEmpty()) return;
    juce::Image mask(juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true,
                     juce::SoftwareImageType());
    {
        // Everything but the shape, within the area: the mask's edge repeats outward in
        // the blur, so the surroundings count as solid.
        juce::Path outside;
        outside.addRectangle(mask.getBounds().toFloat());
        outside.addPath(shape, juce::AffineTransform::translation(offset - area.getPosition().toFloat()));
        outside.setUsingNonZeroWinding(false);
        juce::Graphics g(mask);
        g.setColour(juce::Colours::white);
        g.fillPath(outside);
    }
    blurMask(mask, radius);
    juce::Graphics g(target);
    g.reduceClipRegion(shape);
    g.setColour(colour);
    g.drawImageAt(mask, area.getX(), area.getY(), true);
}

std::uint32_t hashPoint(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    // Two rounds of a well-mixed integer hash (xorshift-multiply) over the packed point.
    std::uint32_t h = seed ^ (std::uint32_t(x) * 0x9E3779B1u) ^ (std::uint32_t(y) * 0x85EBCA77u);
    for (int round = 0; round < 2; ++round) {
        h ^= h >> 16;
        h *= 0x7FEB352Du;
        h ^= h >> 15;
        h *= 0x846CA68Bu;
        h ^= h >> 16;
    }
    return h;
}

float latticeNoise(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    return float(hashPoint(x, y, seed) & 0xFFFFu) / 32767.5f - 1.0f;
}

float rowNoise(float x, std::int32_t row, float scale, std::uint32_t seed) {
    const float u = x / scale;
    const float cell = std::floor(u);
    const float t = u - cell;
    const float smooth = t * t * (3.0f - 2.0f * t);
    const auto i = std::int32_t(cell);
    const float a = latticeNoise(i, row, seed);
    const float b = latticeNoise(i + 1, row, seed);
    return a + (b - a) * smooth;
}

}  // namespace vk::painter
