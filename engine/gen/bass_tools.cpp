// Bass roles, cells and pulse groups.
#include "engine/gen/bass_tools.h"

#include <algorithm>
#include <cmath>

#include "engine/gen/pitch_pool.h"

namespace vk {

namespace {

// Order matters where two notes share a step: the later one keeps its place after
// the earlier, and later rules ("the last note") read that order.
void sortByStep(BassCell& cell) {
    std::stable_sort(cell.begin(), cell.end(), [](const CellNote& a, const CellNote& b) { return a.step < b.step; });
}

// Each note lasts up to `cap` steps but stops short of the next; ghosts stay short.
void setLengths(BassCell& cell, int32_t end, float cap, float ghostLength) {
    for (size_t i = 0; i < cell.size(); ++i) {
        CellNote& n = cell[i];
        if (n.role == kRoleGhost) {
            n.length = ghostLength;
            continue;
        }
        // The next note's step bounds this note, whatever that note's role, so a ghost after a
        // note also cuts it short; the last note runs to `end`.
        const int32_t next = i + 1 < cell.size() ? cell[i + 1].step : end;
        // The gap is at least one step and the length is 90 % of the smaller of gap and cap. With
        // cap 6 and notes at steps 0 and 4, the first lasts 0.9 × 4 = 3.6 steps. Two notes on one
        // step each get 0.9.
        n.length = 0.9f * std::min(cap, static_cast<float>(std::max(1, next - n.step)));
    }
}

}  // namespace

int32_t riffStep(int32_t position, int32_t stepsPerBar) {
    // Scales a sixteenth-of-a-bar position to the generator grid. Position 6 on 12 steps gives
    // 4.5, which rounds to 5. Position 3 gives 2.25, which rounds to 2.
    return static_cast<int32_t>(std::lround(position * stepsPerBar * 0.0625));
}

int32_t bassNote(const GenContext& ctx, int32_t bar, int32_t role) {
    const HarmonyView& h = ctx.harmony;
    const int32_t n = h.scale.count;
    const int32_t root = h.rootDegree(bar);
    switch (role) {
        // Adding `scale.count` degrees lifts the root by exactly one octave.
        case kRoleOctave: return root + n;
        case kRoleBelow: return root - 1;
        case kRoleFifth: {
            // Kept below the root's octave so the fifth answers the root instead of leaping over it.
            const int32_t f = h.fifthDegree(bar);
            // In a 7-degree scale any fifth above degree 5 drops an octave, so 6 becomes -1.
            return f > n - 2 ? f - n : f;
        }
        // `floorMod` wraps the last bar onto bar 0, so the song's end leads back into its start.
        case kRoleNextRoot: return h.rootDegree(floorMod(bar + 1, h.bars));
        case kRoleApproach: {
            const int32_t next = h.rootDegree(floorMod(bar + 1, h.bars));
            // The approach sits one degree beside the next root, on the side facing the current
            // root. With root 0 and next 3 it gives 2; with next -2 it gives -1. An unchanged root
            // is approached from above.
            return next > root ? next - 1 : next + 1;
        }
        default: return root;
    }
}

void emitBassCell(const GenContext& ctx, const BassCell& cell, int32_t offset, int32_t limit,
                  std::vector<NoteEvent>& out) {
    const Grid& g = ctx.grid;
    for (const CellNote& c : cell) {
        const int32_t pos = offset + c.step;
        // `limit` is tested against the note's step within the cell, not its song position. Notes
        // outside the song are dropped, not wrapped.
        if (pos < 0 || pos >= g.totalSteps || c.step >= limit) continue;
        NoteEvent e;
        e.pos = pos;
        e.length = c.length;
        // The bar comes from the absolute position, so a cell longer than a bar reads each later
        // bar's chord.
        e.note = bassNote(ctx, pos / g.stepsPerBar, c.role);
        e.velocity = c.velocity;
        e.accent = c.accent ? 1 : 0;
        e.chance = c.chance;
        // Ghosts alone carry this flag, and `finalizeEvents` then leaves their velocity out of the
        // phrase-arc shaping.
        e.keepVelocity = c.role == kRoleGhost ? 1 : 0;
        out.push_back(e);
    }
}

std::vector<int32_t> partitionPulses(const GenContext& ctx, int32_t pulseLength, int32_t pulseCount, Rng& rng) {
    std::vector<int32_t> groups;
    if (ctx.traits[kSyncopate] < 0.2f) {
        // Straight time: one group per beat.
        const int32_t perBeat = std::max(1, ctx.grid.stepsPerBeat / std::max(1, pulseLength));
        for (int32_t sum = 0; sum < pulseCount; sum += perBeat) groups.push_back(perBeat);
        return groups;
    }
    int32_t r = pulseCount;
    // Taking 3 or 2 while more than 4 remain leaves a remainder of 2, 3 or 4. It is lower only
    // when `pulseCount` itself is at most 4. For 16 pulses, four 3s leave 4.
    while (r > 4) {
        const int32_t s = rng.uniform() < 0.72f ? 3 : 2;
        groups.push_back(s);
        r -= s;
    }
    if (r == 4) {
        if (rng.uniform() < 0.5f) {
            groups.push_back(2);
            groups.push_back(2);
        } else {
            groups.push_back(4);
        }
    } else if (r > 0) {
        groups.push_back(r);
    }
    // Shuffling keeps the remainder group, built last, from always closing the bar.
    shuffle(groups, rng);
    return groups;
}

BassCell buildRiffCell(float c, const GenContext& ctx, int32_t row) {
    const Grid& g = ctx.grid;
    const int32_t h = halfBeatSteps(g);
    // An out-of-range row is clamped to the first or last row of the table.
    const BassCellRow& r = bassCellTable[clampInt(row, 0, kBassCellRows - 1)];
    // One hit after the downbeat, fixed by the seed, jumps the octave when the line may move.
    const int32_t octaveColumn = static_cast<int32_t>(ctx.seed % 3u) + 1;
    BassCell cell;
    for (int32_t i = 0; i < 4; ++i) {
        // Only the "drive" and "gallop" rows have a fourth hit, and it is dropped when `c` is
        // below 0.35.
        if (r.positions[i] < 0 || (i == 3 && c < 0.35f)) continue;
        CellNote n;
        n.step = riffStep(r.positions[i], g.stepsPerBar);
        if (i == 0) {
            n.velocity = 0.92f;
            n.accent = true;
        } else {
            n.velocity = 0.74f;
            n.role = i == octaveColumn && ctx.traits[kMotion] > 0.3f ? kRoleOctave : kRoleRoot;
        }
        cell.push_back(n);
    }
    if (c > 0.7f) {
        CellNote ghost;
        // The ghost sits one half beat before the bar end, at 14 of 16 steps. In "drive" that is
        // the fourth hit's step too, and the stable sort keeps the hit first.
        ghost.step = g.stepsPerBar - h;
        ghost.role = kRoleGhost;
        ghost.velocity = 0.4f;
        ghost.chance = 0.75f;
        cell.push_back(ghost);
    }
    sortByStep(cell);
    // With glide 0.5 and a half beat of 2 steps, the cap is (0.8 + 1.2) × 2 = 4 steps; ghosts last
    // 0.5.
    setLengths(cell, g.stepsPerBar, (1.6f * ctx.traits[kGlide] + 1.2f) * static_cast<float>(h), 0.5f);
    return cell;
}

BassCell buildPhraseCell(int32_t halfBeat, const std::vector<float>& occ, const GenContext& ctx, int32_t length,
                         float motion, Rng& rng) {
    const Grid& g = ctx.grid;
    const float c = density(ctx);
    BassCell cell;
    CellNote first;
    first.velocity = 0.9f;
    first.accent = true;
    cell.push_back(first);

    // The downbeat belongs to the cell's own root, so no other onset is drawn onto it.
    std::vector<float> occCopy = occ;
    if (!occCopy.empty()) occCopy[0] = 1.0f;
    // The onset count is per bar, scaled to the cell's length. With density 0.5, `lround(2) + 1 =
    // 3`, and a 32-step cell on 16-step bars asks for 6.
    const int32_t want = (static_cast<int32_t>(std::lroundf(4.0f * c)) + 1) * length / g.stepsPerBar;
    const float sync = std::min(ctx.traits[kSyncopate] + 0.15f, 1.0f);
    const std::vector<int32_t> onsets = chooseOnsets(g, rng, want, length - halfBeat, sync, occCopy, 0, false);

    const float m = motion;
    // At motion 0 the weights run root 0.45, octave 0.1, fifth 0.1, below 0.05. At motion 1 they
    // run 0.25, 0.3, 0.3, 0.17. Ghosts stay at 0.14 either way.
    const float roleWeights[5] = {0.45f - 0.2f * m, 0.2f * m + 0.1f, 0.2f * m + 0.1f, 0.12f * m + 0.05f, 0.14f};
    constexpr BassRole roles[5] = {kRoleRoot, kRoleOctave, kRoleFifth, kRoleBelow, kRoleGhost};
    for (int32_t e : onsets) {
        // The accented first note already holds step 0.
        if (e == 0) continue;
        CellNote n;
        n.step = e;
        n.role = roles[weightedPick(rng, roleWeights, 5)];
        if (n.role == kRoleGhost) {
            n.velocity = 0.36f;
            n.chance = 0.8f;
        } else {
            // A downbeat would give 0.8, a half beat 0.716, and a weak step 0.688.
            n.velocity = 0.66f + 0.14f * metricWeight(g, e);
        }
        cell.push_back(n);
    }

    CellNote pickup;
    // The pickup falls a half beat before the cell's end. Its approach degree is read from the bar
    // it lands in and that bar's successor.
    pickup.step = length - halfBeat;
    pickup.role = kRoleApproach;
    pickup.velocity = 0.7f;
    pickup.chance = 0.9f;
    cell.push_back(pickup);

    sortByStep(cell);
    // With glide 0.5 and a 2-step half beat, notes are capped at 2 × 2.5 = 5 steps.
    setLengths(cell, length, static_cast<float>(halfBeat) * (2.0f * ctx.traits[kGlide] + 1.5f), 0.4f);
    return cell;
}

}  // namespace vk
