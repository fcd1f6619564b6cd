// Bass styles anchored on the bar's root: long roots, riff cells and root octaves.
//
// As in the pulse styles, a draw a rule makes "when" something holds is made only
// when it holds.
#include <algorithm>
#include <cmath>

#include "engine/gen/bass_tools.h"
#include "engine/gen/generators.h"

namespace vk {

namespace {

bool sameChordAs(const HarmonyView& h, int32_t bar, int32_t other) {
    return h.chordDegree[h.clampBar(bar)] == h.chordDegree[h.clampBar(other)];
}

NoteEvent bassEvent(int32_t pos, float length, int32_t note, float velocity, bool accent) {
    NoteEvent e;
    e.pos = pos;
    e.length = length;
    e.note = note;
    e.velocity = velocity;
    e.accent = accent ? 1 : 0;
    return e;
}

}  // namespace

void bassLongRoots(const GenContext& ctx, std::vector<NoteEvent>& out) {
    const Grid& g = ctx.grid;
    const HarmonyView& hv = ctx.harmony;
    const int32_t B = g.stepsPerBar;
    const int32_t S = g.stepsPerBeat;
    const int32_t h = halfBeatSteps(g);
    const int32_t n = hv.scale.count;
    const float c = density(ctx);
    Rng a(ctx.seed);
    const bool fifthSwitch = a.uniform() < 0.3f + 0.6f * ctx.traits[kMotion];
    // Held notes let go a little before the next one, less so the more they glide.
    const float gap = (1.0f - ctx.traits[kGlide]) * static_cast<float>(h);

    for (int32_t b = 0; b < g.bars; ++b) {
        const bool accent = b % 4 == 0;
        const int32_t root = bassNote(ctx, b, kRoleRoot);
        if (c < 0.25f) {
            // Sparse: a chord held over two bars is one long note.
            if (b % 2 == 1 && sameChordAs(hv, b, b - 1)) continue;
            const int32_t m = b % 2 == 0 && b + 1 < g.bars && sameChordAs(hv, b + 1, b) ? 2 : 1;
            out.push_back(bassEvent(b * B, static_cast<float>(m * B) - gap, root, 0.82f, accent));
            continue;
        }
        const bool fifthBar = fifthSwitch && b % 4 == 3;
        const bool halves = c >= 0.6f || fifthBar;
        out.push_back(bassEvent(b * B, static_cast<float>(halves ? 2 * S : B) - gap, root, 0.82f, accent));
        if (halves) {
            const int32_t note = fifthBar ? bassNote(ctx, b, kRoleFifth) : root;
            const float len = static_cast<float>(2 * S) - gap - (c >= 0.6f ? static_cast<float>(h) : 0.0f);
            out.push_back(bassEvent(b * B + 2 * S, len, note, 0.72f, false));
        }
        const bool change = hv.chordChangesAt(b + 1);
        if (c >= 0.6f && (change || b % 2 == 1)) {
            const int32_t note = change ? bassNote(ctx, b, kRoleApproach) : root + n;
            NoteEvent e = bassEvent((b + 1) * B - h, 0.8f * static_cast<float>(h), note, 0.6f, false);
            e.chance = 0.9f;
            out.push_back(e);
        }
    }
}

namespace {

// Rows whose hits after the downbeat fall where the followed part is quiet score
// lowest; the small random term only breaks near-ties.
void rowsAgainstReference(const GenContext& ctx, Rng& a, int32_t& rowA, int32_t& rowB) {
    const int32_t B = ctx.grid.stepsPerBar;
    const std::vector<float> occ = occupancy(ctx, B);
    float score[kBassCellRows];
    for (int32_t r = 0; r < kBassCellRows; ++r) {
        score[r] = 0.1f * a.uniform();
        for (int32_t col = 1; col < 4; ++col) {
            const int32_t p = bassCellTable[r].positions[col];
            if (p < 0) continue;
            score[r] += occ[static_cast<size_t>(std::min(riffStep(p, B), B - 1))];
        }
    }
    rowA = 0;
    for (int32_t r = 1; r < kBassCellRows; ++r)
        if (score[r] < score[rowA]) rowA = r;
    rowB = -1;
    for (int32_t r = 0; r < kBassCellRows; ++r)
        if (r != rowA && (rowB < 0 || score[r] < score[rowB])) rowB = r;
}

int32_t rowOf(float u) { return std::min(static_cast<int32_t>(6.0f * u), kBassCellRows - 1); }

}  // namespace

void bassRiffCells(const GenContext& ctx, std::vector<NoteEvent>& out) {
    const Grid& g = ctx.grid;
    const float c = density(ctx);
    Rng a(ctx.seed);
    Rng v(ctx.varySeed);
    int32_t rowA = rowOf(a.uniform());
    int32_t rowB = rowOf(a.uniform());
    if (ctx.followInfo.active) rowsAgainstReference(ctx, a, rowA, rowB);
    if (rowB == rowA) rowB = (rowA + 1) % kBassCellRows;

    const BassCell cellA = buildRiffCell(c, ctx, rowA);
    const BassCell cellB = buildRiffCell(c, ctx, rowB);
    const BassCell cellC = buildRiffCell(c, ctx, rowOf(a.uniform()));

    for (int32_t b = 0; b < g.bars; ++b) {
        const bool even = b % 2 == 0;
        BassCell copy = lineOfBar(b) == 2 ? (even ? cellC : cellA) : (even ? cellA : cellB);
        if (b % 4 == 3 && copy.size() >= 2) {
            // The turnaround: the riff's last hit leads into the next chord, or jumps the octave.
            if (v.uniform() < 0.3f + 0.5f * ctx.traits[kDevelop])
                copy.back().role = ctx.harmony.chordChangesAt(b + 1) ? kRoleApproach : kRoleOctave;
        }
        emitBassCell(ctx, copy, b * g.stepsPerBar, g.stepsPerBar, out);
    }
}

void bassRootOctaves(const GenContext& ctx, std::vector<NoteEvent>& out) {
    const Grid& g = ctx.grid;
    const HarmonyView& hv = ctx.harmony;
    const int32_t B = g.stepsPerBar;
    const int32_t S = g.stepsPerBeat;
    const int32_t h = halfBeatSteps(g);
    const int32_t n = hv.scale.count;
    const float sync = ctx.traits[kSyncopate];
    const float glide = ctx.traits[kGlide];
    Rng a(ctx.seed);
    Rng v(ctx.varySeed);

    // The off-beat of beats 2..4; on triplet beats the last triplet.
    std::vector<int32_t> offbeats;
    for (int32_t i = 1; i <= 3; ++i) offbeats.push_back((S % 2 + 1) * (S / 2) + i * S);
    shuffle(offbeats, a);
    const int32_t octaves = std::min(static_cast<int32_t>(std::lroundf(3.0f * density(ctx))), 3);
    const bool alwaysAnticipate = a.uniform() < 0.6f * sync;
    const float rootLength = (glide + 1.4f) * static_cast<float>(S);

    bool anticipated = false;
    for (int32_t b = 0; b < g.bars; ++b) {
        // Never out of the last bar, so the loop's first bar keeps its own root.
        bool anticipates = false;
        if (b + 1 < g.bars && sync > 0.15f) {
            anticipates = hv.chordChangesAt(b + 1) || alwaysAnticipate ||
                          (b % 4 == 3 && v.uniform() < 0.6f * ctx.traits[kDevelop]);
        }
        const int32_t root = bassNote(ctx, b, kRoleRoot);
        if (!anticipated) out.push_back(bassEvent(b * B, rootLength, root, 0.9f, true));
        for (int32_t j = 0; j < octaves; ++j) {
            const int32_t o = offbeats[static_cast<size_t>(j)];
            if (anticipates && o >= B - h) continue;
            const int32_t note = j == 0 && lineOfBar(b) == 2 ? bassNote(ctx, b, kRoleFifth) : root + n;
            NoteEvent e = bassEvent(b * B + o, 0.7f, note, 0.66f, false);
            e.chance = 0.85f;
            out.push_back(e);
        }
        if (anticipates) {
            out.push_back(bassEvent((b + 1) * B - h, rootLength + static_cast<float>(h),
                                    bassNote(ctx, b + 1, kRoleRoot), 0.86f, true));
        }
        anticipated = anticipates;
    }
}

}  // namespace vk
