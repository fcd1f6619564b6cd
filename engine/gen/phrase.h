// Short phrases of pool-indexed notes that the melody styles compose once, develop
// by small edits from bar to bar and render again and again into the event list.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/gen/context.h"
#include "engine/gen/events.h"
#include "engine/gen/pitch_pool.h"
#include "engine/random/rng.h"

namespace vk {

struct PhraseNote {
    int32_t step = 0;        // onset in generator steps from the phrase's start
    int32_t poolIndex = 0;   // into the style's pitch pool, resolved only when rendered
    float length = 1.0f;     // generator steps
    float velocity = 0.7f;
    bool accent = false;
    float chance = 1.0f;
};

using Phrase = std::vector<PhraseNote>;

bool hasNoteAt(const std::vector<PhraseNote>& phrase, int32_t step);

// Lengths from the gaps between onsets, the last note's gap wrapping to the phrase's
// own repetition; sorts the phrase by step (stably).
void setLengths(std::vector<PhraseNote>& phrase, int32_t phraseLength, float legato, float maxLength);

// Appends one event per note placed at offset + step, skipping those outside 0..limit-1.
void renderPhrase(const std::vector<PhraseNote>& phrase, int32_t offset, int32_t limit, const PitchPool& pool,
                  std::vector<NoteEvent>& events, float velocityScale);

// The development edits. Each leaves the phrase's first note alone, so a phrase keeps its opening.
void nudgeDegree(std::vector<PhraseNote>& phrase, Rng& rng, int32_t lo, int32_t hi);
void nudgeOnset(std::vector<PhraseNote>& phrase, Rng& rng, int32_t phraseLength);
void dropNote(std::vector<PhraseNote>& phrase, Rng& rng);

// May append one quiet note in the phrase's largest gap, a pool step from the note before it.
void addAnswerNote(std::vector<PhraseNote>& phrase, Rng& rng, const Grid& grid, int32_t phraseLength, int32_t lo,
                   int32_t hi);

// Moves events of at least minLength steps that sit a semitone above a chord tone of
// their bar onto the nearest chord tone.
void fixClashes(const GenContext& ctx, std::vector<NoteEvent>& events, float minLength);

}  // namespace vk
