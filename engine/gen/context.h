// The frame every generator works in: the part's meter, the harmony it writes on,
// its clamped CHARACTER and seeds, and the small helpers all styles share.
#pragma once

#include <array>
#include <cstdint>

#include "engine/gen/follow.h"
#include "engine/random/rng.h"
#include "engine/song.h"
#include "engine/theory/scales.h"

namespace vk {

// The bar count the engine composes with: a song of 0 or more than 64 bars would
// otherwise divide by zero or run past the 64 harmony entries and 2048 steps.
inline int32_t composeBars(const Song& song) { return clampInt(song.bars, 1, kMaxBars); }

// Meter of the part being written. "1/32" parts are composed on sixteenths and
// stretched by two on write-back.
struct Grid {
    int32_t gridSteps = 16;   // song steps per bar
    int32_t stretch = 1;      // 2 on "1/32"
    int32_t stepsPerBar = 16; // generator steps per bar
    int32_t stepsPerBeat = 4;
    int32_t bars = 16;
    int32_t totalSteps = 256;

    Grid() = default;
    Grid(int32_t grid, int32_t bars);
    Grid(const Song& song, int part);
};

// One bar's worth of harmony for every bar: parent-scale chord roots and qualities.
struct Harmony {
    uint8_t chordDegree[kMaxBars] = {};
    uint8_t chordQuality[kMaxBars] = {};
};

// The harmony a part is written on: the song's, or the one read from its reference.
// Every query reads these copies, never the song.
struct HarmonyView {
    const Song& song;
    const Scale& scale;       // the song's scale row
    const Scale& parent;      // the row chords are built on
    int32_t bars;             // the song's bars, 1..64
    uint8_t chordDegree[kMaxBars];
    uint8_t chordQuality[kMaxBars];

    explicit HarmonyView(const Song& s);

    void assign(const Harmony& h);
    void assignFromSong();

    int32_t clampBar(int32_t b) const { return clampInt(b, 0, bars - 1); }
    int32_t chordRootPc(int32_t b) const;
    std::array<int32_t, 3> chordTones(int32_t b) const;  // root, third, fifth pitch classes
    bool isChordTone(int32_t b, int32_t d) const;
    bool isAvoidNote(int32_t b, int32_t d) const;
    int32_t nearestChordTone(int32_t b, int32_t d) const;
    int32_t rootDegree(int32_t b) const;
    int32_t fifthDegree(int32_t b) const;
    bool isStaticHarmony() const;
    bool chordChangesAt(int32_t b) const;
};

struct GenContext {
    const Song& song;
    int32_t part;             // 0 MELODY, 1 BASS, 2 PAD
    Grid grid;
    HarmonyView harmony;
    int32_t arcBars;
    float develop;
    FollowInfo followInfo;
    float traits[kTraitCount];
    uint32_t seed;
    uint32_t varySeed;

    GenContext(const Song& s, int part);
    GenContext(const GenContext&) = delete;
    GenContext& operator=(const GenContext&) = delete;
};

// How strongly a generator step falls in the bar: 1 downbeat, 0.8 third beat,
// 0.6 other beats, 0.4 half beats, less between.
float metricWeight(const Grid& grid, int32_t step);

inline int32_t halfBeatSteps(const Grid& grid) { return grid.stepsPerBeat / 2 > 1 ? grid.stepsPerBeat / 2 : 1; }

inline float clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }
inline float smoothstep(float x) {
    const float y = clamp01(x);
    return y * y * (3.0f - 2.0f * y);
}
inline float lerp(float a, float b, float t) { return a + (b - a) * t; }
inline int32_t barOfSlot(int32_t slot) { return slot / 16; }
inline int32_t lineOfBar(int32_t bar) { return (bar / 4) % 4; }

// Intensity along the song: rises to its peak at 72 % of the length, falls back by
// the end; DEVELOP scales the swing and each four-bar group leans to its last bar.
float phraseArc(int32_t arcBars, float develop, int32_t bar);
inline float phraseArc(const GenContext& ctx, int32_t bar) { return phraseArc(ctx.arcBars, ctx.develop, bar); }

// CHARACTER profile of a style; a style whose profile lies near the part's traits is likely.
struct LineStylePrototype {
    const char* name;
    float density, motion, develop, polymeter, syncopate;
};
struct PadStylePrototype {
    const char* name;
    float density, motion, develop, colour;
};

inline constexpr LineStylePrototype melodyStylePrototypes[7] = {
    {"call and response", 0.2f, 0.45f, 0.4f, 0.1f, 0.4f},
    {"arpeggio cycle", 0.9f, 0.5f, 0.5f, 0.3f, 0.2f},
    {"contour", 0.3f, 0.5f, 0.8f, 0.05f, 0.2f},
    {"motifs", 0.6f, 0.6f, 0.5f, 0.35f, 0.7f},
    {"odd cycles", 0.7f, 0.4f, 0.7f, 0.9f, 0.5f},
    {"odd loops", 0.5f, 0.3f, 0.3f, 0.65f, 0.5f},
    {"phrase pair", 0.5f, 0.2f, 0.4f, 0.1f, 0.6f},
};

inline constexpr LineStylePrototype bassStylePrototypes[6] = {
    {"grouped pulses", 0.95f, 0.1f, 0.5f, 0.5f, 0.3f},
    {"offbeat pulses", 0.75f, 0.35f, 0.4f, 0.1f, 0.6f},
    {"phrase cells", 0.5f, 0.7f, 0.5f, 0.2f, 0.7f},
    {"long roots", 0.1f, 0.2f, 0.3f, 0.1f, 0.1f},
    {"riff cells", 0.3f, 0.3f, 0.4f, 0.2f, 0.8f},
    {"root octaves", 0.4f, 0.5f, 0.5f, 0.1f, 0.5f},
};

inline constexpr PadStylePrototype padStylePrototypes[6] = {
    {"still", 0.1f, 0.1f, 0.5f, 0.4f},
    {"plain", 0.15f, 0.3f, 0.2f, 0.3f},
    {"rich", 0.3f, 0.7f, 0.4f, 0.9f},
    {"moving", 0.2f, 0.4f, 0.9f, 0.7f},
    {"one colour", 0.4f, 0.05f, 0.2f, 0.5f},
    {"leading", 0.5f, 0.8f, 0.5f, 0.4f},
};

// Draws a style for a part from its clamped traits: exactly one draw.
int32_t chooseStyle(int32_t part, const float traits[kTraitCount], Rng& rng);

}  // namespace vk
