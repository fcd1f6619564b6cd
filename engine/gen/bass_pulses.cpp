// Bass styles built on a steady pulse or a short repeated cell: grouped pulses,
// off-beat pulses and phrase cells.
//
// Reading of draws inside a condition, the same in every bass style: a draw that a
// rule makes "when" something holds is made only when it holds, so a rule that does
// not apply leaves the source where it was.
#include <algorithm>

#include "engine/gen/bass_tools.h"
#include "engine/gen/generators.h"

namespace vk {

namespace {

constexpr int kTieFlags = 12;

struct PulsePlan {
    std::vector<int32_t> groups[2];  // everyday grouping, and the contrast section's
    bool tie[kTieFlags] = {};
    bool fill = false;
    int32_t fillRole = kRoleBelow;
    bool pedal = false;
};

PulsePlan planPulses(const GenContext& ctx, int32_t pulse, int32_t pulses) {
    PulsePlan p;
    Rng a(ctx.seed);
    const float glide = ctx.traits[kGlide];
    const float motion = ctx.traits[kMotion];
    p.groups[0] = partitionPulses(ctx, pulse, pulses, a);
    p.groups[1] = partitionPulses(ctx, pulse, pulses, a);
    for (bool& t : p.tie) t = a.uniform() < 0.15f + 0.5f * glide;
    p.fill = a.uniform() < 0.3f + 0.6f * motion;
    p.fillRole = a.uniform() < 0.5f ? kRoleBelow : kRoleFifth;
    // A still harmony or a still line sits on the tonic, like a drone under the chords.
    p.pedal = ctx.harmony.isStaticHarmony() || motion < 0.3f;
    return p;
}

// The note that opens a group: the bar's root, a fill at the end of odd bars, or an
// octave jump where the phrase lifts.
int32_t groupOnsetNote(const GenContext& ctx, const PulsePlan& p, int32_t bar, int32_t group, bool lastGroup,
                       int32_t root) {
    const int32_t n = ctx.harmony.scale.count;
    if (lastGroup && bar % 2 == 1 && p.fill) {
        if (!p.pedal) return bassNote(ctx, bar, p.fillRole);
        return p.fillRole == kRoleBelow ? -1 : 4 - n;
    }
    if (lineOfBar(bar) == 3 || phraseArc(ctx, bar) > 0.65f) {
        // Hashed from the development seed alone: VARY moves the jumps, the idea keeps them.
        const float v = hashUniform2(ctx.varySeed, static_cast<uint32_t>(bar), static_cast<uint32_t>(group));
        if (v < 0.2f + 0.3f * ctx.traits[kMotion]) return root + n;
    }
    return root;
}

}  // namespace

void bassGroupedPulses(const GenContext& ctx, std::vector<NoteEvent>& out) {
    const Grid& g = ctx.grid;
    const float glide = ctx.traits[kGlide];
    const int32_t pulse = density(ctx) < 0.3f ? halfBeatSteps(g) : 1;
    const int32_t pulses = g.stepsPerBar / pulse;
    const PulsePlan p = planPulses(ctx, pulse, pulses);

    for (int32_t b = 0; b < g.bars; ++b) {
        const int32_t line = lineOfBar(b);
        const std::vector<int32_t>& groups = p.groups[line == 2 ? 1 : 0];
        const int32_t count = static_cast<int32_t>(groups.size());
        const int32_t rotation = b / 16 + (line == 1 || line == 3 ? 1 : 0);
        const int32_t root = p.pedal ? 0 : bassNote(ctx, b, kRoleRoot);
        int32_t k = 0;
        for (int32_t gi = 0; gi < count && k < pulses; ++gi) {
            const int32_t size = groups[static_cast<size_t>((rotation + gi) % count)];
            for (int32_t j = 0; j < size && k < pulses;) {
                NoteEvent e;
                e.pos = b * g.stepsPerBar + k * pulse;
                e.note = root;
                if (j == 0) {
                    e.note = groupOnsetNote(ctx, p, b, gi, gi == count - 1, root);
                    e.velocity = 0.95f;
                    e.accent = 1;
                    e.keepVelocity = 1;
                    e.length = (0.6f + 0.35f * glide) * static_cast<float>(pulse);
                    if (p.tie[gi % kTieFlags] && size >= 2 && k + 1 < pulses) {
                        e.length = 0.95f * 2.0f * static_cast<float>(pulse);
                        out.push_back(e);
                        k += 2;
                        j += 2;
                        continue;
                    }
                } else {
                    e.velocity = 0.48f + 0.12f * metricWeight(g, e.pos);
                    e.length = (0.5f + 0.4f * glide) * static_cast<float>(pulse);
                }
                out.push_back(e);
                ++k;
                ++j;
            }
        }
    }
}

void bassOffbeatPulses(const GenContext& ctx, std::vector<NoteEvent>& out) {
    const Grid& g = ctx.grid;
    const int32_t S = g.stepsPerBeat;
    const int32_t n = ctx.harmony.scale.count;
    const float c = density(ctx);
    const float motion = ctx.traits[kMotion];
    const float glide = ctx.traits[kGlide];
    Rng a(ctx.seed);
    bool pop[4];
    for (int32_t j = 0; j < 4; ++j) pop[j] = a.uniform() < (j % 2 == 0 ? 0.25f * motion : 0.35f + 0.6f * motion);

    const int32_t last = S - 1;
    const int32_t middle = S % 2 == 1 ? S - 1 : S / 2;
    for (int32_t b = 0; b < g.bars; ++b) {
        const int32_t root = bassNote(ctx, b, kRoleRoot);
        for (int32_t j = 0; j < 4; ++j) {
            for (int32_t k = 1; k < S; ++k) {
                if (!(c > 0.6f || (c > 0.3f && 2 * k >= S) || k == middle)) continue;
                NoteEvent e;
                e.pos = b * g.stepsPerBar + j * S + k;
                e.length = 0.8f;
                e.velocity = 0.56f + 0.34f * static_cast<float>(k) / static_cast<float>(std::max(S - 1, 1));
                e.note = root;
                if (k != last) {
                    e.slide = glide > 0.6f ? 1 : 0;
                } else if (pop[j] || (lineOfBar(b) == 2 && j == 3)) {
                    e.note = root + n;
                    e.accent = 1;
                    e.slide = glide > 0.3f ? 1 : 0;
                }
                // The end of each four-bar group leans into the next chord.
                if (j == 3 && b % 4 == 3) {
                    e.note = bassNote(ctx, b, kRoleApproach);
                    e.accent = 0;
                }
                out.push_back(e);
            }
        }
    }
}

namespace {

// Whether the chord moves on right after a cell ending in bar `lastBar`, the loop's wrap included.
bool harmonyMovesAfter(const HarmonyView& h, int32_t lastBar) {
    const int32_t lb = h.clampBar(lastBar);
    if (lastBar + 1 < h.bars) return h.chordDegree[lastBar + 1] != h.chordDegree[lb];
    return lastBar == h.bars - 1 && h.chordDegree[0] != h.chordDegree[lb];
}

// Bars 4-7 and 12-15 of each sixteen answer the cell with one changed inner note.
void varyInnerNote(BassCell& cell, float develop, Rng& v) {
    const int32_t count = static_cast<int32_t>(cell.size());
    const float u = v.uniform();
    if (!(u < 0.4f + 0.5f * develop)) return;
    // Neither the downbeat root nor the closing pickup is ever chosen. With three notes
    // there is one inner note and no draw for it; only a root draws for what it becomes.
    const int32_t i = count == 3 ? 1 : std::min(static_cast<int32_t>(v.uniform() * (count - 2)), count - 3) + 1;
    CellNote& note = cell[static_cast<size_t>(i)];
    if (note.role != kRoleRoot) {
        note.role = kRoleRoot;
    } else {
        note.role = v.uniform() < 0.5f ? kRoleOctave : kRoleFifth;
    }
}

}  // namespace

void bassPhraseCells(const GenContext& ctx, std::vector<NoteEvent>& out) {
    const Grid& g = ctx.grid;
    const int32_t h = halfBeatSteps(g);
    const float develop = ctx.traits[kDevelop];
    Rng a(ctx.seed);
    Rng second(deriveSeed(ctx.seed, tag::kBassSecondCell));
    Rng v(ctx.varySeed);

    const int32_t length = a.uniform() < 0.6f ? 2 * g.stepsPerBar : g.stepsPerBar;
    const std::vector<float> occ = occupancy(ctx, length);
    const BassCell cellA = buildPhraseCell(h, occ, ctx, length, ctx.traits[kMotion], a);
    const BassCell cellB = buildPhraseCell(h, occ, ctx, length, ctx.traits[kMotion], second);

    for (int32_t o = 0; o < g.totalSteps; o += length) {
        const int32_t q = lineOfBar(o / g.stepsPerBar);
        BassCell copy = q == 2 ? cellB : cellA;
        // A pickup only leads somewhere when the chord changes; otherwise it sinks below the
        // root and plays only now and then (its play chance, not a draw here).
        if (!harmonyMovesAfter(ctx.harmony, (o + length - 1) / g.stepsPerBar)) {
            for (CellNote& n : copy) {
                if (n.role != kRoleApproach) continue;
                n.role = kRoleBelow;
                n.chance = 0.5f + 0.4f * develop;
            }
        }
        if ((q == 1 || q == 3) && copy.size() > 2) varyInnerNote(copy, develop, v);
        emitBassCell(ctx, copy, o, length, out);
    }
}

}  // namespace vk
