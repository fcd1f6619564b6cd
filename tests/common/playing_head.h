// A host's play head that is always playing at a fixed tempo; the position moves on as
// the test renders blocks, possibly from another thread.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace vk::test {

struct PlayingHead : juce::AudioPlayHead {
    explicit PlayingHead(double tempo = 120.0) : bpm(tempo) {}

    juce::Optional<PositionInfo> getPosition() const override {
        PositionInfo info;
        info.setBpm(bpm);
        info.setIsPlaying(true);
        info.setPpqPosition(ppq.load());
        return info;
    }
    // Moves the position on by one block of `samples` at `rate`.
    void advance(int samples, double rate = 48000.0) {
        ppq.store(ppq.load() + static_cast<double>(samples) * bpm / (60.0 * rate));
    }

    const double bpm;
    std::atomic<double> ppq{0.0};
};

}  // namespace vk::test
