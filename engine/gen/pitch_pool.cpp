// Weighted choice of a line's degrees, and weighted onset choice without replacement.
#include "engine/gen/pitch_pool.h"

#include <algorithm>

#include "engine/theory/pitch.h"

namespace vk {

int32_t PitchPool::clampIndex(int32_t i) const {
    const int32_t n = size();
    if (n == 0) return 0;
    if (i > n - 1) return n - 1;
    return i < 0 ? 0 : i;
}

int32_t PitchPool::at(int32_t i) const { return degrees.empty() ? 0 : degrees[clampIndex(i)]; }

PitchPool buildPitchPool(const HarmonyView& view, Rng& rng, int32_t want, bool avoidClashes) {
    const Scale& sc = view.scale;
    const int32_t n = sc.count;
    // At least three degrees and at most the scale's count: with seven degrees a want of 2 gives 3
    // and a want of 9 gives 7.
    const int32_t count = want > n ? n : (want < 3 ? 3 : want);

    struct Weighted {
        float weight;
        int32_t degree;
    };
    std::vector<Weighted> w;
    w.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        // The draw is taken for every degree, the tonic included, so the build always uses n draws
        // here; it scales the pitch-class weight by 0.75 to 1.25.
        const float u = rng.uniform();
        float weight = (0.75f + 0.5f * u) * semitoneWeights[floorMod(sc.semitones[i], 12)];
        if (avoidClashes) {
            // A degree that rubs against many bars' chords is made rare, not forbidden.
            int32_t clashes = 0;
            for (int32_t b = 0; b < view.bars; ++b)
                if (view.isAvoidNote(b, i)) ++clashes;
            // Weight falls with the share of bars that clash, to a tenth when every bar does: 4
            // clashing bars of 16 keep 1 - 0.9 * 0.25 = 0.775 of it.
            weight *= 1.0f - 0.9f * static_cast<float>(clashes) / static_cast<float>(view.bars);
        }
        if (i == 0) weight = 10.0f;  // the tonic always belongs to the line
        w.push_back({weight, i});
    }
    // Heaviest first, ties in degree order; no other weight exceeds 1.25, so the tonic's 10 puts
    // it first and among the count degrees taken below.
    std::stable_sort(w.begin(), w.end(), [](const Weighted& a, const Weighted& b) { return a.weight > b.weight; });

    PitchPool pool;
    // Each chosen degree is tried an octave down, in place and an octave up, kept within lo..hi:
    // with seven degrees lo is -4 and hi 10, so chosen 0, 2 and 4 give -3, 0, 2, 4, 7, 9 and
    // tonicIndex 1.
    const int32_t lo = -(n / 2) - 1;
    const int32_t hi = n + n / 2;
    for (int32_t o = -1; o <= 1; ++o)
        for (int32_t k = 0; k < count; ++k) {
            const int32_t d = o * n + w[k].degree;
            if (d >= lo && d <= hi) pool.degrees.push_back(d);
        }
    std::sort(pool.degrees.begin(), pool.degrees.end());
    const auto tonic = std::find(pool.degrees.begin(), pool.degrees.end(), 0);
    pool.tonicIndex = static_cast<int32_t>(tonic - pool.degrees.begin());
    pool.count = count;
    return pool;
}

std::vector<int32_t> chooseOnsets(const Grid& grid, Rng& rng, int32_t want, int32_t length, float syncopate,
                                  const std::vector<float>& occ, int32_t offset, bool forceFirst) {
    std::vector<int32_t> result;
    if (length <= 0) return result;
    std::vector<float> w(static_cast<size_t>(length));
    const int64_t occSize = static_cast<int64_t>(occ.size());
    for (int32_t i = 0; i < length; ++i) {
        const float m = metricWeight(grid, offset + i);
        // A position with m = 1 weighs 1.02 at SYNCOPATE 0 and 0.12 at 1; one with m = 0 goes from
        // 0.02 to 0.92.
        const float base = m * m + 0.02f;
        // SYNCOPATE moves the weight from strong to weak positions.
        w[i] = base + ((1.0f - m) * 0.8f + 0.12f - base) * syncopate;
        const int64_t k = static_cast<int64_t>(offset) + i;
        // Occupancy is read at the absolute step; steps outside it keep their weight, a fully
        // occupied one keeps 15%.
        if (k >= 0 && k < occSize) w[i] *= 1.0f - 0.85f * occ[static_cast<size_t>(k)];
    }
    if (forceFirst) {
        result.push_back(0);
        w[0] = 0.0f;
    }
    want = std::min(want, length);
    while (static_cast<int32_t>(result.size()) < want) {
        const int k = weightedPick(rng, w);
        // weightedPick returns 0 when no weight is positive, and that weight is then zero, so the
        // loop ends with fewer onsets than wanted.
        if (w[k] <= 0.0f) break;
        result.push_back(k);
        w[k] = 0.0f;
        // Neighbours of an onset are damped, never forbidden.
        if (k > 0) w[k - 1] *= 0.45f;
        if (k + 1 < length) w[k + 1] *= 0.45f;
    }
    std::sort(result.begin(), result.end());
    return result;
}

}  // namespace vk
