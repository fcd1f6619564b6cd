// Picks the generator of a part's style.
#include "engine/gen/generators.h"

namespace vk {

namespace {

// A style outside the table takes its last row: that row's generator is also "any other value".
int32_t rowOf(int32_t style, int32_t count) { return style >= 0 && style < count ? style : count - 1; }

}  // namespace

Generator generatorFor(int32_t part, int32_t style) {
    switch (clampInt(part, 0, kPartCount - 1)) {
        case kPad: return generatePad;
        case kBass: return bassGenerators[rowOf(style, styleCounts[kBass])].generate;
        default: return melodyGenerators[rowOf(style, styleCounts[kMelody])].generate;
    }
}

}  // namespace vk
