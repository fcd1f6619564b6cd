// MELODY style 3: a one-bar motif on the downbeat in every bar, answered an octave
// higher in its gaps, with a sparse high ornament later in the song.
//
// Chances that follow other conditions are drawn only when those hold (see
// melody_contour.cpp for the reading shared by the melody styles).
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/gen/context.h"
#include "engine/gen/follow.h"
#include "engine/gen/generators.h"
#include "engine/gen/phrase.h"
#include "engine/gen/pitch_pool.h"
#include "engine/random/rng.h"

namespace vk {

void melodyMotif(const GenContext& ctx, std::vector<NoteEvent>& events) {
    const Grid& grid = ctx.grid;
    const int32_t S = grid.stepsPerBar;
    const int32_t bars = grid.bars;
    const float c = density(ctx);
    const float develop = ctx.traits[kDevelop];
    const float syncopate = ctx.traits[kSyncopate];
    const float legato = 0.3f + 0.5f * ctx.traits[kGlide];
    const float maxLength = static_cast<float>(2 * halfBeatSteps(grid));

    Rng idea(ctx.seed);
    Rng second(deriveSeed(ctx.seed, tag::kMotifSecond));
    Rng dev(ctx.varySeed);

    const PitchPool pool = buildPitchPool(ctx.harmony, idea, static_cast<int32_t>(std::lroundf(2.0f * ctx.traits[kMotion])) + 3, true);
    const int32_t T = pool.tonicIndex;
    const int32_t P = pool.count;
    const int32_t N = static_cast<int32_t>(pool.size());
    std::vector<float> occ = occupancy(ctx, S);

    // The motif sits on the downbeat around the tonic; its onsets are then taken
    // out of the answers' way.
    std::vector<PhraseNote> motif;
    const int32_t motifOnsets = static_cast<int32_t>(std::lroundf(3.0f * c)) + 2;
    for (int32_t s : chooseOnsets(grid, idea, motifOnsets, S, syncopate, occ, 0, true)) {
        PhraseNote note;
        note.step = s;
        note.poolIndex = pool.clampIndex(T - 1 + idea.randInt(0, 3));
        note.length = 1.0f;
        note.velocity = 0.74f;
        note.accent = s == 0;
        note.chance = 1.0f;
        motif.push_back(note);
        occ[static_cast<size_t>(s)] = 1.0f;
    }

    // An answer: an octave above the motif, in the gaps it leaves, a little more off the beat.
    auto motifFromPattern = [&](Rng& r) {
        std::vector<PhraseNote> phrase;
        const int32_t want = static_cast<int32_t>(std::lroundf(3.0f * c)) + 1;
        for (int32_t s : chooseOnsets(grid, r, want, S, std::min(syncopate + 0.2f, 1.0f), occ, 0, false)) {
            PhraseNote note;
            note.step = s;
            note.poolIndex = pool.clampIndex(T + P + r.randInt(0, 2));
            note.length = 1.0f;
            note.velocity = 0.64f;
            note.chance = 1.0f;
            phrase.push_back(note);
        }
        setLengths(phrase, S, legato, maxLength);
        return phrase;
    };
    std::vector<PhraseNote> firstAnswer = motifFromPattern(idea);
    const std::vector<PhraseNote> secondAnswer = motifFromPattern(second);

    // The ornament avoids the motif and the first answer, the pair it mostly sounds with.
    std::vector<float> occ2 = occ;
    for (const PhraseNote& note : firstAnswer) occ2[static_cast<size_t>(note.step)] = 1.0f;
    std::vector<PhraseNote> ornament;
    const int32_t k = idea.randInt(1, 2);
    for (int32_t s : chooseOnsets(grid, idea, k, S, 0.8f, occ2, 0, false)) {
        PhraseNote note;
        note.step = s;
        note.poolIndex = pool.clampIndex(T + P + 2 + idea.randInt(0, 2));
        note.length = 1.0f;
        note.velocity = 0.5f;
        note.chance = 0.7f;
        ornament.push_back(note);
    }
    setLengths(motif, S, legato, maxLength);
    setLengths(ornament, S, legato, maxLength);

    const int32_t answerStart = bars >= 16 ? 4 : 2;
    const int32_t ornamentStart = bars >= 16 ? 8 : 4;
    const int32_t motifLo = std::max(T - 1, 0);
    const int32_t motifHi = std::min(std::max(T + 2, 0), N - 1);
    for (int32_t b = 0; b < bars; ++b) {
        const int32_t q = lineOfBar(b);
        if (b > 0 && b % 4 == 0) {
            if (dev.chance(0.3f + 0.6f * develop)) nudgeDegree(firstAnswer, dev, T, N - 1);
            // The last line of every sixteen lets the motif itself grow by a note.
            if (q == 3 && dev.chance(develop)) {
                addAnswerNote(motif, dev, grid, S, motifLo, motifHi);
                setLengths(motif, S, legato, maxLength);
            }
        }
        const int32_t offset = b * S;
        renderPhrase(motif, offset, grid.totalSteps, pool, events, 1.0f);
        if (b >= answerStart) renderPhrase(q == 2 ? secondAnswer : firstAnswer, offset, grid.totalSteps, pool, events, 1.0f);
        if (b >= ornamentStart && (b % 2 == 1 || phraseArc(ctx.arcBars, ctx.develop, b) > 0.6f))
            renderPhrase(ornament, offset, grid.totalSteps, pool, events, 1.0f);
    }
}

}  // namespace vk
