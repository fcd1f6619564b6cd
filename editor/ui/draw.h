// Drawing helpers shared by the panel's controls, the step bank and the panel texts.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vk::ui {

// Ink of labels on dark faces and of labels on lit (cream) key faces.
inline constexpr juce::uint32 kCreamInk = 0xFFF3F0E8;
inline constexpr juce::uint32 kLitKeyText = 0xFF151515;

// Frames of a knob filmstrip: a column of square frames, one per 5 degrees from -150 to +150.
inline constexpr int kFilmstripFrames = 61;
inline constexpr float kFilmstripFirstAngle = -150.0f;
inline constexpr float kFilmstripLastAngle = 150.0f;
inline constexpr float kFilmstripDegreesPerFrame = 5.0f;

// The frame of `strip` nearest to `angleDegrees` (clamped to the end frames), scaled to fill
// `dest` at `opacity`. Nothing for a null strip or a destination outside the clip region.
// Leaves the context's opacity at 1.
void drawFilmstrip(juce::Graphics& g, const juce::Image& strip, juce::Rectangle<float> dest,
                   float angleDegrees, float opacity);

// `image` at half its pixel size centred on `centre`: the panel's images are drawn at twice
// the panel's resolution. Nothing for a null image or an opacity of 0 or less. Leaves the
// context's opacity at 1.
void drawImageCentred(juce::Graphics& g, const juce::Image& image, juce::Point<float> centre,
                      float opacity);

// `area` of `image` stretched over `dest` at `opacity`. The panel's images are made at twice
// the size they are shown at; resampling them with high quality on every paint costs far more
// than the rest of the paint, so each image is resampled once per size it is shown at, and the
// copy is blitted from then on. Nothing for a null image or an opacity of 0 or less.
void drawImageResampled(juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area,
                        juce::Rectangle<float> dest, float opacity = 1.0f);
inline void drawImageResampled(juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> dest,
                               float opacity = 1.0f) {
    drawImageResampled(g, image, image.getBounds(), dest, opacity);
}
// Forgets every resampled copy (they are made again when next drawn).
void clearResampledImages();

// `text` in the context's current font with `extraKerning` added, without an ellipsis; the
// context keeps its font. The colour is the caller's.
void drawSpacedText(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                    juce::Justification justification, float extraKerning);

}  // namespace vk::ui
