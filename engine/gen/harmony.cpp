// Chord progressions for a song: picked from the tables, laid out over the bars.
#include "engine/gen/harmony.h"

#include <algorithm>

#include "engine/gen/context.h"
#include "engine/theory/pitch.h"
#include "engine/theory/scales.h"

namespace vk {

// A root passes when the parent degree four above it lies seven semitones higher; on a scale with
// fewer degrees than its parent, the root's pitch class must also be one of the scale's semitones.
bool chordIsValid(const Song& song, int32_t d) {
    const Scale& s = scaleAt(song.scale);
    const Scale& p = scaleTable[s.parent];
    if (degreeSemitone(p, d + 4) - degreeSemitone(p, d) != 7) return false;
    if (s.count == p.count) return true;
    // floorMod keeps the pitch class in 0..11 even when the degree's semitone lies outside one
    // octave.
    const int pc = floorMod(degreeSemitone(p, d), 12);
    for (int i = 0; i < s.count; ++i)
        if (s.semitones[i] == pc) return true;
    return false;
}

namespace {

template <size_t N>
bool allValid(const Song& song, const int32_t (&roots)[N]) {
    return std::all_of(roots, roots + N, [&](int32_t d) { return chordIsValid(song, d); });
}

}  // namespace

std::vector<int32_t> pickProgression(const Song& song, Rng& rng, int32_t length, bool minor) {
    // Each attempt draws one uniform, so how much the caller's rng advances depends on how many
    // rows fail; after 24 misses the song falls back to the tonic alone.
    for (int attempt = 0; attempt < 24; ++attempt) {
        const float u = rng.uniform();
        if (length == 4) {
            const int rows = minor ? 9 : 8;
            // The min keeps the row inside the table: with 9 minor rows, u = 0.95 gives 8.55, so
            // row 8.
            const int row = std::min(static_cast<int>(u * static_cast<float>(rows)), rows - 1);
            const int32_t(&roots)[4] = minor ? minorProgressions4[row].roots : majorProgressions4[row].roots;
            if (allValid(song, roots)) return {roots[0], roots[1], roots[2], roots[3]};
        } else {
            const int row = std::min(static_cast<int>(u * 4.0f), 3);
            const int32_t(&roots)[2] = minor ? minorProgressions2[row].roots : majorProgressions2[row].roots;
            if (allValid(song, roots)) return {roots[0], roots[1]};
        }
    }
    return {0};
}

void newHarmony(Song& song, Rng& rng, int32_t type, const float traits[kTraitCount]) {
    const float motion = traits[kMotion];
    const float develop = traits[kDevelop];
    const bool minor = isMinorScale(scaleTable[scaleAt(song.scale).parent]);
    std::vector<int32_t> prog = {0};
    int32_t d = 1;  // bars per chord
    switch (type) {
        case 0:
            break;
        case 1: {
            // This draw comes before the pick, so this case takes one more value from rng than the
            // others.
            const float u = rng.uniform();
            prog = pickProgression(song, rng, u < 0.5f ? 2 : 4, minor);
            d = song.bars >= 16 ? 4 : 2;
            break;
        }
        case 2:
            prog = pickProgression(song, rng, 4, minor);
            d = motion > 0.6f ? 1 : 2;
            break;
        case 3:
            // Below 0.4 MOTION every bar stays on the tonic and nothing is drawn.
            if (motion >= 0.4f) {
                prog = pickProgression(song, rng, 2, minor);
                d = motion > 0.75f ? 2 : 4;
            }
            break;
        case 4:
            // A song that rests on the subdominant, now and then, in major only.
            if (!minor) {
                // Only major songs draw here; minor ones leave rng untouched.
                const float u = rng.uniform();
                if (u < 0.3f && chordIsValid(song, 3)) prog = {3};
            }
            break;
        default:
            prog = pickProgression(song, rng, 4, minor);
            d = motion > 0.5f ? 1 : 2;
            break;
    }
    const int32_t n = static_cast<int32_t>(prog.size());
    for (int32_t b = 0; b < kMaxBars; ++b) {
        // The index walks the progression d bars at a time: n = 4, d = 2 puts bar 5 on chord (5 /
        // 2) % 4 = 2; a one-chord progression stays on index 0.
        int32_t k = (b / d) % n;
        // The third line of every sixteen bars starts the progression half-way: contrast.
        if (n == 4 && develop > 0.45f && lineOfBar(b) == 2) k = (b / d + 2) % n;
        song.chordDegree[b] = static_cast<uint8_t>(prog[k]);
        song.chordQuality[b] = 0;
    }
}

}  // namespace vk
