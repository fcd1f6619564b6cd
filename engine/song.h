// The song record: key, scale, length, per-bar harmony and three parts of steps.
// A plain fixed-size value, copied byte for byte between threads and instances.
#pragma once

#include <cstdint>
#include <type_traits>

namespace vk {

constexpr int kPartCount = 3;
constexpr int kMelody = 0;
constexpr int kBass = 1;
constexpr int kPad = 2;

constexpr int kMaxBars = 64;
constexpr int kMaxStepsPerBar = 32;
constexpr int kMaxSteps = kMaxBars * kMaxStepsPerBar;  // 64 bars on the 1/32 grid
constexpr int kTraitCount = 8;

// CHARACTER values, in the order of vk::Part::traits.
enum Trait : int {
    kDensity = 0,
    kMotion,
    kDevelop,
    kPolymeter,
    kSyncopate,
    kColour,
    kHumanize,
    kGlide,
};

// What a part follows when it is composed.
enum Follow : int {
    kFollowFree = 0,
    kFollowMelody = 1,
    kFollowBass = 2,
    kFollowPad = 3,
    kFollowClip = 4,
};

struct Step {
    int8_t note = 0;        // MELODY/BASS: scale degree from the base tonic; PAD: chord root on the parent scale
    uint8_t on = 0;
    uint8_t accent = 0;
    uint8_t slide = 0;
    uint8_t lock = 0;
    uint8_t ratchet = 1;    // hits within the step, 1..4
    uint8_t voicing = 0;    // PAD: chord table row
    uint8_t invert = 0;     // PAD: lowest tones raised an octave
    uint8_t spread = 0;     // PAD: 0 close, 1 and 2 open
    uint8_t reserved[3] = {0, 0, 0};  // zero in every step; keeps byte comparisons defined
    float velocity = 0.7f;
    float chance = 1.0f;
    float length = 1.0f;    // in steps of the part's grid
    float timing = 0.0f;    // start offset in steps, negative = early
};

struct Part {
    int32_t grid = 2;       // 0 "1/8", 1 "1/8 TRIPLET", 2 "1/16", 3 "1/16 TRIPLET", 4 "1/32"
    int32_t follow = kFollowFree;
    float traits[kTraitCount] = {0.5f, 0.5f, 0.5f, 0.2f, 0.4f, 0.5f, 0.3f, 0.3f};
    uint32_t seed = 1;      // the part's idea
    uint32_t varySeed = 1;  // the part's development
    int32_t style = 0;
    Step steps[kMaxSteps];
};

struct Song {
    int32_t key = 9;        // tonic pitch class, 9 = A
    int32_t scale = 1;      // scale table row, 1 = "Minor"
    int32_t bars = 16;
    uint8_t chordDegree[kMaxBars] = {};   // chord root per bar, degree of the parent scale
    uint8_t chordQuality[kMaxBars] = {};  // 0 triad, 5 seventh
    Part parts[kPartCount];

    Song();
};

static_assert(sizeof(Step) == 28, "a step is 28 bytes in the saved record");
static_assert(std::is_trivially_copyable_v<Step>);
static_assert(std::is_trivially_copyable_v<Part>);
static_assert(std::is_trivially_copyable_v<Song>);
static_assert(std::is_standard_layout_v<Song>);

}  // namespace vk
