// Pad helpers shared with the tests.
#pragma once

#include "engine/gen/context.h"

namespace vk {

// The MIDI pitch the pad's voicings gather around: nine semitones above its tonic,
// lowered under a followed line that sits high.
float padCentre(const GenContext& ctx);

}  // namespace vk
