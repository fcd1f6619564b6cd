// A plain panel of the editor's fixed size; the controls arrive with the editor.
#include "editor/editor.h"

#include "plugin/processor.h"

VelkoraEditor::VelkoraEditor(VelkoraProcessor& p) : juce::AudioProcessorEditor(p), velkora(p) {
    setSize(kWidth, kHeight);
}

VelkoraEditor::~VelkoraEditor() = default;

void VelkoraEditor::paint(juce::Graphics& g) { g.fillAll(juce::Colours::black); }
