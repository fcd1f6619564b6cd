// (placeholder) The display.
#include "editor/impl.h"

using Display = VelkoraEditor::Impl::Display;

Display::Display(VelkoraEditor::Impl* o) : owner(o) {}
Display::~Display() = default;
void Display::mouseMove(const juce::MouseEvent&) {}
void Display::mouseExit(const juce::MouseEvent&) {}
void Display::mouseDown(const juce::MouseEvent&) {}
void Display::mouseDrag(const juce::MouseEvent&) {}
void Display::paint(juce::Graphics&) {}
void Display::jumpToRollPosition(float, float) {}
void Display::paintHeader(juce::Graphics&) {}
void Display::paintRoll(juce::Graphics&) {}
void Display::paintHelp(juce::Graphics&) {}
