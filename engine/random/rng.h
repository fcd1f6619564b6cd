// The seeded xorshift32 source every random decision of the system draws from,
// the list operations built on it, and seed derivation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vk {

class Rng {
public:
    explicit Rng(uint32_t seed);

    uint32_t nextU32();
    float uniform();                 // 0 <= u < 1, 24 random bits
    bool chance(float p);            // one draw always
    int32_t randInt(int32_t a, int32_t b);  // a..b inclusive; no draw when a >= b
    float bell();                    // about -1.725..1.725, mean 0, three draws

    uint32_t state() const { return state_; }

private:
    uint32_t state_;
};

int weightedPick(Rng& rng, const float* weights, size_t count);
inline int weightedPick(Rng& rng, const std::vector<float>& w) { return weightedPick(rng, w.data(), w.size()); }

void shuffle(int32_t* values, size_t count, Rng& rng);
inline void shuffle(std::vector<int32_t>& v, Rng& rng) { shuffle(v.data(), v.size(), rng); }

uint32_t deriveSeed(uint32_t s, uint32_t tag);

// The 24-bit uniform value of a hash result, as Rng::uniform takes it from a state.
inline float hashUniform(uint32_t h) { return static_cast<float>(h >> 8) * (1.0f / 16777216.0f); }

// Every seed tag of the system, in one place: a stream per decision, so draws
// added to one decision never shift another.
namespace tag {
constexpr uint32_t kRenewSeed = 0x1234;      // + part: new seed from request entropy
constexpr uint32_t kRenewVarySeed = 0x777;   // + part: new varySeed from request entropy
constexpr uint32_t kStyleChoice = 4242;      // seed: chooseStyle
constexpr uint32_t kPadHarmony = 99;         // seed: harmony writer of a renewed FREE pad
constexpr uint32_t kGapShift = 606;          // varySeed: shiftIntoGaps
constexpr uint32_t kHumanize = 999;          // varySeed: humanising in finalizeEvents
constexpr uint32_t kPassingSteps = 3232;     // varySeed: passing steps on 1/32
constexpr uint32_t kBassSecondCell = 31;     // seed: second cell of bass phrase cells
constexpr uint32_t kCallResponseSecond = 77; // seed: second phrase of call and response
constexpr uint32_t kPhrasePairSecond = 55;   // seed: second phrase of phrase pair
constexpr uint32_t kMotifSecond = 91;        // seed: second motif of motifs
constexpr uint32_t kArpOctaveLift = 5;       // varySeed, then step position: arpeggio octave lift
constexpr uint32_t kSongFollowHarmony = 5150;// song seed: harmony when the pad follows something
constexpr uint32_t kSongPartEntropy = 160;   // + part: song seed to each part's entropy
constexpr uint32_t kChanceSalt = 0x51ED27;   // XOR with varySeed: per-step chance in player/export
constexpr uint32_t kDiceEntropyMul = 0x9E3779B1u;  // seedCounter x this: DICE and VARY entropy
constexpr uint32_t kDiceAllSeedMul = 0x85EBCA77u;  // seedCounter x this: DICE ALL song seed
}  // namespace tag

// Renewed seeds are always odd, hence never zero.
inline uint32_t renewedSeed(uint32_t entropy, int part) {
    return deriveSeed(entropy, tag::kRenewSeed + static_cast<uint32_t>(part)) | 1u;
}
inline uint32_t renewedVarySeed(uint32_t entropy, int part) {
    return deriveSeed(entropy, tag::kRenewVarySeed + static_cast<uint32_t>(part)) | 1u;
}

// Two-level hash to a uniform value: deriveSeed(deriveSeed(s, a), b).
inline float hashUniform2(uint32_t s, uint32_t a, uint32_t b) { return hashUniform(deriveSeed(deriveSeed(s, a), b)); }

}  // namespace vk
