// The link hub: one per loaded module, built on first use and kept until the module unloads.
#include "plugin/link_hub.h"

namespace vk {

LinkHub& LinkHub::instance() {
    static LinkHub hub;
    return hub;
}

int64_t LinkHub::publish(const Song& from, const std::vector<TimedNote>& clipNotes, double beats,
                         const juce::String& name) {
    if (song == nullptr) song = std::make_unique<Song>();
    *song = from;
    clip = clipNotes;
    clipBeats = beats;
    clipName = name;
    return ++generation;
}

void LinkHub::leave() {
    if (members > 0) --members;
    if (members == 0) forget();
}

void LinkHub::forget() {
    song.reset();
    clip.clear();
    clipBeats = 0.0;
    clipName = juce::String();
    // The count keeps rising, so no instance mistakes a later publication for one it saw.
}

}  // namespace vk
