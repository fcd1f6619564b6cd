// MELODY style 1: an arpeggiator-like cycle of pool positions played on every step
// (every half beat when sparse). The seed fixes the pool and the cycle; the varySeed
// decides how the cycle develops and where single notes leap an octave near the climax.
#include <algorithm>
#include <cmath>

#include "engine/gen/generators.h"
#include "engine/gen/pitch_pool.h"

namespace vk {

namespace {

// Cycle lengths by POLYMETER: even lengths sit in the bar, odd ones drift against it.
struct CycleLengths {
    const char* name;
    float belowPolymeter;  // row applies while POLYMETER is below this
    int32_t first, second;
};

inline constexpr CycleLengths cycleLengthTable[3] = {
    {"in the bar", 0.25f, 4, 8},
    {"in threes", 0.6f, 3, 6},
    {"drifting", 2.0f, 5, 7},
};

enum CyclePattern : int32_t { kUp = 0, kUpDown, kSkipping, kPedal, kRandom };

int32_t cycleLength(float polymeter, Rng& idea) {
    const bool first = idea.uniform() < 0.5f;
    for (const CycleLengths& row : cycleLengthTable)
        if (polymeter < row.belowPolymeter) return first ? row.first : row.second;
    return first ? cycleLengthTable[2].first : cycleLengthTable[2].second;
}

// Entry i of a pattern over pool offsets 0..span-1 above the tonic; only the random
// pattern draws.
int32_t patternEntry(int32_t pattern, int32_t i, int32_t span, Rng& idea) {
    switch (pattern) {
        case kUp: return i % span;
        case kUpDown: {
            const int32_t period = std::max(2 * span - 2, 1);
            const int32_t m = i % period;
            return m < span ? m : period - m;
        }
        case kSkipping: return (2 * i) % span;
        case kPedal: return i % 2 == 0 ? 0 : (i / 2) % std::max(span - 1, 1) + 1;
        default:
            if (i == 0) return 0;
            return std::min(static_cast<int32_t>(std::floor(idea.uniform() * static_cast<float>(span))), span - 1);
    }
}

int32_t developInterval(float develop) {
    if (develop > 0.66f) return 1;
    if (develop > 0.33f) return 2;
    return 4;
}

}  // namespace

void melodyArpCycle(const GenContext& ctx, std::vector<NoteEvent>& out) {
    const Grid& g = ctx.grid;
    const float motion = ctx.traits[kMotion];
    const float develop = ctx.traits[kDevelop];
    const float polymeter = ctx.traits[kPolymeter];
    const float glide = ctx.traits[kGlide];

    Rng idea(ctx.seed);
    // The pool itself avoids degrees that rub against the harmony: the cycle runs on
    // every step and is never corrected afterwards.
    const PitchPool pool = buildPitchPool(ctx.harmony, idea, static_cast<int32_t>(std::lroundf(1.5f * motion)) + 4, true);
    const int32_t T = pool.tonicIndex;
    const int32_t P = pool.count;
    const float c = density(ctx);
    const int32_t stride = c < 0.3f ? halfBeatSteps(g) : 1;

    const int32_t cycleLen = cycleLength(polymeter, idea);
    const int32_t pattern = std::min(static_cast<int32_t>(std::floor(5.0f * idea.uniform())), 4);
    const int32_t span = std::min(P + 1, 5);
    std::vector<int32_t> cyc(static_cast<size_t>(cycleLen));
    std::vector<bool> rest(static_cast<size_t>(cycleLen), false);
    // Each entry draws its pattern value first and then its rest flag; entry 0 always sounds.
    for (int32_t i = 0; i < cycleLen; ++i) {
        cyc[static_cast<size_t>(i)] = patternEntry(pattern, i, span, idea);
        if (i > 0) rest[static_cast<size_t>(i)] = idea.chance(0.35f * ctx.traits[kSyncopate]);
    }

    Rng dev(ctx.varySeed);
    const int32_t S = g.stepsPerBar;
    const int32_t developSteps = developInterval(develop) * S;
    const float length = static_cast<float>(stride) * (0.5f + 0.5f * glide);
    const bool slide = glide > 0.6f;
    // k counts positions, rests included: it is read at a position and raised after it,
    // so a restart lands the four-bar group on entry 0.
    int32_t k = 0;
    for (int32_t pos = 0; pos < g.totalSteps; pos += stride, ++k) {
        if (pos % (4 * S) == 0 && polymeter <= 0.5f) k = 0;
        if (pos > 0 && pos % developSteps == 0 && develop > 0.08f) {
            const int32_t j = std::min(static_cast<int32_t>(std::floor(dev.uniform() * static_cast<float>(cycleLen))),
                                       cycleLen - 1);
            const int32_t dir = dev.chance(0.5f) ? 1 : -1;
            int32_t& entry = cyc[static_cast<size_t>(j)];
            entry = clampInt(entry + dir, 0, span);
        }
        const int32_t e = k % cycleLen;
        if (rest[static_cast<size_t>(e)]) continue;

        const int32_t bar = pos / S;
        // Bars 8-11 of every sixteen lift the figure a pool step for contrast.
        int32_t index = T + cyc[static_cast<size_t>(e)] + (lineOfBar(bar) == 2 ? 1 : 0);
        // Near the climax single notes leap an octave, placed by a hash so draws stay put.
        if (phraseArc(ctx, bar) > 0.75f &&
            hashUniform(deriveSeed(deriveSeed(ctx.varySeed, static_cast<uint32_t>(pos)), tag::kArpOctaveLift)) < 0.2f)
            index += P;

        NoteEvent ev;
        ev.pos = pos;
        ev.length = length;
        ev.note = pool.at(index);
        ev.velocity = e == 0 ? 0.86f : 0.58f + 0.12f * metricWeight(g, pos);
        ev.accent = e == 0 ? 1 : 0;
        ev.slide = slide ? 1 : 0;
        out.push_back(ev);
    }
}

}  // namespace vk
