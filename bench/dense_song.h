// The densest song the benchmarks play and draw: every part on 1/32 over the song's bars,
// every step on, with ratchets, accents, slides, timing offsets and five-tone pad chords.
#pragma once

#include "engine/song.h"

namespace vk::bench {

inline void makeDense(vk::Song& song) {
    for (int p = 0; p < vk::kPartCount; ++p) {
        song.parts[p].grid = 4;
        for (int i = 0; i < 32 * song.bars; ++i) {
            vk::Step& s = song.parts[p].steps[i];
            s = vk::Step{};
            s.on = 1;
            s.note = static_cast<int8_t>(i % 9 - 4);
            s.ratchet = static_cast<uint8_t>(1 + i % 4);
            s.voicing = 6;  // five tones
            s.accent = i % 4 == 0;
            s.slide = i % 7 == 0;
            s.timing = i % 2 ? 0.15f : 0.0f;
        }
    }
}

}  // namespace vk::bench
