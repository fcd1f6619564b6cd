// The plug-in's audio processor: lifecycle, buses and the audio block. The output
// is always silent; the song comes out as MIDI.
#include "plugin/processor.h"

#include <cstring>

#include "editor/editor.h"
#include "engine/gen/generate.h"
#include "plugin/x_errors.h"

namespace {

constexpr int kLinkPollMs = 125;

}  // namespace

VelkoraProcessor::VelkoraProcessor()
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      apvts(*this, nullptr, "PARAMS", createParameterLayout()),
      liveSong(std::make_unique<vk::Song>()),
      audioSong(std::make_unique<vk::Song>()) {
    using namespace vk;
    transposeParam = apvts.getRawParameterValue(globalParamTable[kParamTranspose].id);
    shiftParam = apvts.getRawParameterValue(globalParamTable[kParamShift].id);
    swingParam = apvts.getRawParameterValue(globalParamTable[kParamSwing].id);
    outParam = apvts.getRawParameterValue(globalParamTable[kParamOut].id);
    linkParam = apvts.getRawParameterValue(globalParamTable[kParamLink].id);
    for (int p = 0; p < kPartCount; ++p) {
        onParam[p] = apvts.getRawParameterValue(partParamId(p, partParamTable[kParamOn].id));
        octParam[p] = apvts.getRawParameterValue(partParamId(p, partParamTable[kParamOct].id));
        gateParam[p] = apvts.getRawParameterValue(partParamId(p, partParamTable[kParamGate].id));
        velParam[p] = apvts.getRawParameterValue(partParamId(p, partParamTable[kParamVel].id));
        chanceParam[p] = apvts.getRawParameterValue(partParamId(p, partParamTable[kParamChance].id));
        accentParam[p] = apvts.getRawParameterValue(partParamId(p, partParamTable[kParamAccent].id));
    }

    // Each instance draws its own DICE sequence.
    seedCounter = juce::Time::getMillisecondCounter() ^ static_cast<uint32_t>(juce::Random::getSystemRandom().nextInt());

    // Every new instance starts with the same song; the first block copies it.
    generateSong(*liveSong, kInitialSongSeed, nullptr, 0.0);
    std::memcpy(static_cast<void*>(audioSong.get()), liveSong.get(), sizeof(Song));

    startTimer(kLinkPollMs);

    // The framework has opened the module's X connection by now; its errors are the
    // module's, never the host's.
    vk::keepXErrorsOffTheHost();
}

VelkoraProcessor::~VelkoraProcessor() {
    // The poll runs on the message thread and the host may destroy the instance from
    // another, one that the message thread may itself be waiting for: so no wait for the
    // message thread here. A word to the host still pending is dropped. Once the timer is
    // stopped no poll starts; a poll already under way holds the state lock throughout, so
    // taking it waits for that poll to finish.
    projectChange.cancelPendingUpdate();
    stopTimer();
    const juce::ScopedLock state(stateLock);
    leaveLink();
}

void VelkoraProcessor::prepareToPlay(double sampleRate, int) {
    player.setSampleRate(sampleRate);
    player.reset();
}

void VelkoraProcessor::releaseResources() {}

bool VelkoraProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const {
    const auto out = layouts.getMainOutputChannelSet();
    return out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo();
}

// One try of the lock, never a wait: while an edit holds it the block plays the
// previous copy and the next block tries again.
void VelkoraProcessor::copySongIfChanged() {
    const int32_t version = songVersion.load();
    if (version == audioSongVersion || !songLock.tryEnter()) return;
    std::memcpy(static_cast<void*>(audioSong.get()), liveSong.get(), sizeof(vk::Song));
    audioSongVersion = version;
    songLock.exit();
}

void VelkoraProcessor::processBlock(juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) {
    juce::ScopedNoDenormals noDenormals;
    audio.clear();
    const int n = audio.getNumSamples();
    if (n < 1) {
        midi.clear();
        return;
    }
    copySongIfChanged();

    vk::Transport transport;
    if (auto* head = getPlayHead()) {
        const auto position = head->getPosition();
        transport = vk::transportFrom(position.hasValue() ? &*position : nullptr);
    }
    updatePlayParams(playParams);
    player.render(n, transport, playParams, *audioSong, midi);
}

void VelkoraProcessor::processBlockBypassed(juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) {
    juce::AudioProcessor::processBlockBypassed(audio, midi);
    player.bypass(midi);
}

juce::AudioProcessorEditor* VelkoraProcessor::createEditor() { return new VelkoraEditor(*this); }

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new VelkoraProcessor(); }
