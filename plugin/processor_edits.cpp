// Song edits: every change of the live song commits under the song lock, composing happens
// before on a private copy, and a linked instance publishes after the lock is released.
#include <algorithm>
#include <cstdlib>

#include "engine/gen/generate.h"
#include "engine/random/rng.h"
#include "engine/theory/scales.h"
#include "plugin/processor.h"

namespace {

// The lengths a saved state accepts; any other would be written and then refused on load.
constexpr int32_t kBarChoices[] = {8, 16, 24, 32, 64};

void clampKeyAndScale(vk::Song& song) {
    song.key = vk::clampInt(song.key, 0, 11);
    song.scale = vk::clampInt(song.scale, 0, vk::kScaleCount - 1);
}

// A request that recomposes a part from its stored seeds and style.
vk::GenRequest keepSeeds(const std::vector<vk::TimedNote>& clip, double clipBeats) {
    vk::GenRequest rq;
    rq.entropy = 1;
    rq.clipNotes = &clip;
    rq.clipBeats = clipBeats;
    return rq;
}

}  // namespace

int32_t VelkoraProcessor::snapBars(int32_t bars) {
    // Halfway between two lengths goes to the longer one.
    int32_t best = kBarChoices[0];
    for (int32_t b : kBarChoices)
        if (std::abs(b - bars) <= std::abs(best - bars)) best = b;
    return best;
}

void VelkoraProcessor::commitSong(const vk::Song& song) {
    const juce::SpinLock::ScopedLockType sl(songLock);
    *liveSong = song;
    clampKeyAndScale(*liveSong);
    ++songVersion;
}

void VelkoraProcessor::ProjectChange::handleAsyncUpdate() {
    processor.updateHostDisplay(juce::AudioProcessor::ChangeDetails().withNonParameterStateChanged(true));
}

void VelkoraProcessor::afterEdit() {
    publishToLink();
    projectChange.triggerAsyncUpdate();
}

void VelkoraProcessor::editSong(const std::function<void(vk::Song&)>& edit) {
    const juce::ScopedLock state(stateLock);
    {
        const juce::SpinLock::ScopedLockType sl(songLock);
        edit(*liveSong);
        clampKeyAndScale(*liveSong);
        ++songVersion;
    }
    afterEdit();
}

void VelkoraProcessor::regeneratePart(int part, bool renewSeed, bool renewVarySeed) {
    const juce::ScopedLock state(stateLock);
    auto copy = std::make_unique<vk::Song>(*liveSong);
    const uint32_t s = ++seedCounter;
    vk::GenRequest rq = keepSeeds(clip, clipBeats);
    rq.renewSeed = renewSeed ? 1 : 0;
    rq.renewVarySeed = renewVarySeed ? 1 : 0;
    rq.entropy = vk::deriveSeed(s, s * 0x9E3779B1u);
    vk::generatePart(*copy, part, rq);
    editSong([&copy](vk::Song& song) { song = *copy; });
}

void VelkoraProcessor::regenerateSong() {
    const juce::ScopedLock state(stateLock);
    auto copy = std::make_unique<vk::Song>(*liveSong);
    const uint32_t s = ++seedCounter;
    vk::generateSong(*copy, vk::deriveSeed(s, s * 0x85EBCA77u), &clip, clipBeats);
    editSong([&copy](vk::Song& song) { song = *copy; });
}

void VelkoraProcessor::setBars(int32_t bars) {
    const juce::ScopedLock state(stateLock);
    const int32_t b = snapBars(vk::clampInt(bars, 8, vk::kMaxBars));
    if (b == liveSong->bars) return;
    auto copy = std::make_unique<vk::Song>(*liveSong);
    const int32_t old = vk::clampInt(copy->bars, 1, vk::kMaxBars);
    copy->bars = b;
    if (old < b) {
        // The old harmony repeats into the new bars; each part is composed over the new
        // length and gets its old bars back exactly, locks and all, before the next part
        // (which may follow it) is composed.
        const auto kept = std::make_unique<vk::Song>(*liveSong);
        for (int i = 0; i < vk::kMaxBars; ++i) {
            copy->chordDegree[i] = kept->chordDegree[i % old];
            copy->chordQuality[i] = kept->chordQuality[i % old];
        }
        for (int p : {vk::kPad, vk::kBass, vk::kMelody}) {
            vk::generatePart(*copy, p, keepSeeds(clip, clipBeats));
            const int32_t keep = std::min(vk::gridSteps(copy->parts[p].grid) * old, vk::kMaxSteps);
            std::copy(kept->parts[p].steps, kept->parts[p].steps + keep, copy->parts[p].steps);
        }
    }
    commitSong(*copy);
    afterEdit();
    for (int32_t& page : knobPage) page = 0;
}

void VelkoraProcessor::setGrid(int part, int32_t grid) {
    const juce::ScopedLock state(stateLock);
    const int p = vk::clampInt(part, 0, vk::kPartCount - 1);
    const int32_t g = vk::clampInt(grid, 0, vk::kGridCount - 1);
    const int32_t old = liveSong->parts[p].grid;
    if (g == old) return;
    auto copy = std::make_unique<vk::Song>(*liveSong);
    // Every step either grid can read starts afresh, locks included: steps left beyond the
    // old grid's range by an earlier finer grid or a longer song would otherwise come back
    // into use still locked.
    const int32_t bars = vk::clampInt(copy->bars, 0, vk::kMaxBars);
    const int32_t reset = std::min(std::max(vk::gridSteps(old), vk::gridSteps(g)) * bars, vk::kMaxSteps);
    std::fill(copy->parts[p].steps, copy->parts[p].steps + reset, vk::Step{});
    copy->parts[p].grid = g;
    vk::generatePart(*copy, p, keepSeeds(clip, clipBeats));
    commitSong(*copy);
    afterEdit();
    knobPage[p] = 0;
}

void VelkoraProcessor::clearClip() {
    const juce::ScopedLock state(stateLock);
    clip.clear();
    clipBeats = 0.0;
    clipName = juce::String();
    afterEdit();
}
