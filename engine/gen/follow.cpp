// The follow summary of a reference, its queries, and gap shifting.
#include "engine/gen/follow.h"

#include <algorithm>
#include <cmath>

#include "engine/gen/context.h"

namespace vk {

namespace {

// Sixteenth slot of a beat position, halves away from zero. The comparison runs in
// float64 first: a saved clip may hold any finite start, far outside an int.
bool slotOf(double beats, int32_t slots, int32_t& out) {
    const double s = std::round(beats * 4.0);
    if (!(s >= 0.0) || s >= static_cast<double>(slots)) return false;
    out = static_cast<int32_t>(s);
    return true;
}

// End slot (exclusive), limited to the song.
int32_t endSlotOf(double beats, int32_t slots) {
    const double e = std::ceil(beats * 4.0);
    if (!(e < static_cast<double>(slots))) return slots;
    if (e < 0.0) return 0;
    return static_cast<int32_t>(e);
}

}  // namespace

void buildFollowInfo(GenContext& ctx, const std::vector<TimedNote>& notes) {
    FollowInfo& f = ctx.followInfo;
    f.active = !notes.empty();
    const int32_t n = ctx.grid.bars * 16;
    f.activity.assign(static_cast<size_t>(n), 0.0f);
    int32_t onsets = 0;
    double pitchSum = 0.0;
    double weightSum = 0.0;
    for (const TimedNote& note : notes) {
        int32_t s = 0;
        if (!slotOf(note.start, n, s)) continue;
        const int32_t e = endSlotOf(note.start + note.length, n);
        f.activity[s] = 1.0f;
        ++onsets;
        // A sustain never lowers a slot, so an earlier onset keeps its 1.0.
        for (int32_t k = s + 1; k < e; ++k) f.activity[k] = std::max(f.activity[k], 0.35f);
        const double w = std::max(note.length, 0.05);
        pitchSum += note.pitch * w;
        weightSum += w;
    }
    f.registerPitch = weightSum > 0.0 ? static_cast<float>(pitchSum / weightSum) : 60.0f;
    f.busy = clamp01(static_cast<float>(onsets) / static_cast<float>(n) * 2.5f);
}

// Repeats a short clip over the song. Only clips of a beat or more are tiled: a
// shorter one would need ever more copies to cover 64 bars.
void tileNotes(std::vector<TimedNote>& notes, double clipBeats, int32_t bars) {
    const double songBeats = 4.0 * clampInt(bars, 1, kMaxBars);
    if (!(clipBeats >= 1.0) || !(clipBeats < songBeats)) return;
    const size_t clipCount = notes.size();
    for (int k = 1; k * clipBeats < songBeats - 0.000001; ++k) {
        const double shift = k * clipBeats;
        for (size_t i = 0; i < clipCount; ++i) {
            TimedNote n = notes[i];
            n.start += shift;
            if (n.start < songBeats) notes.push_back(n);
        }
    }
}

float density(const GenContext& ctx) {
    const float factor = ctx.followInfo.active ? 1.15f - 0.5f * ctx.followInfo.busy : 1.0f;
    return clamp01(ctx.traits[kDensity] * factor);
}

float followActivityAt(const FollowInfo& info, const Grid& grid, int32_t step) {
    if (!info.active || info.activity.empty()) return 0.0f;
    const int32_t p = floorMod(step, grid.totalSteps);
    const int32_t slots = static_cast<int32_t>(info.activity.size());
    const int32_t slot = std::min(p * 16 / grid.stepsPerBar, slots - 1);
    return info.activity[slot];
}

std::vector<float> occupancy(const GenContext& ctx, int32_t length) {
    std::vector<float> out(static_cast<size_t>(std::max(length, 0)), 0.0f);
    if (!ctx.followInfo.active) return out;
    const int32_t total = ctx.grid.totalSteps;
    for (int32_t i = 0; i < length && i < total; ++i) {
        float sum = 0.0f;
        int32_t count = 0;
        for (int32_t s = i; s < total; s += length) {
            sum += followActivityAt(ctx.followInfo, ctx.grid, s);
            ++count;
        }
        out[i] = sum / static_cast<float>(count);
    }
    return out;
}

namespace {

// The styles whose lines are meant to interlock with what they follow.
bool shiftsIntoGaps(int32_t part, int32_t style) {
    if (part == kMelody) return style == 0 || style == 3 || style == 5 || style == 6;
    if (part == kBass) return style == 2 || style == 4 || style == 5;
    return false;
}

}  // namespace

void shiftIntoGaps(const GenContext& ctx, std::vector<NoteEvent>& events) {
    if (!ctx.followInfo.active || !shiftsIntoGaps(ctx.part, ctx.song.parts[ctx.part].style)) return;
    Rng rng(deriveSeed(ctx.varySeed, tag::kGapShift));
    const Grid& g = ctx.grid;
    std::vector<uint8_t> taken(static_cast<size_t>(g.totalSteps), 0);
    for (const NoteEvent& e : events)
        if (e.pos >= 0 && e.pos < g.totalSteps) taken[e.pos] = 1;

    for (NoteEvent& e : events) {
        // Accents and downbeats carry the line's own pulse; they stay put.
        if (e.accent || floorMod(e.pos, g.stepsPerBar) == 0) continue;
        if (followActivityAt(ctx.followInfo, g, e.pos) < 0.99f) continue;
        if (!(rng.uniform() < 0.75f)) continue;
        const int32_t bar = floorDiv(e.pos, g.stepsPerBar);
        for (int32_t c : {e.pos + 1, e.pos - 1}) {
            if (c < 1 || c >= g.totalSteps || taken[c]) continue;
            if (followActivityAt(ctx.followInfo, g, c) >= 0.99f) continue;
            if (floorDiv(c, g.stepsPerBar) != bar) continue;
            if (e.pos >= 0 && e.pos < g.totalSteps) taken[e.pos] = 0;
            taken[c] = 1;
            e.pos = c;
            break;
        }
    }
}

}  // namespace vk
