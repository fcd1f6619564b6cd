// Saved-state tests: a fresh framework and an empty link hub per test, and the processor's
// state block and song record in and out.
#pragma once

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "plugin/link_hub.h"
#include "plugin/processor.h"
#include "plugin/state.h"

namespace vk::test {

struct StateFixture : ::testing::Test {
    juce::ScopedJuceInitialiser_GUI juce;

    void SetUp() override {
        const juce::ScopedLock sl(vk::LinkHub::instance().lock);
        vk::LinkHub::instance().forget();
    }
    static juce::MemoryBlock save(VelkoraProcessor& p) {
        juce::MemoryBlock b;
        p.getStateInformation(b);
        return b;
    }
    static juce::MemoryBlock record(const juce::MemoryBlock& b) {
        return vk::songRecordOfBlock(b.getData(), static_cast<int>(b.getSize()));
    }
};

}  // namespace vk::test
