// Small songs and their rendered bytes for the MIDI export tests.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

#include "engine/song.h"
#include "plugin/midi_export.h"
#include "plugin/params.h"

namespace vk::test {

inline juce::MemoryBlock bytesOf(const vk::Song& song, const vk::PlayParams& params, int part) {
    juce::MemoryOutputStream out;
    vk::renderMidiClip(song, params, part).writeTo(out, 1);
    return out.getMemoryBlock();
}

// A song whose steps are all off, 16 bars on the 1/16 grid.
inline std::unique_ptr<vk::Song> silentSong() {
    auto song = std::make_unique<vk::Song>();
    for (auto& part : song->parts)
        for (auto& s : part.steps) s = vk::Step{};
    return song;
}

inline vk::Step& on(vk::Song& song, int part, int k) {
    vk::Step& s = song.parts[part].steps[k];
    s.on = 1;
    return s;
}

}  // namespace vk::test
