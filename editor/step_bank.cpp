// (placeholder) The step bank.
#include "editor/impl.h"

using StepBank = VelkoraEditor::Impl::StepBank;

StepBank::StepBank(VelkoraEditor::Impl* o) : owner(o) {}
StepBank::~StepBank() = default;
void StepBank::mouseMove(const juce::MouseEvent&) {}
void StepBank::mouseExit(const juce::MouseEvent&) {}
void StepBank::mouseDown(const juce::MouseEvent&) {}
void StepBank::mouseDrag(const juce::MouseEvent&) {}
void StepBank::mouseUp(const juce::MouseEvent&) {}
void StepBank::mouseDoubleClick(const juce::MouseEvent&) {}
void StepBank::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) {}
void StepBank::paint(juce::Graphics&) {}
int StepBank::stepAt(int) const { return -1; }
void StepBank::setStepFlag(int, int) {}
void StepBank::pageNext() {}
void StepBank::pagePrev() {}
void StepBank::lockPage() {}
void StepBank::clearPage() {}
void StepBank::unlockAll() {}

int VelkoraEditor::Impl::stepsPerPage() const { return 16; }
int VelkoraEditor::Impl::pageCount() const { return 1; }
int VelkoraEditor::Impl::currentPage() const { return 0; }
