// The process-wide meeting point of linked instances: the last published song and clip.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/song.h"
#include "engine/theory/pitch.h"

namespace vk {

class LinkHub {
public:
    // The one hub of this loaded module.
    static LinkHub& instance();

    // Every member below is guarded by `lock`; the calls assume the caller holds it.
    juce::CriticalSection lock;
    std::unique_ptr<Song> song;  // null until the first publication
    std::vector<TimedNote> clip;
    double clipBeats = 0.0;
    juce::String clipName;
    int64_t generation = 0;      // publications so far, 0 = nothing published yet
    int32_t members = 0;         // instances taking part in the link

    // Stores a publication and returns its generation.
    int64_t publish(const Song& from, const std::vector<TimedNote>& clipNotes, double beats,
                    const juce::String& name);

    bool holdsPublication() const { return generation != 0 && song != nullptr; }

    void join() { ++members; }
    // When the last member leaves, the publication goes with it: a project opened later in
    // the same host process keeps its own restored songs instead of a closed project's.
    void leave();
    void forget();
};

}  // namespace vk
