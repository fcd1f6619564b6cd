// The processor's side of the saved state: what it saves and how a load applies.
#include "plugin/processor.h"
#include "plugin/state.h"

void VelkoraProcessor::getStateInformation(juce::MemoryBlock& dest) {
    // The host may call from its own thread while the link poll runs on the message thread.
    const juce::ScopedLock state(stateLock);
    vk::writeStateBlock(buildStateTree(), dest);
}

void VelkoraProcessor::setStateInformation(const void* data, int size) {
    if (data == nullptr || size <= 0) return;
    const auto tree = vk::readStateBlock(data, size);
    if (!tree.isValid()) return;
    const juce::ScopedLock state(stateLock);
    applyStateTree(tree);
}

juce::ValueTree VelkoraProcessor::buildStateTree() {
    const juce::ScopedLock state(stateLock);
    const vk::ClipData clipData{clip, clipBeats, clipName};
    return vk::buildStateTree(*liveSong, clipData, {selPart, lane, flagMode}, apvts.copyState());
}

void VelkoraProcessor::applyStateTree(const juce::ValueTree& tree) {
    vk::RestoredState r = vk::readStateTree(tree, apvts.state.getType());
    if (!r.recognised) return;
    const juce::ScopedLock state(stateLock);
    if (r.params.isValid()) apvts.replaceState(r.params);
    selPart = r.selection.part;
    lane = r.selection.lane;
    flagMode = r.selection.flagMode;
    for (int32_t& page : knobPage) page = 0;
    if (r.song == nullptr) return;

    clip = std::move(r.clip.notes);
    clipBeats = r.clip.beats;
    clipName = r.clip.name;
    {
        const juce::SpinLock::ScopedLockType sl(songLock);
        *liveSong = *r.song;
        ++songVersion;
    }
    // Nothing is published: while linked, the next poll decides between the hub and this song.
    linkSeenGeneration = 0;
    ++songChangeCounter;
}
