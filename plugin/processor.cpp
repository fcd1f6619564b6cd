// The plug-in's audio processor: silent stereo output, incoming MIDI discarded.
#include "plugin/processor.h"

#include "editor/editor.h"
#include "engine/gen/generate.h"

VelkoraProcessor::VelkoraProcessor()
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      liveSong(std::make_unique<vk::Song>()) {
    vk::generateSong(*liveSong, vk::kInitialSongSeed, nullptr, 0.0);
}

VelkoraProcessor::~VelkoraProcessor() = default;

void VelkoraProcessor::prepareToPlay(double, int) {}
void VelkoraProcessor::releaseResources() {}

bool VelkoraProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const {
    const auto out = layouts.getMainOutputChannelSet();
    return layouts.inputBuses.isEmpty() &&
           (out == juce::AudioChannelSet::stereo() || out == juce::AudioChannelSet::mono());
}

void VelkoraProcessor::processBlock(juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) {
    juce::ScopedNoDenormals noDenormals;
    audio.clear();
    midi.clear();
}

juce::AudioProcessorEditor* VelkoraProcessor::createEditor() { return new VelkoraEditor(*this); }

void VelkoraProcessor::getStateInformation(juce::MemoryBlock&) {}
void VelkoraProcessor::setStateInformation(const void*, int) {}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new VelkoraProcessor(); }
