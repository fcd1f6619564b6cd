// The plug-in's editor panel: a fixed 1400 x 900 picture of knobs, keys, the display
// and the step bank, polled every 33 ms instead of listening to the processor.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class VelkoraProcessor;

class VelkoraEditor : public juce::AudioProcessorEditor, public juce::FileDragAndDropTarget, public juce::Timer {
public:
    static constexpr int kWidth = 1400;
    static constexpr int kHeight = 900;
    static constexpr int kPollMs = 33;

    explicit VelkoraEditor(VelkoraProcessor& owner);
    ~VelkoraEditor() override;

    void mouseMove(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void resized() override;

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void fileDragEnter(const juce::StringArray& files, int x, int y) override;
    void fileDragExit(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    void timerCallback() override;

    class Impl;
    Impl& state() { return *impl; }

private:
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VelkoraEditor)
};
