// Chord estimation from a pitch-class histogram per bar, and chord reading from pad steps.
#include "engine/gen/analysis.h"

#include <cmath>
#include <cstring>

namespace vk {

namespace {

// Both analysers start from the song's stored chords, so any bar they do not overwrite keeps its
// own chord and quality.
Harmony songHarmony(const Song& song) {
    Harmony h;
    std::memcpy(h.chordDegree, song.chordDegree, sizeof h.chordDegree);
    std::memcpy(h.chordQuality, song.chordQuality, sizeof h.chordQuality);
    return h;
}

// Weighted sounding time per pitch class, counted relative to the key.
struct BarHistogram {
    double h[12] = {};
    double total = 0.0;
    int first = -1;  // pitch class of the bar's first note, -1 for none
};

// A bar spans four units of note start and length: bar 1 covers 4..8. A note from 3.5 lasting 1
// adds 0.5 there, but it does not begin in bar 1, so it gets no onset weight.
BarHistogram histogramOfBar(const std::vector<TimedNote>& notes, int bar, int key) {
    BarHistogram out;
    const double lo = 4.0 * bar;
    const double hi = lo + 4.0;
    double firstStart = 0.0;
    for (const TimedNote& n : notes) {
        const double overlap = std::fmin(n.start + n.length, hi) - std::fmax(n.start, lo);
        // Notes that do not reach into the bar, and NaN overlaps, are skipped.
        if (!(overlap > 0.0)) continue;
        const bool beginsHere = n.start >= lo - 0.01;
        // Notes struck on a beat of this bar say most about its chord.
        const bool onBeat = std::fabs(n.start - std::round(n.start)) < 0.03;
        // For example, a note at 4.0 lasting 2 adds 2 × 1.5 = 3 to its pitch class.
        const double w = (beginsHere && onBeat ? 1.5 : 1.0) * overlap;
        const int pc = floorMod(n.pitch - key, 12);
        out.h[pc] += w;
        out.total += w;
        // The earliest note that begins in the bar is recorded; on an exact tie, the one listed
        // first wins.
        if (beginsHere && (out.first < 0 || n.start < firstStart - 0.000001)) {
            out.first = pc;
            firstStart = n.start;
        }
    }
    return out;
}

}  // namespace

Harmony analyseHarmony(const Song& song, const std::vector<TimedNote>& notes) {
    Harmony out = songHarmony(song);
    if (notes.empty()) return out;
    // Chords are built on the degrees of the parent scale.
    const Scale& p = scaleTable[scaleAt(song.scale).parent];
    double pitchSum = 0.0;
    for (const TimedNote& n : notes) pitchSum += n.pitch;
    // If the mean pitch is below 50, the notes are treated as a bass line, and a bar whose first
    // note is a chord's root favours that chord.
    const bool bassLine = pitchSum / static_cast<double>(notes.size()) < 50.0;
    const int bars = composeBars(song);

    int previous = 0;
    for (int u = 0; u < bars; ++u) {
        const BarHistogram bh = histogramOfBar(notes, u, song.key);
        // A silent bar 0 becomes degree 0.
        if (!(bh.total > 0.0)) {
            // Silence holds the chord before it.
            out.chordDegree[u] = static_cast<uint8_t>(previous);
            out.chordQuality[u] = 0;
            continue;
        }
        const double total = bh.total;
        double best = -1e9;
        int winner = 0;
        double winnerSeventh = 0.0;
        for (int i = 0; i < 7; ++i) {
            const int rootPc = floorMod(degreeSemitone(p, i), 12);
            const int fifthPc = floorMod(degreeSemitone(p, i + 4), 12);
            const double R = bh.h[rootPc];
            const double T = bh.h[floorMod(degreeSemitone(p, i + 2), 12)];
            const double F = bh.h[fifthPc];
            const double S = bh.h[floorMod(degreeSemitone(p, i + 6), 12)];
            // The root, third, fifth and seventh count with falling weights, and every other pitch
            // costs 0.35 of its weight.
            double score = R + 0.8 * T + 0.7 * F + 0.3 * S - 0.35 * (total - (R + T + F + S));
            // A root without a perfect fifth above it loses 0.4 of the bar's total.
            if (floorMod(fifthPc - rootPc, 12) != 7) score -= 0.4 * total;
            if (i == 0) score += 0.08 * total;
            if (u > 0 && i == previous) score += 0.12 * total;
            if (bassLine && bh.first == rootPc) score += 0.6 * total;
            // The comparison is strict, so on an exact tie the lower degree keeps the win.
            if (score > best) {
                best = score;
                winner = i;
                winnerSeventh = S;
            }
        }
        out.chordDegree[u] = static_cast<uint8_t>(winner);
        // The chord becomes a seventh when its seventh holds more than 15% of the bar's weight.
        out.chordQuality[u] = winnerSeventh > 0.15 * total ? kChordSeventh : kChordTriad;
        previous = winner;
    }
    return out;
}

Harmony harmonyFromPad(const Song& song) {
    Harmony out = songHarmony(song);
    const Part& pad = song.parts[kPad];
    const int J = gridSteps(pad.grid);
    const int bars = composeBars(song);
    int g = 0;
    bool any = false;
    // g starts as the last active step of the whole pattern, so a bar 0 that opens without a note
    // takes the chord sounding at the loop's wrap.
    for (int i = 0; i < J * bars; ++i)
        if (pad.steps[i].on) {
            g = pad.steps[i].note;
            any = true;
        }
    if (!any) return out;
    // A bar's chord is the root sounding by its middle; the bar's last eighth leans
    // into the next chord and is not read.
    for (int j = 0; j < bars; ++j) {
        const int start = j * J;
        for (int i = start; i < start + J / 2; ++i)
            if (pad.steps[i].on) g = pad.steps[i].note;
        // The step's note is folded into a scale degree: a note of 9 gives degree 2, and -1 gives
        // degree 6.
        out.chordDegree[j] = static_cast<uint8_t>(floorMod(g, 7));
        out.chordQuality[j] = kChordTriad;
        // With J = 16, steps 0..7 choose the bar's chord, steps 8..13 carry their note into the
        // next bar, and steps 14..15 are not read.
        for (int i = start + J / 2; i < start + J - J / 8; ++i)
            if (pad.steps[i].on) g = pad.steps[i].note;
    }
    return out;
}

}  // namespace vk
