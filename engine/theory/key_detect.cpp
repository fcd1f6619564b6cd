// Key fit and key finding over a clip's pitch-class durations.
#include "engine/theory/key_detect.h"

#include <algorithm>
#include <cmath>

#include "engine/theory/scales.h"

namespace vk {
namespace {

// Grace notes and staccato stabs still say something about the key.
constexpr double kMinNoteWeight = 0.05;

// The Krumhansl-Kessler probe-tone ratings, tonic first.
struct KeyProfile {
    const char* name;
    int32_t scale;  // scale table row the profile names
    double rating[12];
};

inline constexpr KeyProfile keyProfiles[2] = {
    {"Major", 0, {6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88}},
    {"Minor", 1, {6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17}},
};

// NaN and negative lengths (none from a parsed file, but a clip can come from
// anywhere) weigh the minimum, so every sum stays finite and non-negative.
double noteWeight(const TimedNote& n) {
    return n.length > kMinNoteWeight ? n.length : kMinNoteWeight;
}

int pitchClass(int pitch) { return floorMod(pitch, 12); }

}  // namespace

float inScaleFraction(const std::vector<TimedNote>& notes, int32_t key, int32_t scale) {
    const Scale& s = scaleAt(scale);
    bool member[12] = {};
    for (int i = 0; i < s.count; ++i) member[s.semitones[i]] = true;
    // The key is taken apart from the pitch so that an out-of-range key cannot overflow.
    const int tonic = pitchClass(key);

    double total = 0.0;
    double inside = 0.0;
    for (const TimedNote& n : notes) {
        const double w = noteWeight(n);
        total += w;
        if (member[pitchClass(pitchClass(n.pitch) - tonic)]) inside += w;
    }
    if (total <= 0.0) return 1.0f;
    return static_cast<float>(inside / total);
}

bool detectKey(const std::vector<TimedNote>& notes, int32_t& key, int32_t& scale) {
    if (notes.size() < 3) return false;

    double h[12] = {};
    for (const TimedNote& n : notes) h[pitchClass(n.pitch)] += noteWeight(n);
    double meanH = 0.0;
    for (double v : h) meanH += v;
    meanH /= 12.0;

    double centred[2][12];
    double profileSq[2] = {};
    for (int k = 0; k < 2; ++k) {
        double mean = 0.0;
        for (double r : keyProfiles[k].rating) mean += r;
        mean /= 12.0;
        for (int j = 0; j < 12; ++j) {
            centred[k][j] = keyProfiles[k].rating[j] - mean;
            profileSq[k] += centred[k][j] * centred[k][j];
        }
    }

    // Strictly greater: an earlier tonic wins a tie, and major wins over minor.
    double best = -1e9;
    int32_t bestKey = 0;
    int32_t bestScale = 0;
    for (int t = 0; t < 12; ++t) {
        for (int k = 0; k < 2; ++k) {
            double dot = 0.0;
            double xSq = 0.0;
            for (int j = 0; j < 12; ++j) {
                const double x = h[(t + j) % 12] - meanH;
                dot += x * centred[k][j];
                xSq += x * x;
            }
            const double r = xSq == 0.0 ? 0.0 : dot / std::sqrt(profileSq[k] * xSq);
            if (r > best) {
                best = r;
                bestKey = t;
                bestScale = keyProfiles[k].scale;
            }
        }
    }
    key = bestKey;
    scale = bestScale;
    return true;
}

}  // namespace vk
