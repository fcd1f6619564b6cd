// (placeholder)
#include "editor/ui/key.h"
namespace vk::ui {
Key::Key(const juce::String&, const juce::String& l) : label(l) {}
Key::~Key() = default;
void Key::mouseEnter(const juce::MouseEvent&) {}
void Key::mouseExit(const juce::MouseEvent&) {}
void Key::mouseDown(const juce::MouseEvent&) {}
void Key::mouseDrag(const juce::MouseEvent&) {}
void Key::mouseUp(const juce::MouseEvent&) {}
void Key::paint(juce::Graphics&) {}
}  // namespace vk::ui
