// Linked instances: publishing to the process's link hub after every edit and adopting what
// another instance published at the 125 ms poll. Lock order: the instance's state lock,
// then the hub's lock, then the song lock.
#include <cstring>

#include "plugin/link_hub.h"
#include "plugin/processor.h"

namespace {

bool sameNotes(const std::vector<vk::TimedNote>& a, const std::vector<vk::TimedNote>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(vk::TimedNote)) == 0);
}

}  // namespace

bool VelkoraProcessor::linkOn() const { return linkParam->load() >= 0.5f; }

void VelkoraProcessor::joinLink(vk::LinkHub& hub) {
    if (linkMember) return;
    hub.join();
    linkMember = true;
}

void VelkoraProcessor::leaveLink() {
    if (!linkMember) return;
    auto& hub = vk::LinkHub::instance();
    const juce::ScopedLock sl(hub.lock);
    hub.leave();
    linkMember = false;
}

void VelkoraProcessor::publishToLink() {
    if (!linkOn()) return;
    const juce::ScopedLock state(stateLock);
    auto& hub = vk::LinkHub::instance();
    const juce::ScopedLock sl(hub.lock);
    joinLink(hub);
    // liveSong is read without the song lock: every writer holds the state lock.
    linkSeenGeneration = hub.publish(*liveSong, clip, clipBeats, clipName);
}

void VelkoraProcessor::timerCallback() {
    const juce::ScopedLock state(stateLock);
    if (!linkOn()) {
        // An instance that is not linked forgets what it saw and no longer holds the hub's
        // publication alive.
        linkSeenGeneration = 0;
        leaveLink();
        return;
    }
    {
        auto& hub = vk::LinkHub::instance();
        const juce::ScopedLock sl(hub.lock);
        if (hub.holdsPublication()) {
            if (hub.generation != linkSeenGeneration) adoptLink(hub);
            return;
        }
    }
    // The first linked instance polled fills the empty hub with its own song.
    publishToLink();
}

void VelkoraProcessor::adoptLink(vk::LinkHub& hub) {
    joinLink(hub);
    // Instances of one reopened project restore the same song: adopting it again changes
    // nothing the host should be asked to save.
    const bool changed = std::memcmp(liveSong.get(), hub.song.get(), sizeof(vk::Song)) != 0 ||
                         !sameNotes(clip, hub.clip) || clipBeats != hub.clipBeats || clipName != hub.clipName;
    {
        const juce::SpinLock::ScopedLockType sl(songLock);
        *liveSong = *hub.song;
        ++songVersion;
    }
    clip = hub.clip;
    clipBeats = hub.clipBeats;
    clipName = hub.clipName;
    linkSeenGeneration = hub.generation;
    ++songChangeCounter;
    if (changed) projectChange.triggerAsyncUpdate();
}
