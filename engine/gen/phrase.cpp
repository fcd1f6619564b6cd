// The phrase tools the melody styles share: lengths, rendering, development edits
// and the last-minute correction of long notes that rub against the harmony.
#include "engine/gen/phrase.h"

#include <algorithm>

namespace vk {

namespace {

int32_t clampTo(int32_t v, int32_t lo, int32_t hi) {
    if (v > hi) return hi;
    if (v < lo) return lo;
    return v;
}

void sortByStep(std::vector<PhraseNote>& phrase) {
    std::stable_sort(phrase.begin(), phrase.end(),
                     [](const PhraseNote& a, const PhraseNote& b) { return a.step < b.step; });
}

// The note an edit works on: never the first, so every variant keeps the phrase's opening.
int32_t pickEditedNote(const std::vector<PhraseNote>& phrase, Rng& rng) {
    return rng.randInt(1, static_cast<int32_t>(phrase.size()) - 1);
}

int32_t pickDirection(Rng& rng) { return rng.chance(0.5f) ? 1 : -1; }

}  // namespace

bool hasNoteAt(const std::vector<PhraseNote>& phrase, int32_t step) {
    for (const PhraseNote& n : phrase)
        if (n.step == step) return true;
    return false;
}

void setLengths(std::vector<PhraseNote>& phrase, int32_t phraseLength, float legato, float maxLength) {
    sortByStep(phrase);
    if (phrase.empty()) return;
    const float factor = legato * 0.48f + 0.5f;
    for (size_t i = 0; i < phrase.size(); ++i) {
        // The last note rings towards the phrase's own repetition.
        const int32_t next = i + 1 < phrase.size() ? phrase[i + 1].step : phrase.front().step + phraseLength;
        const int32_t gap = std::max(next - phrase[i].step, 1);
        phrase[i].length = std::max(std::min(static_cast<float>(gap), maxLength) * factor, 0.4f);
    }
}

void renderPhrase(const std::vector<PhraseNote>& phrase, int32_t offset, int32_t limit, const PitchPool& pool,
                  std::vector<NoteEvent>& events, float velocityScale) {
    for (const PhraseNote& n : phrase) {
        const int32_t pos = offset + n.step;
        if (pos < 0 || pos >= limit) continue;
        NoteEvent e;
        e.pos = pos;
        e.length = n.length;
        e.note = pool.at(n.poolIndex);
        e.velocity = n.velocity * velocityScale;
        e.accent = n.accent ? 1 : 0;
        e.chance = n.chance;
        events.push_back(e);
    }
}

void nudgeDegree(std::vector<PhraseNote>& phrase, Rng& rng, int32_t lo, int32_t hi) {
    if (phrase.size() < 2) return;
    const int32_t k = pickEditedNote(phrase, rng);
    const int32_t dir = pickDirection(rng);
    PhraseNote& n = phrase[static_cast<size_t>(k)];
    n.poolIndex = clampTo(n.poolIndex + dir, lo, hi);
}

void nudgeOnset(std::vector<PhraseNote>& phrase, Rng& rng, int32_t phraseLength) {
    if (phrase.size() < 2) return;
    const int32_t k = pickEditedNote(phrase, rng);
    const int32_t dir = pickDirection(rng);
    PhraseNote& n = phrase[static_cast<size_t>(k)];
    const int32_t s = n.step + dir;
    // The downbeat stays the opening's and two notes never share a step; a blocked move is
    // given up rather than retried, so the draws per edit stay fixed.
    if (s > 0 && s < phraseLength && !hasNoteAt(phrase, s)) n.step = s;
}

void dropNote(std::vector<PhraseNote>& phrase, Rng& rng) {
    if (phrase.size() < 3) return;
    const int32_t k = pickEditedNote(phrase, rng);
    phrase.erase(phrase.begin() + k);
}

void addAnswerNote(std::vector<PhraseNote>& phrase, Rng& rng, const Grid& grid, int32_t phraseLength, int32_t lo,
                   int32_t hi) {
    if (phrase.empty()) return;
    sortByStep(phrase);
    const size_t n = phrase.size();
    size_t before = 0;
    int32_t gap = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        const int32_t g = phrase[i + 1].step - phrase[i].step;
        if (g > gap) {
            gap = g;
            before = i;
        }
    }
    const int32_t tail = phraseLength - phrase[n - 1].step;
    if (tail > gap) {
        gap = tail;
        before = n - 1;
    }
    if (gap < 2) return;

    // Prefer the middle of the gap on a half-beat line, so the answer falls on the pulse.
    const int32_t half = gap / 2;
    const int32_t q = halfBeatSteps(grid);
    const int32_t from = phrase[before].step;
    const auto isFree = [&](int32_t s) { return s < phraseLength && !hasNoteAt(phrase, s); };
    int32_t s = from + std::max(half - half % q, 1);
    if (!isFree(s)) {
        s = from + half;
        if (!isFree(s)) return;
    }

    // Mostly a step up: an answer that lifts away from the note it follows.
    PhraseNote added;
    added.step = s;
    added.poolIndex = clampTo(phrase[before].poolIndex + (rng.chance(0.6f) ? 1 : -1), lo, hi);
    added.length = 1.0f;
    added.velocity = 0.55f;
    added.accent = false;
    added.chance = 0.85f;
    phrase.push_back(added);
}

void fixClashes(const GenContext& ctx, std::vector<NoteEvent>& events, float minLength) {
    const HarmonyView& h = ctx.harmony;
    const int32_t S = ctx.grid.stepsPerBar;
    for (NoteEvent& e : events) {
        // Short notes pass by; only held notes make a semitone rub audible.
        if (!(e.length >= minLength)) continue;
        const int32_t bar = e.pos / S;
        if (h.isAvoidNote(bar, e.note)) e.note = h.nearestChordTone(bar, e.note);
    }
}

}  // namespace vk
