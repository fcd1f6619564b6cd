// What a host hears of changes that no parameter shows, listening as the framework's plug-in
// wrappers do, and the message loop run until it has nothing left to deliver.
#pragma once

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

namespace juce {
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace vk::test {

// Delivers what the message loop holds, as it would on its next turns.
inline void deliverPendingMessages() {
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue(true); ++i) {
    }
}

struct HostEar : juce::AudioProcessorListener {
    explicit HostEar(juce::AudioProcessor& p) : processor(p) { processor.addListener(this); }
    ~HostEar() override { processor.removeListener(this); }
    HostEar(const HostEar&) = delete;
    HostEar& operator=(const HostEar&) = delete;

    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override {
        if (!details.nonParameterStateChanged) return;
        ++changes;
        if (!juce::MessageManager::existsAndIsCurrentThread()) offTheMessageThread = true;
    }

    // The changes heard since the last call, once the message loop has come round.
    int heard() {
        deliverPendingMessages();
        EXPECT_FALSE(offTheMessageThread) << "the host was told off the message thread";
        const int n = changes;
        changes = 0;
        return n;
    }

    juce::AudioProcessor& processor;
    int changes = 0;
    bool offTheMessageThread = false;
};

}  // namespace vk::test
