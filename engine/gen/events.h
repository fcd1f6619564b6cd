// The note a generator produces, in generator steps, before it is finished and written into steps.
#pragma once

#include <cstdint>

namespace vk {

struct NoteEvent {
    int32_t pos = 0;            // generator steps from the song's start
    float length = 1.0f;        // generator steps
    int32_t note = 0;           // as vk::Step::note: a scale degree, or the pad's chord root on the parent scale
    float velocity = 0.7f;      // 0..1 before shaping
    uint8_t accent = 0;
    uint8_t slide = 0;
    uint8_t keepVelocity = 0;   // left unshaped by the finishing steps (bass ghost notes)
    float chance = 1.0f;
    int32_t ratchet = 1;
    int32_t voicing = 0;        // PAD only: chord table row
    int32_t invert = 0;         // PAD only
    int32_t spread = 0;         // PAD only
};

// A pad chord as the pad generator settles it for a stretch of bars.
struct PadChord {
    int32_t root = 0;           // degree of the parent scale, octave offset included
    int32_t voicing = 0;
    int32_t invert = 0;
    int32_t spread = 0;
};

inline NoteEvent makePadEvent(int32_t pos, float length, float velocity, const PadChord& chord) {
    NoteEvent e;
    e.pos = pos;
    e.length = length;
    e.velocity = velocity;
    e.note = chord.root;
    e.voicing = chord.voicing;
    e.invert = chord.invert;
    e.spread = chord.spread;
    return e;
}

}  // namespace vk
