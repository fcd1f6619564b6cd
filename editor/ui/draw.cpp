// (placeholder)
#include "editor/ui/draw.h"
namespace vk::ui {
void drawFilmstrip(juce::Graphics&, const juce::Image&, juce::Rectangle<float>, float, float) {}
void drawImageCentred(juce::Graphics&, const juce::Image&, juce::Point<float>, float) {}
void drawSpacedText(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                    juce::Justification j, float) { g.drawText(text, area, j, false); }
}  // namespace vk::ui
