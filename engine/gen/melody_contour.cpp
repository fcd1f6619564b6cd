// MELODY style 2: a slow line of long held degrees over a four-bar phrase, its
// segments split while the song's arc rises and merged while it falls.
//
// Reading used throughout the melody styles: a chance that stands after other
// conditions is drawn only when those conditions already hold (the conditions read
// left to right and stop at the first that fails).
#include "engine/gen/melody_contour.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "engine/gen/follow.h"
#include "engine/gen/generators.h"
#include "engine/random/rng.h"

namespace vk {

namespace {

struct ContourKind {
    const char* name;
    int32_t degree;
    float weight;
};

// The degree the line opens on: the tonic most often, else the third or the fifth.
constexpr ContourKind contourKinds[] = {
    {"tonic", 0, 0.5f},
    {"third", 2, 0.25f},
    {"fifth", 4, 0.25f},
};

size_t firstHighest(const std::vector<ContourSegment>& segs) {
    size_t best = 0;
    for (size_t i = 1; i < segs.size(); ++i)
        if (segs[i].degree > segs[best].degree) best = i;
    return best;
}

}  // namespace

// Cuts the phrase at a few two-beat boundaries and walks a contour over the segments:
// an optional upward leap first, after which the line only falls, else steps.
std::vector<ContourSegment> buildContour(const GenContext& ctx, Rng& idea, int32_t n) {
    const Grid& g = ctx.grid;
    const int32_t phraseLength = 4 * g.stepsPerBar;
    const int32_t cuts = static_cast<int32_t>(std::lroundf(2.0f * density(ctx)));
    const float motion = ctx.traits[kMotion];

    std::vector<int32_t> candidates;
    for (int32_t pos = 2 * g.stepsPerBeat; pos < phraseLength; pos += 2 * g.stepsPerBeat) candidates.push_back(pos);
    shuffle(candidates, idea);
    std::vector<int32_t> starts{0};
    const size_t take = std::min(static_cast<size_t>(cuts + 1), candidates.size());
    starts.insert(starts.end(), candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(take));
    std::sort(starts.begin(), starts.end());

    float weights[std::size(contourKinds)];
    for (size_t i = 0; i < std::size(contourKinds); ++i) weights[i] = contourKinds[i].weight;
    int32_t e = contourKinds[weightedPick(idea, weights, std::size(contourKinds))].degree;

    std::vector<ContourSegment> segs;
    bool leapt = false;
    for (size_t i = 0; i < starts.size(); ++i) {
        const int32_t end = i + 1 < starts.size() ? starts[i + 1] : phraseLength;
        segs.push_back({starts[i], end - starts[i], e});
        // The walk also takes its step after the last segment; that degree is never used.
        int32_t h;
        if (i == 0 && idea.chance(0.3f + 0.5f * motion)) {
            h = idea.uniform() < 0.5f ? 4 : (idea.uniform() < 0.5f ? n : 3);
            leapt = true;
        } else {
            const float l = idea.uniform();
            if (!leapt && idea.chance(0.55f)) h = l < 0.75f ? 1 : 2;
            else h = l < 0.75f ? -1 : -2;
        }
        e = clampInt(e + h, -2, n + 3);
    }
    return segs;
}

// Rising arc: the longest splittable segment is halved on the half-beat grid, its
// second half stepping towards the segment after it; the peak may rise.
void growContour(std::vector<ContourSegment>& segs, Rng& dev, int32_t halfBeat, int32_t n) {
    int best = -1;
    for (size_t i = 0; i < segs.size(); ++i)
        if (segs[i].length >= 2 * halfBeat && (best < 0 || segs[i].length > segs[best].length)) best = static_cast<int>(i);
    if (best >= 0) {
        const ContourSegment s = segs[best];
        const int32_t half = s.length / 2;
        const int32_t b = std::max(halfBeat, half - half % halfBeat);
        const size_t next = static_cast<size_t>(best) + 1 < segs.size() ? best + 1 : 0;
        const int32_t other = segs[next].degree;
        const int32_t dir = other > s.degree ? 1 : (other < s.degree ? -1 : (dev.chance(0.5f) ? 1 : -1));
        segs[best].length = b;
        segs.insert(segs.begin() + best + 1, ContourSegment{s.start + b, s.length - b, s.degree + dir});
    }
    if (dev.chance(0.45f)) {
        ContourSegment& top = segs[firstHighest(segs)];
        if (top.degree < n + 4) top.degree += 1;
    }
}

// Falling arc: the shortest inner segment is absorbed by the one before it; the peak may sink.
void shrinkContour(std::vector<ContourSegment>& segs, Rng& dev) {
    if (segs.size() <= 2) return;
    size_t shortest = 1;
    for (size_t i = 2; i < segs.size(); ++i)
        if (segs[i].length < segs[shortest].length) shortest = i;
    segs[shortest - 1].length += segs[shortest].length;
    segs.erase(segs.begin() + static_cast<std::ptrdiff_t>(shortest));
    if (dev.chance(0.4f)) segs[firstHighest(segs)].degree -= 1;
}

void melodyContour(const GenContext& ctx, std::vector<NoteEvent>& events) {
    const Grid& g = ctx.grid;
    const int32_t S = g.stepsPerBar;
    const int32_t halfBeat = halfBeatSteps(g);
    const int32_t n = ctx.harmony.scale.count;
    const float develop = ctx.traits[kDevelop];
    const float glide = ctx.traits[kGlide];
    const int32_t every = develop < 0.3f ? 2 : 1;
    const int32_t edits = develop > 0.6f ? 2 : 1;
    const float slideChance = 0.3f + 0.7f * glide;
    const int32_t bars = g.bars;

    Rng idea(ctx.seed);
    Rng dev(ctx.varySeed);
    std::vector<ContourSegment> segs = buildContour(ctx, idea, n);

    for (int32_t p = 0; 4 * p < bars; ++p) {
        if (p > 0 && develop > 0.05f && p % every == 0) {
            const bool grow = phraseArc(ctx.arcBars, ctx.develop, 4 * p + 1) >
                              phraseArc(ctx.arcBars, ctx.develop, 4 * p - 3) + 0.004f;
            for (int32_t k = 0; k < edits; ++k) {
                if (grow) growContour(segs, dev, halfBeat, n);
                else shrinkContour(segs, dev);
            }
        }

        // The third four-bar line of every sixteen is the contrast: the same contour, higher.
        const int32_t lift = p % 4 == 2 ? 2 : 0;
        const size_t first = events.size();
        for (size_t o = 0; o < segs.size(); ++o) {
            const int32_t pos = 4 * p * S + segs[o].start;
            if (pos >= g.totalSteps) continue;
            const int32_t bar = pos / S;
            int32_t d = segs[o].degree + lift;
            // Notes heard on the bar line or held for two beats must belong to the bar's chord.
            if (segs[o].start % S == 0 || segs[o].length >= 2 * g.stepsPerBeat) d = ctx.harmony.nearestChordTone(bar, d);
            NoteEvent ev;
            ev.pos = pos;
            ev.length = static_cast<float>(segs[o].length);
            ev.note = d;
            ev.velocity = phraseArc(ctx.arcBars, ctx.develop, bar) * 0.25f + 0.6f;
            ev.accent = o == 0 ? 1 : 0;
            events.push_back(ev);
        }

        for (size_t i = first; i < events.size(); ++i) {
            const bool hasNext = i + 1 < events.size();
            const int32_t step = hasNext ? std::abs(events[i + 1].note - events[i].note) : 0;
            if (hasNext && (step == 1 || step == 2) && glide > 0.25f && dev.chance(slideChance)) events[i].slide = 1;
            else events[i].velocity *= 0.92f;
        }
    }
}

}  // namespace vk
