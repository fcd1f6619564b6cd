// The generation context, the harmony queries, metric weight, phrase arc and style choice.
#include "engine/gen/context.h"

#include <cmath>
#include <cstring>

#include "engine/theory/pitch.h"

namespace vk {

Grid::Grid(int32_t grid, int32_t songBars) {
    gridSteps = vk::gridSteps(grid);
    // Only a 32-step grid is stretched; it is composed on 16 steps per bar.
    stretch = gridSteps == 32 ? 2 : 1;
    stepsPerBar = gridSteps / stretch;
    // Four beats per bar are assumed: 16 steps give 4, and 12 give 3.
    stepsPerBeat = stepsPerBar / 4;
    bars = clampInt(songBars, 1, kMaxBars);
    totalSteps = stepsPerBar * bars;
}

Grid::Grid(const Song& song, int part) : Grid(song.parts[clampInt(part, 0, kPartCount - 1)].grid, song.bars) {}

HarmonyView::HarmonyView(const Song& s)
    : song(s), scale(scaleAt(s.scale)), parent(scaleTable[scaleAt(s.scale).parent]), bars(composeBars(s)) {
    assignFromSong();
}

void HarmonyView::assign(const Harmony& h) {
    // Both copies take all `kMaxBars` entries, including bars past `bars`.
    std::memcpy(chordDegree, h.chordDegree, sizeof chordDegree);
    std::memcpy(chordQuality, h.chordQuality, sizeof chordQuality);
}

void HarmonyView::assignFromSong() {
    std::memcpy(chordDegree, song.chordDegree, sizeof chordDegree);
    std::memcpy(chordQuality, song.chordQuality, sizeof chordQuality);
}

int32_t HarmonyView::chordRootPc(int32_t b) const {
    // Chord degrees are degrees of the parent scale. `floorMod` folds the semitone into 0..11.
    return floorMod(degreeSemitone(parent, chordDegree[clampBar(b)]), 12);
}

std::array<int32_t, 3> HarmonyView::chordTones(int32_t b) const {
    const int d = chordDegree[clampBar(b)];
    // The chord stacks thirds on the parent scale: degrees d, d+2 and d+4.
    return {floorMod(degreeSemitone(parent, d), 12), floorMod(degreeSemitone(parent, d + 2), 12),
            floorMod(degreeSemitone(parent, d + 4), 12)};
}

bool HarmonyView::isChordTone(int32_t b, int32_t d) const {
    // `d` is a degree of the song's scale, compared with the parent-built chord by pitch class
    // alone.
    const int pc = floorMod(degreeSemitone(scale, d), 12);
    for (int t : chordTones(b))
        if (t == pc) return true;
    return false;
}

// A semitone above a chord tone rubs against it.
bool HarmonyView::isAvoidNote(int32_t b, int32_t d) const {
    const int pc = floorMod(degreeSemitone(scale, d), 12);
    const auto tones = chordTones(b);
    // Chord tones are checked first, so a pitch class that is a chord tone is never an avoid note,
    // even when it lies a semitone above another chord tone.
    for (int t : tones)
        if (t == pc) return false;
    for (int t : tones)
        if (floorMod(pc - t, 12) == 1) return true;
    return false;
}

int32_t HarmonyView::nearestChordTone(int32_t b, int32_t d) const {
    // The search works outward from `d`, trying below before above at each distance. It gives up
    // and returns `d` after `scale.count` steps.
    for (int i = 0; i <= scale.count; ++i) {
        if (isChordTone(b, d - i)) return d - i;
        if (isChordTone(b, d + i)) return d + i;
    }
    return d;
}

// The root within about half an octave of the tonic, so bass lines stay in one register.
int32_t HarmonyView::rootDegree(int32_t b) const {
    int r = chordRootPc(b);
    // Pitch classes 7..11 fold to -5..-1, so pc 9 becomes -3 and resolves to a degree below the
    // tonic.
    if (r > 6) r -= 12;
    return nearestDegree(scale, r);
}

int32_t HarmonyView::fifthDegree(int32_t b) const {
    int r = chordRootPc(b);
    if (r > 6) r -= 12;
    const int d = chordDegree[clampBar(b)];
    // The fifth's size comes from the chord's own degrees: 7 semitones for a perfect fifth, 6 for
    // a diminished one.
    const int fifth = degreeSemitone(parent, d + 4) - degreeSemitone(parent, d);
    // The fifth is measured from the folded root, so it lies above that root and not above the
    // tonic.
    return nearestDegree(scale, r + fifth);
}

bool HarmonyView::isStaticHarmony() const {
    if (bars <= 1) return true;
    for (int b = 1; b < bars; ++b)
        if (chordDegree[b] != chordDegree[0]) return false;
    return true;
}

bool HarmonyView::chordChangesAt(int32_t b) const {
    return b >= 1 && b < bars && chordDegree[b - 1] != chordDegree[b];
}

GenContext::GenContext(const Song& s, int p)
    : song(s),
      part(clampInt(p, 0, kPartCount - 1)),
      grid(s, part),
      harmony(s),
      arcBars(composeBars(s)),
      develop(0.0f),
      traits{},
      seed(s.parts[part].seed),
      varySeed(s.parts[part].varySeed) {
    for (int i = 0; i < kTraitCount; ++i) traits[i] = clamp01(s.parts[part].traits[i]);
    develop = traits[kDevelop];
}

float metricWeight(const Grid& grid, int32_t s) {
    const int B = grid.stepsPerBar;
    // The floored remainder maps negative steps into the bar, so step -1 on 16 steps is 15.
    const int r = s - B * floorDiv(s, B);
    if (r == 0) return 1.0f;
    const int T = grid.stepsPerBeat;
    const int e = r % T;
    // A quotient of 2 is the third beat.
    if (e == 0) return r / T == 2 ? 0.8f : 0.6f;
    // On 4 steps per beat, offset 2 gives 0.4 and offsets 1 and 3 give 0.2. On 6 steps, offset 3
    // gives 0.4, other even offsets 0.3, and odd offsets 0.15.
    if (T % 2 == 0 && e == T / 2) return 0.4f;
    if (T == 6) return e % 2 == 0 ? 0.3f : 0.15f;
    if (T == 3) return 0.3f;
    return 0.2f;
}

float phraseArc(int32_t A, float v, int32_t bar) {
    const float x = (static_cast<float>(bar) + 0.5f) / static_cast<float>(A);
    // `x` is the bar's centre as a share of the song. The shape climbs from 0 to 1 by 0.72, then
    // sinks to 0.35 at the end.
    const float shape = x < 0.72f ? smoothstep(x / 0.72f) : 1.0f - 0.65f * smoothstep((x - 0.72f) / 0.28f);
    // The four-bar lean adds 0, 0.033, 0.067 or 0.1. For 16 bars, develop 0.5 and bar 11, `x` is
    // about 0.719 and the shape is about 1, giving 0.45 + 0.3 + 0.1 = 0.85.
    return clamp01((0.5f * v + 0.2f) * shape + 0.3f + static_cast<float>(bar % 4) * 0.1f / 3.0f);
}

namespace {
// A perfect match gives 1.015. The 0.015 floor keeps even distant styles drawable.
float styleWeight(float q) { return std::exp(-3.5f * q) + 0.015f; }
float sq(float x) { return x * x; }
}  // namespace

int32_t chooseStyle(int32_t part, const float t[kTraitCount], Rng& rng) {
    float w[7] = {};
    int n = 0;
    if (part == kPad) {
        for (const PadStylePrototype& r : padStylePrototypes) {
            const float q = sq(t[kDensity] - r.density) + sq(t[kMotion] - r.motion) + sq(t[kDevelop] - r.develop) +
                            sq(t[kColour] - r.colour);
            w[n++] = styleWeight(q);
        }
    } else {
        const LineStylePrototype* rows = part == kBass ? bassStylePrototypes : melodyStylePrototypes;
        const int count = styleCounts[part == kBass ? kBass : kMelody];
        for (int i = 0; i < count; ++i) {
            const LineStylePrototype& r = rows[i];
            const float q = sq(t[kDensity] - r.density) + sq(t[kMotion] - r.motion) + sq(t[kDevelop] - r.develop) +
                            sq(t[kPolymeter] - r.polymeter) + sq(t[kSyncopate] - r.syncopate);
            w[n++] = styleWeight(q);
        }
    }
    // Exactly one weighted draw over the `n` weights filled above.
    return weightedPick(rng, w, static_cast<size_t>(n));
}

}  // namespace vk
