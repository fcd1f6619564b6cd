// (placeholder)
#include "editor/ui/rocker.h"
namespace vk::ui {
Rocker::Rocker() = default;
Rocker::~Rocker() = default;
void Rocker::setCentre(int cx, int cy) { setBounds(cx - 21, cy - 31, 42, 62); }
void Rocker::mouseEnter(const juce::MouseEvent&) {}
void Rocker::mouseExit(const juce::MouseEvent&) {}
void Rocker::mouseDown(const juce::MouseEvent&) {}
void Rocker::paint(juce::Graphics&) {}
}  // namespace vk::ui
