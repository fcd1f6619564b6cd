// Drawing tools shared by the panel painters: blank canvases, soft shadows and glows
// made by blurring a mask, and a seeded noise for surface texture. Everything is
// integer or plain float arithmetic on the software renderer, so the same program
// writes the same pixels on every run.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace vk::painter {

// A cleared ARGB image on the software renderer (never a platform-backed image, whose
// pixels could differ from machine to machine).
juce::Image makeCanvas(int width, int height);

// Blurs a single-channel mask in place: three box passes each way, close to a Gaussian
// of the given radius.
void blurMask(juce::Image& mask, int radius);

// Paints `colour` through a blurred copy of `shape` moved by `offset`: a drop shadow
// under a raised part, or a glow around a lit one.
void drawSoftShape(juce::Image& target, const juce::Path& shape, juce::Point<float> offset,
                   int radius, juce::Colour colour);

// Paints `colour` inside `shape` where its edge would shade a recess: the blurred
// outside of the shape, moved by `offset`, clipped to the shape.
void drawInnerShadow(juce::Image& target, const juce::Path& shape, juce::Point<float> offset,
                     int radius, juce::Colour colour);

// A 32-bit hash of a lattice point and a seed; the texture's only source of variation.
std::uint32_t hashPoint(std::int32_t x, std::int32_t y, std::uint32_t seed);

// Value in -1 .. 1 for a lattice point.
float latticeNoise(std::int32_t x, std::int32_t y, std::uint32_t seed);

// Smooth 1-D value noise along x on row `row`, period `scale` pixels, in -1 .. 1.
float rowNoise(float x, std::int32_t row, float scale, std::uint32_t seed);

}  // namespace vk::painter
