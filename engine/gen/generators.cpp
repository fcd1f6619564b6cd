// Picks the generator of a part's style.
#include "engine/gen/generators.h"

namespace vk {

Generator generatorFor(int32_t part, int32_t style) {
    switch (clampInt(part, 0, kPartCount - 1)) {
        case kPad: return generatePad;
        case kBass: return bassGenerators[clampInt(style, 0, 5)].generate;
        default: return melodyGenerators[clampInt(style, 0, 6)].generate;
    }
}

}  // namespace vk
