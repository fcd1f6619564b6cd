// The processor as the framework makes it: buses, name and a silent block.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

#include "plugin/processor.h"

TEST(ProcessorSmoke, SilentStereoOutput) {
    juce::ScopedJuceInitialiser_GUI juce;
    auto proc = std::make_unique<VelkoraProcessor>();
    EXPECT_EQ(proc->getName(), juce::String("Velkora"));
    EXPECT_EQ(proc->getTotalNumOutputChannels(), 2);
    EXPECT_EQ(proc->getTotalNumInputChannels(), 0);
    proc->prepareToPlay(48000.0, 256);
    juce::AudioBuffer<float> audio(2, 256);
    audio.clear();
    // The block is primed with a nonzero sample and a note-on. Silence over all 256 samples of
    // channel 0 and an empty MIDI buffer then show that processBlock cleared both.
    audio.setSample(0, 3, 0.5f);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 0);
    proc->processBlock(audio, midi);
    EXPECT_EQ(audio.getMagnitude(0, 256), 0.0f);
    EXPECT_TRUE(midi.isEmpty());
}
