// Placeholder until the composition frame lands: renews seeds as asked, composes nothing.
#include "engine/gen/generate.h"

#include "engine/random/rng.h"

namespace vk {

void generatePart(Song& song, int part, const GenRequest& rq) {
    const int p = clampInt(part, 0, kPartCount - 1);
    Part& pt = song.parts[p];
    if (rq.renewSeed) pt.seed = renewedSeed(rq.entropy, p);
    if (rq.renewSeed || rq.renewVarySeed) pt.varySeed = renewedVarySeed(rq.entropy, p);
}

void generateSong(Song& song, uint32_t s, const std::vector<TimedNote>* clip, double clipBeats) {
    for (int p : {kPad, kBass, kMelody}) {
        GenRequest rq;
        rq.renewSeed = 1;
        rq.renewVarySeed = 1;
        rq.entropy = deriveSeed(s, tag::kSongPartEntropy + p);
        rq.clipNotes = clip;
        rq.clipBeats = clipBeats;
        generatePart(song, p, rq);
    }
}

}  // namespace vk
