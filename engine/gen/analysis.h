// The harmony of a reference: read from the pad's steps, or estimated bar by bar from notes.
#pragma once

#include <vector>

#include "engine/gen/context.h"
#include "engine/song.h"
#include "engine/theory/pitch.h"

namespace vk {

// The song's harmony with bars 0..bars-1 replaced by the chords the notes suggest.
Harmony analyseHarmony(const Song& song, const std::vector<TimedNote>& notes);

// The song's harmony with bars 0..bars-1 replaced by the roots the pad sounds.
Harmony harmonyFromPad(const Song& song);

}  // namespace vk
