// Degree arithmetic, base octaves, octave folding and pad chord voicing.
#include "engine/theory/pitch.h"

#include <algorithm>
#include <cstdlib>

namespace vk {

namespace {

// Chords hold at most five tones: an insertion sort is all they need.
void sortTones(int* t, int n) {
    for (int i = 1; i < n; ++i) {
        const int v = t[i];
        int j = i - 1;
        for (; j >= 0 && t[j] > v; --j) t[j + 1] = t[j];
        t[j + 1] = v;
    }
}

}  // namespace

int foldOctave(int p) {
    // Out-of-range pitches keep their pitch class: a low one lands in 12..23 (5 becomes 17), a
    // high one in 104..115 (120 becomes 108).
    if (p < kLowestPitch) return 23 - floorMod(23 - p, 12);
    if (p > kHighestPitch) return 104 + floorMod(p - 104, 12);
    return p;
}

// The key is used as found: comparisons, not a table, so a key outside 0..11
// still gives a defined base.
int basePitch(int part, int k) {
    switch (part) {
        // Key 9 gives 33 here, 45 for the pad and 57 otherwise; dropping an octave above the
        // cut-off keeps keys 0..11 within twelve semitones per part.
        case kBass: return (k <= 7 ? 36 : 24) + k;
        case kPad: return (k <= 5 ? 48 : 36) + k;
        default: return (k <= 5 ? 60 : 48) + k;
    }
}

int nearestDegree(const Scale& s, int semitone) {
    // floorDiv keeps negatives right: -1 is octave -1, pitch class 11. Candidate count stands for
    // 12, the next tonic, so with semitones 0,3,5,7,10 class 11 returns count + o * count.
    int o = floorDiv(semitone, 12);
    int pc = semitone - 12 * o;
    int best = 0;
    int bestDist = 1 << 30;
    for (int k = 0; k <= s.count; ++k) {
        int cand = k < s.count ? s.semitones[k] : 12;
        int dist = std::abs(cand - pc);
        if (dist < bestDist) {  // ties keep the lower candidate
            bestDist = dist;
            best = k;
        }
    }
    return best + o * s.count;
}

int degreeToPitch(const Song& song, int part, int degree, int shift, int octave, int transpose) {
    const Scale& s = scaleAt(song.scale);
    int p = basePitch(part, song.key) + degreeSemitone(s, degree + shift) + 12 * octave + transpose;
    return foldOctave(p);
}

int voicePadChord(const Song& song, const Step& step, int shift, int octave, int transpose,
                  int32_t out[kMaxChordTones]) {
    const Scale& s = scaleAt(song.scale);
    const Scale& parent = scaleTable[s.parent];
    // The voicing wraps into the chord table; each offset is a degree above step.note + shift on
    // the parent scale.
    const Chord& chord = chordTable[step.voicing % kChordCount];
    const int n = chord.count;

    int tone[kMaxChordTones];
    for (int i = 0; i < n; ++i) tone[i] = degreeSemitone(parent, step.note + shift + chord.offsets[i]);
    sortTones(tone, n);

    // Each inversion raises the lowest tone an octave, at most n times: 0,4,7 with invert 1
    // becomes 4,7,12.
    for (int r = std::min(step.invert & 3, n); r > 0; --r) {
        tone[0] += 12;
        sortTones(tone, n);
    }
    // Two-tone chords ("FIFTH") stay close.
    if (step.spread >= 1 && n >= 3) {
        // Spread 1 drops the second-highest tone an octave (0,4,7 gives -8,0,7); spread 2 then
        // lifts the second tone and drops the lowest (giving -20,7,12).
        tone[n - 2] -= 12;
        sortTones(tone, n);
        if (step.spread >= 2) {
            tone[1] += 12;
            tone[0] -= 12;
            sortTones(tone, n);
        }
    }

    int written = 0;
    for (int i = 0; i < n; ++i) {
        int t = tone[i];
        // Pentatonic scales: chords are built on the parent and fitted to the five degrees.
        if (s.count != parent.count) {
            int o = floorDiv(t, 12);
            int k = nearestDegree(s, t - 12 * o);
            t = (k < s.count ? s.semitones[k] : 12) + 12 * o;
        }
        // The same base basePitch gives the pad; fitting or folding can merge tones, so duplicates
        // are skipped and fewer than n may be written.
        int p = foldOctave(t + song.key + (song.key > 5 ? 36 : 48) + 12 * octave + transpose);
        if (std::find(out, out + written, p) == out + written) out[written++] = p;
    }
    sortTones(out, written);
    return written;
}

void collectPartNotes(const Song& song, int part, std::vector<TimedNote>& out) {
    out.clear();
    const int p = clampInt(part, 0, kPartCount - 1);
    const Part& pt = song.parts[p];
    const int g = gridSteps(pt.grid);
    // Beats per step in a four-beat bar: 16 steps give 0.25.
    const double b = 4.0 / g;
    const int used = g * clampInt(song.bars, 0, kMaxBars);
    for (int i = 0; i < used; ++i) {
        const Step& st = pt.steps[i];
        if (!st.on) continue;
        TimedNote n;
        // Early timing on the first step is clamped to 0, and each length to at least 0.05 beat.
        n.start = std::max(0.0, (i + static_cast<double>(st.timing)) * b);
        n.length = std::max(0.05, static_cast<double>(st.length) * b);
        n.velocity = st.velocity;
        if (p == kPad) {
            int32_t pitches[kMaxChordTones];
            // Each chord tone becomes its own note sharing start, length and velocity.
            int count = voicePadChord(song, st, 0, 0, 0, pitches);
            for (int k = 0; k < count; ++k) {
                n.pitch = pitches[k];
                out.push_back(n);
            }
        } else {
            n.pitch = degreeToPitch(song, p, st.note, 0, 0, 0);
            out.push_back(n);
        }
    }
}

}  // namespace vk
