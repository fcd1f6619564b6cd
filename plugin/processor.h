// The plug-in's audio processor.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

#include "engine/song.h"

class VelkoraProcessor : public juce::AudioProcessor {
public:
    VelkoraProcessor();
    ~VelkoraProcessor() override;

    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    const juce::String getName() const override { return "Velkora"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}

    void getStateInformation(juce::MemoryBlock&) override;
    void setStateInformation(const void*, int) override;

    const vk::Song& song() const { return *liveSong; }

private:
    std::unique_ptr<vk::Song> liveSong;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VelkoraProcessor)
};
