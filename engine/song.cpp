// The default song: every part on the 1/16 grid with its default CHARACTER.
#include "engine/song.h"

namespace vk {

Song::Song() {
    // The bass starts busier and steadier, the pad sparse.
    parts[kBass].traits[kDensity] = 0.55f;
    parts[kBass].traits[kMotion] = 0.35f;
    parts[kPad].traits[kDensity] = 0.2f;
    parts[kPad].traits[kMotion] = 0.5f;
}

}  // namespace vk
