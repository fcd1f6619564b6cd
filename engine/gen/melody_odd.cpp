// MELODY styles 4 and 5: a short cycle, or a loop of an odd fraction of a bar,
// repeated back to back so that its accented start drifts against the bar line.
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

namespace {

struct CycleLength {
    const char* name;
    int32_t steps;
};

// Cycle lengths that do not divide a bar on most grids, from gentle to far-drifting.
constexpr CycleLength oddCycleLengths[] = {
    {"three", 3}, {"six", 6}, {"five", 5}, {"seven", 7}, {"nine", 9}, {"eleven", 11},
};

struct LoopFraction {
    const char* name;
    int32_t num;
    int32_t den;
};

// Loop lengths as fractions of a bar, in the order POLYMETER walks through them.
constexpr LoopFraction oddLoopFractions[] = {
    {"three quarters", 3, 4}, {"three halves", 3, 2}, {"five quarters", 5, 4},
    {"five eighths", 5, 8},   {"seven eighths", 7, 8}, {"three eighths", 3, 8},
};

// The candidate a POLYMETER value selects: equal shares of the knob's travel per candidate.
int32_t pickByPolymeter(const std::vector<int32_t>& candidates, float polymeter) {
    const int32_t n = static_cast<int32_t>(candidates.size());
    const int32_t i = clampInt(static_cast<int32_t>(static_cast<float>(n) * polymeter), 0, n - 1);
    return candidates[static_cast<size_t>(i)];
}

int32_t oddCycleLength(int32_t stepsPerBar, float polymeter) {
    std::vector<int32_t> candidates;
    for (const CycleLength& c : oddCycleLengths)
        if (stepsPerBar % c.steps != 0) candidates.push_back(c.steps);
    if (candidates.empty()) return oddCycleLengths[0].steps;
    return pickByPolymeter(candidates, polymeter);
}

int32_t oddLoopLength(int32_t stepsPerBar, float polymeter) {
    std::vector<int32_t> candidates;
    for (const LoopFraction& f : oddLoopFractions) {
        const int32_t whole = f.num * stepsPerBar;
        if (whole % f.den == 0 && whole / f.den >= 3) candidates.push_back(whole / f.den);
    }
    if (candidates.empty()) return 3 * stepsPerBar / 4;
    return pickByPolymeter(candidates, polymeter);
}

}  // namespace

void melodyOddCycle(const GenContext& ctx, std::vector<NoteEvent>& events) {
    const Grid& grid = ctx.grid;
    const int32_t S = grid.stepsPerBar;
    const int32_t bars = grid.bars;
    const float develop = ctx.traits[kDevelop];
    const float length = 0.5f + 0.5f * ctx.traits[kGlide];

    Rng idea(ctx.seed);
    Rng dev(ctx.varySeed);

    const int32_t L = oddCycleLength(S, ctx.traits[kPolymeter]);
    const PitchPool pool = buildPitchPool(ctx.harmony, idea, static_cast<int32_t>(std::lroundf(2.0f * ctx.traits[kMotion])) + 3, true);
    const int32_t T = pool.tonicIndex;
    const int32_t P = pool.count;
    const int32_t N = static_cast<int32_t>(pool.size());
    const int32_t k = clampInt(static_cast<int32_t>(std::lroundf(density(ctx) * static_cast<float>(L - 2))) + 2, 2, L);

    // Onsets stay in the order drawn: build-up and fade drop them from the end.
    std::vector<int32_t> onsets;
    for (int32_t i = 1; i < L; ++i) onsets.push_back(i);
    shuffle(onsets, idea);
    onsets.resize(static_cast<size_t>(k - 1));
    onsets.insert(onsets.begin(), 0);

    std::vector<int32_t> pitches{T};
    for (int32_t i = 1; i < k; ++i) pitches.push_back(clampInt(T + idea.randInt(0, P), 0, N - 1));

    const int32_t buildEnd = develop > 0.15f ? std::max(1, static_cast<int32_t>(static_cast<float>(bars) * 0.4f)) : 0;
    const int32_t fadeStart = develop > 0.6f ? static_cast<int32_t>(static_cast<float>(bars) * 0.82f) : bars + 1;

    int32_t lastGroup = 0;
    for (int32_t start = 0; start < grid.totalSteps; start += L) {
        const int32_t bar = start / S;
        const int32_t group = bar / 4;
        if (group != lastGroup) {
            lastGroup = group;
            // One pitch of the cycle moves for good once per four-bar group, after the build-up.
            if (bar >= buildEnd && k > 1 && dev.chance(0.3f + 0.6f * develop)) {
                const int32_t j = dev.randInt(1, k - 1);
                pitches[static_cast<size_t>(j)] = clampInt(pitches[static_cast<size_t>(j)] + (dev.chance(0.5f) ? 1 : -1), 0, N - 1);
            }
        }
        int32_t m = buildEnd == 0 ? k : std::min(buildEnd, bar) * (k - 1) / buildEnd + 1;
        if (bar >= fadeStart) m = std::max(1, k - ((bar - fadeStart + 1) * (k - 1)) / std::max(1, bars - fadeStart));
        for (int32_t i = 0; i < m; ++i) {
            const int32_t position = start + onsets[static_cast<size_t>(i)];
            if (position >= grid.totalSteps) continue;
            NoteEvent ev;
            ev.pos = position;
            ev.length = length;
            ev.note = pool.at(pitches[static_cast<size_t>(i)]);
            ev.velocity = i == 0 ? 0.85f : 0.62f;
            ev.accent = i == 0 ? 1 : 0;
            events.push_back(ev);
        }
    }
}

namespace {

// The variant a four-bar group plays: plain, thinned, every second note raised, or one note moved.
void makeVariant(std::vector<PhraseNote>& work, int32_t g, Rng& dev, int32_t T, int32_t N) {
    if (g == 1) {
        if (dev.chance(0.7f)) dropNote(work, dev);
    } else if (g == 2) {
        for (size_t i = 1; i < work.size(); i += 2) work[i].poolIndex = clampInt(work[i].poolIndex + 1, 0, N - 1);
    } else if (g == 3) {
        nudgeDegree(work, dev, T, N - 1);
    }
}

}  // namespace

void melodyOddLoop(const GenContext& ctx, std::vector<NoteEvent>& events) {
    const Grid& grid = ctx.grid;
    const int32_t S = grid.stepsPerBar;
    const float polymeter = ctx.traits[kPolymeter];
    const float develop = ctx.traits[kDevelop];
    const float legato = 0.4f + 0.5f * ctx.traits[kGlide];
    const float maxLength = static_cast<float>(2 * halfBeatSteps(grid));
    const int32_t resync = polymeter < 0.35f ? 4 : (polymeter < 0.7f ? 8 : grid.bars);
    const int32_t W = S * resync;

    Rng idea(ctx.seed);
    Rng dev(ctx.varySeed);

    const int32_t L = oddLoopLength(S, polymeter);
    const PitchPool pool = buildPitchPool(ctx.harmony, idea, static_cast<int32_t>(std::lroundf(2.0f * ctx.traits[kMotion])) + 3, true);
    const int32_t T = pool.tonicIndex;
    const int32_t P = pool.count;
    const int32_t N = static_cast<int32_t>(pool.size());
    const std::vector<float> occ = occupancy(ctx, L);

    // Notes mostly repeat the last pitch or leap within the lower part of the pool.
    int32_t previous = T + idea.randInt(0, 2);
    const int32_t want = clampInt(static_cast<int32_t>(std::lroundf(4.0f * density(ctx))) + 3, 2, L);
    std::vector<PhraseNote> base;
    for (int32_t s : chooseOnsets(grid, idea, want, L, ctx.traits[kSyncopate], occ, 0, true)) {
        PhraseNote note;
        if (idea.uniform() < 0.45f) {
            note.poolIndex = previous;
        } else {
            note.poolIndex = clampInt(T + idea.randInt(0, std::min(P, 4)), 0, N - 1);
            previous = note.poolIndex;
        }
        note.step = s;
        note.length = 1.0f;
        note.velocity = s == 0 ? 0.8f : 0.66f;
        note.accent = s == 0;
        note.chance = 1.0f;
        base.push_back(note);
    }
    setLengths(base, L, legato, maxLength);

    int32_t lastGroup = -1;
    std::vector<PhraseNote> work = base;
    for (int32_t w = 0; w < grid.totalSteps; w += W) {
        const int32_t limit = std::min(w + W, grid.totalSteps);
        for (int32_t t = w; t < limit; t += L) {
            const int32_t group = (t / S) / 4;
            if (group != lastGroup) {
                const int32_t g = group % 4;
                // Every sixteen bars the loop itself may change for the rest of the song.
                if (group > 0 && g == 0 && dev.chance(0.7f * develop)) nudgeDegree(base, dev, T, N - 1);
                work = base;
                lastGroup = group;
                makeVariant(work, g, dev, T, N);
                setLengths(work, L, legato, maxLength);
            }
            renderPhrase(work, t, limit, pool, events, 1.0f);
        }
    }
}

}  // namespace vk
