// Finishing steps after a generator: clean, lift, shape, humanise, range, legato; write-back.
#include "engine/gen/finalize.h"

#include <algorithm>

#include "engine/theory/pitch.h"

namespace vk {

float meanPitch(const GenContext& ctx, const std::vector<NoteEvent>& events) {
    // 60 is returned for an empty list.
    if (events.empty()) return 60.0f;
    const int base = basePitch(ctx.part, ctx.song.key);
    double sum = 0.0;
    // Each event adds the part's base pitch plus its degree's semitone on the song's scale.
    for (const NoteEvent& e : events) sum += base + degreeSemitone(ctx.harmony.scale, e.note);
    return static_cast<float>(sum / static_cast<double>(events.size()));
}

namespace {

// One event per position, the loudest of any that collide, inside the song.
void cleanEvents(const GenContext& ctx, std::vector<NoteEvent>& events) {
    std::stable_sort(events.begin(), events.end(),
                     [](const NoteEvent& a, const NoteEvent& b) { return a.pos < b.pos; });
    std::vector<NoteEvent> kept;
    kept.reserve(events.size());
    for (const NoteEvent& e : events) {
        if (e.pos < 0 || e.pos >= ctx.grid.totalSteps) continue;
        if (!kept.empty() && kept.back().pos == e.pos) {
            // Only a strictly louder event replaces the kept one, so on a tie the first in sorted
            // order stays.
            if (e.velocity > kept.back().velocity) kept.back() = e;
            continue;
        }
        kept.push_back(e);
    }
    events.swap(kept);
}

// A following melody sits at least a few semitones above what it follows, unless that
// would push it too high.
void liftAboveReference(const GenContext& ctx, std::vector<NoteEvent>& events) {
    // This acts only on a following melody whose reference register is above 52.
    if (ctx.part != kMelody || !ctx.followInfo.active || !(ctx.followInfo.registerPitch > 52.0f)) return;
    const float m = meanPitch(ctx, events);
    // The whole line rises by one octave of degrees when its mean sits less than 4 semitones above
    // the reference. It rises only if the mean would end no higher than 86.
    if (m < ctx.followInfo.registerPitch + 4.0f && m + 12.0f <= 86.0f)
        for (NoteEvent& e : events) e.note += ctx.harmony.scale.count;
}

void keepInRange(const GenContext& ctx, NoteEvent& e) {
    const int n = ctx.harmony.scale.count;
    // With 7 degrees, a melody keeps within -9..16, and other parts within -7..9.
    const int lo = ctx.part == kMelody ? -n - 2 : -n;
    const int hi = ctx.part == kMelody ? 2 * n + 2 : n + 2;
    // Whole octaves only, so the line keeps its shape; 64-bit so no degree overflows.
    const int64_t d = e.note;
    // Octaves are counted by ceiling division. With n 7, lo -7 and degree -10, the count is (3 +
    // 6) / 7 = 1, giving -3.
    if (d < lo) e.note = static_cast<int32_t>(d + n * ((lo - d + n - 1) / n));
    // With hi 9 and degree 20, the count is (11 + 6) / 7 = 2, giving 6.
    if (d > hi) e.note = static_cast<int32_t>(d - n * ((d - hi + n - 1) / n));
}

}  // namespace

void finalizeEvents(const GenContext& ctx, std::vector<NoteEvent>& events, std::vector<float>& timings) {
    // Seeded from `varySeed`, so the same seed repeats the humanising. Events with `keepVelocity`
    // take one bell draw instead of two, which shifts every later draw.
    Rng rng(deriveSeed(ctx.varySeed, tag::kHumanize));
    cleanEvents(ctx, events);
    liftAboveReference(ctx, events);
    timings.assign(events.size(), 0.0f);
    const float humanize = ctx.traits[kHumanize];
    const bool line = ctx.part == kMelody || ctx.part == kBass;
    for (size_t i = 0; i < events.size(); ++i) {
        NoteEvent& e = events[i];
        if (!e.keepVelocity) {
            const float a = phraseArc(ctx, e.pos / ctx.grid.stepsPerBar);
            // The arc scales velocity by 0.86 to 1.14. Humanize adds bell noise of up to 0.07 per
            // unit.
            e.velocity = rng.bell() * humanize * 0.07f + (0.86f + 0.28f * a) * e.velocity;
        }
        e.velocity = std::min(std::max(e.velocity, 0.15f), 1.0f);
        // Strong positions keep closer to the grid.
        const float w = metricWeight(ctx.grid, e.pos);
        // Steps of weight 0.6 or more, the beats, get 0.4 of the timing jitter.
        const float t = rng.bell() * humanize * 0.09f * (w >= 0.6f ? 0.4f : 1.0f);
        timings[i] = std::min(std::max(t, -0.45f), 0.45f);
        if (line) {
            keepInRange(ctx, e);
            // Events are sorted and unique by now, so the gap is at least one step. Sliding notes
            // keep their length to overlap the next.
            if (!e.slide && i + 1 < events.size())
                e.length = std::min(e.length, static_cast<float>(events[i + 1].pos - e.pos));
        }
        e.length = std::max(e.length, 0.3f);
    }
}

void writeEvents(const GenContext& ctx, Song& song, const std::vector<NoteEvent>& events,
                 const std::vector<float>& timings) {
    Part& part = song.parts[ctx.part];
    const int32_t s = ctx.grid.stretch;
    const int32_t n = ctx.grid.gridSteps * ctx.grid.bars;
    for (int32_t k = 0; k < n; ++k)
        if (!part.steps[k].lock) part.steps[k] = Step();
    for (size_t i = 0; i < events.size(); ++i) {
        const NoteEvent& e = events[i];
        // Generator steps are scaled by `stretch` into song steps; the 64-bit product cannot
        // overflow.
        const int64_t k = static_cast<int64_t>(s) * e.pos;
        if (k < 0 || k >= n || part.steps[k].lock) continue;
        Step& st = part.steps[k];
        st.on = 1;
        st.note = static_cast<int8_t>(clampInt(e.note, -28, 28));
        st.velocity = e.velocity;
        st.chance = std::min(std::max(e.chance, 0.0f), 1.0f);
        // Length and timing are both stretched into song steps. The floor and clamp apply after
        // scaling.
        st.length = std::max(static_cast<float>(s) * e.length, 0.25f);
        const float t = i < timings.size() ? static_cast<float>(s) * timings[i] : 0.0f;
        st.timing = std::min(std::max(t, -0.45f), 0.45f);
        st.accent = e.accent ? 1 : 0;
        st.slide = e.slide ? 1 : 0;
        st.ratchet = static_cast<uint8_t>(clampInt(e.ratchet, 1, 4));
        // Readers wrap these; only the low byte is kept.
        st.voicing = static_cast<uint8_t>(e.voicing & 0xFF);
        st.invert = static_cast<uint8_t>(e.invert & 0xFF);
        st.spread = static_cast<uint8_t>(e.spread & 0xFF);
    }
}

void addPassingSteps(const GenContext& ctx, Part& part) {
    // Only stretched grids leave odd steps empty, and pads never get passing steps.
    if (ctx.grid.stretch != 2 || ctx.part == kPad) return;
    Rng rng(deriveSeed(ctx.varySeed, tag::kPassingSteps));
    // With density 0.5 and develop 0.5, p is 0.5 × 0.2 × 1.0 + 0.04 = 0.14.
    const float p = ctx.traits[kDensity] * 0.2f * (ctx.traits[kDevelop] + 0.5f) + 0.04f;
    const int32_t n = ctx.grid.gridSteps * ctx.grid.bars;
    for (int32_t i = 0; i + 2 < n; i += 2) {
        Step& a = part.steps[i];
        Step& mid = part.steps[i + 1];
        const Step& b = part.steps[i + 2];
        if (!a.on || a.lock || mid.on || mid.lock || !b.on) continue;
        // A random draw is made only for qualifying gaps, so the step contents decide how the
        // sequence is consumed.
        if (!(rng.uniform() < p)) continue;
        // A step towards the next note fills the gap on the fine grid.
        mid = a;
        mid.velocity = a.velocity * 0.75f;
        mid.accent = 0;
        mid.chance = 0.85f;
        mid.length = 0.8f;
        mid.timing = 0.0f;
        // The passing note moves one degree toward the next note, or repeats when the two are
        // equal.
        mid.note = static_cast<int8_t>(clampInt(a.note + (b.note > a.note ? 1 : (b.note < a.note ? -1 : 0)), -28, 28));
        // The earlier note is cut to one song step so it ends where the passing note begins.
        a.length = std::min(a.length, 1.0f);
    }
}

}  // namespace vk
