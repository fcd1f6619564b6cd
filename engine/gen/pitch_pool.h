// The degrees a melodic line may use, and the onsets of a rhythmic cell.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/gen/context.h"
#include "engine/random/rng.h"

namespace vk {

// Weight of a scale degree by its semitones above the tonic.
inline constexpr float semitoneWeights[12] = {1.0f, 0.15f, 0.55f, 0.8f, 0.8f, 0.5f,
                                              0.15f, 0.9f, 0.3f, 0.45f, 0.6f, 0.3f};

struct PitchPool {
    std::vector<int32_t> degrees;  // ascending, the tonic 0 among them
    int32_t tonicIndex = 0;
    int32_t count = 3;             // degrees chosen in one octave

    int32_t size() const { return static_cast<int32_t>(degrees.size()); }
    int32_t clampIndex(int32_t i) const;
    // A degree for any index: the ends of the pool beyond its range; the tonic for an empty pool.
    int32_t at(int32_t i) const;
};

PitchPool buildPitchPool(const HarmonyView& view, Rng& rng, int32_t want, bool avoidClashes);

// Onset positions 0..length-1 of a span starting at generator step `offset`, ascending.
std::vector<int32_t> chooseOnsets(const Grid& grid, Rng& rng, int32_t want, int32_t length, float syncopate,
                                  const std::vector<float>& occupancy, int32_t offset, bool forceFirst);

}  // namespace vk
