// Drawing helpers shared by the controls, the step bank and the panel texts.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vk::ui {

constexpr juce::uint32 kCreamInk = 0xFFF3F0E8;
constexpr juce::uint32 kLitKeyText = 0xFF151515;

void drawFilmstrip(juce::Graphics& g, const juce::Image& strip, juce::Rectangle<float> dest, float angleDegrees,
                   float opacity);
void drawImageCentred(juce::Graphics& g, const juce::Image& image, juce::Point<float> centre, float opacity);
void drawSpacedText(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                    juce::Justification justification, float extraKerning);

}  // namespace vk::ui
