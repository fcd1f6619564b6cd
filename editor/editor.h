// The plug-in's editor panel.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class VelkoraProcessor;

class VelkoraEditor : public juce::AudioProcessorEditor {
public:
    static constexpr int kWidth = 1400;
    static constexpr int kHeight = 900;

    explicit VelkoraEditor(VelkoraProcessor& owner);
    ~VelkoraEditor() override;

    void paint(juce::Graphics&) override;

private:
    VelkoraProcessor& velkora;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VelkoraEditor)
};
