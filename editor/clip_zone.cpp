// (placeholder) The editor's own paint, the clip zone, file drop and drag-out.
#include "editor/impl.h"

void VelkoraEditor::paint(juce::Graphics& g) { g.fillAll(juce::Colour(0xFF1A1B1E)); }
void VelkoraEditor::mouseMove(const juce::MouseEvent&) {}
void VelkoraEditor::mouseDown(const juce::MouseEvent&) {}
bool VelkoraEditor::isInterestedInFileDrag(const juce::StringArray&) { return false; }
void VelkoraEditor::fileDragEnter(const juce::StringArray&, int, int) {}
void VelkoraEditor::fileDragExit(const juce::StringArray&) {}
void VelkoraEditor::filesDropped(const juce::StringArray&, int, int) {}
void VelkoraEditor::Impl::loadClipFromFile(const juce::File&) {}
std::function<void()> VelkoraEditor::Impl::makeDragOut(int) { return {}; }
