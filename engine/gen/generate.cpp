// Composing a part from its seeds, style and reference; composing a whole song.
#include "engine/gen/generate.h"

#include <vector>

#include "engine/gen/analysis.h"
#include "engine/gen/context.h"
#include "engine/gen/finalize.h"
#include "engine/gen/follow.h"
#include "engine/gen/generators.h"
#include "engine/gen/harmony.h"
#include "engine/random/rng.h"

namespace vk {

namespace {

// A part follows another part when its follow mode names one that is not itself;
// any other value composes as FREE or against the clip.
bool followsOtherPart(int32_t follow, int part) {
    return follow >= kFollowMelody && follow <= kFollowPad && follow - 1 != part;
}

void gatherReference(const Song& song, int p, const GenRequest& rq, int32_t bars, std::vector<TimedNote>& ref) {
    const int32_t f = song.parts[p].follow;
    if (followsOtherPart(f, p)) {
        collectPartNotes(song, f - 1, ref);
    } else if (f == kFollowClip && rq.clipNotes != nullptr && !rq.clipNotes->empty()) {
        ref = *rq.clipNotes;
        tileNotes(ref, rq.clipBeats, bars);
    }
}

void chooseStyleFor(Song& song, int p, const GenContext& ctx, const GenRequest& rq) {
    Part& pt = song.parts[p];
    Rng rng(deriveSeed(pt.seed, tag::kStyleChoice));  // made whether used or not
    const int32_t count = styleCounts[p];
    if (rq.forcedStyle >= 0)
        pt.style = rq.forcedStyle % count;
    else if (rq.renewSeed || pt.style < 0 || pt.style >= count)
        pt.style = chooseStyle(p, ctx.traits, rng);
}

}  // namespace

void generatePart(Song& song, int part, const GenRequest& rq) {
    const int p = clampInt(part, 0, kPartCount - 1);
    Part& pt = song.parts[p];
    if (rq.renewSeed) pt.seed = renewedSeed(rq.entropy, p);
    if (rq.renewSeed || rq.renewVarySeed) pt.varySeed = renewedVarySeed(rq.entropy, p);

    GenContext ctx(song, p);
    chooseStyleFor(song, p, ctx, rq);

    std::vector<TimedNote> ref;
    gatherReference(song, p, rq, ctx.grid.bars, ref);
    if (!ref.empty()) {
        const Harmony h = pt.follow == kFollowPad ? harmonyFromPad(song) : analyseHarmony(song, ref);
        ctx.harmony.assign(h);
        buildFollowInfo(ctx, ref);
        // The pad carries the song's harmony.
        if (p == kPad) {
            for (int b = 0; b < kMaxBars; ++b) {
                song.chordDegree[b] = h.chordDegree[b];
                song.chordQuality[b] = h.chordQuality[b];
            }
        }
    } else if (p == kPad && rq.renewSeed) {
        Rng rng(deriveSeed(pt.seed, tag::kPadHarmony));
        newHarmony(song, rng, pt.style, ctx.traits);
        ctx.harmony.assignFromSong();
    }

    std::vector<NoteEvent> events;
    generatorFor(p, pt.style)(ctx, events);
    shiftIntoGaps(ctx, events);
    std::vector<float> timings;
    finalizeEvents(ctx, events, timings);
    writeEvents(ctx, song, events, timings);
    addPassingSteps(ctx, pt);
}

void generateSong(Song& song, uint32_t s, const std::vector<TimedNote>* clip, double clipBeats) {
    if (song.parts[kPad].follow != kFollowFree) {
        // The parts composed before a following pad need a harmony to stand on.
        Rng rng(deriveSeed(s, tag::kSongFollowHarmony));
        float traits[kTraitCount];
        for (int i = 0; i < kTraitCount; ++i) traits[i] = clamp01(song.parts[kPad].traits[i]);
        const int32_t type = chooseStyle(kPad, traits, rng);
        newHarmony(song, rng, type, traits);
    }
    constexpr int songPartOrder[kPartCount] = {kPad, kBass, kMelody};
    // Parts that follow another part come last, so they hear what they follow.
    for (bool followers : {false, true}) {
        for (int p : songPartOrder) {
            if (followsOtherPart(song.parts[p].follow, p) != followers) continue;
            GenRequest rq;
            rq.renewSeed = 1;
            rq.renewVarySeed = 1;
            rq.entropy = deriveSeed(s, tag::kSongPartEntropy + p);
            rq.clipNotes = clip;
            rq.clipBeats = clipBeats;
            rq.forcedStyle = -1;
            generatePart(song, p, rq);
        }
    }
}

}  // namespace vk
