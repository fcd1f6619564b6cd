// The host's message loop, run by the test as a host's own loop runs: the plug-in's timers,
// paints, input and word to the host all arrive through it.
#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace juce {
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace vk::test {

// Runs the loop until `done` holds or `ms` have passed; whether `done` came to hold.
inline bool pumpUntil(const std::function<bool()>& done, int ms) {
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(ms);
    while (!done()) {
        if (juce::Time::getMillisecondCounter() >= end) return false;
        if (!juce::dispatchNextMessageOnSystemQueue(true)) juce::Thread::sleep(2);
    }
    return true;
}

inline void pump(int ms) {
    pumpUntil([] { return false; }, ms);
}

}  // namespace vk::test
