// (placeholder)
#include "editor/ui/knob.h"
namespace vk::ui {
Knob::Knob(int, int s) : sweep(s) {}
Knob::~Knob() = default;
void Knob::setCentre(int cx, int cy) { const int s = size + 4; setBounds(cx - s / 2, cy - s / 2, s, s); }
void Knob::applyValue(float v) { if (setValue) setValue(juce::jlimit(0.0f, 1.0f, v)); repaint(); if (onHover) onHover(); }
int Knob::currentIndex() const { return 0; }
void Knob::refreshIfChanged() {}
void Knob::mouseEnter(const juce::MouseEvent&) {}
void Knob::mouseExit(const juce::MouseEvent&) {}
void Knob::mouseDown(const juce::MouseEvent&) {}
void Knob::mouseDrag(const juce::MouseEvent&) {}
void Knob::mouseUp(const juce::MouseEvent&) {}
void Knob::mouseDoubleClick(const juce::MouseEvent&) {}
void Knob::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) {}
void Knob::paint(juce::Graphics&) {}
}  // namespace vk::ui
