// The pad: one chord per stretch of the harmony, voiced by style and COLOUR, placed
// near the previous chord by voice leading, and played held, once a bar or in a
// repeating one-bar rhythm depending on density.
#include <algorithm>
#include <cmath>

#include "engine/gen/pad.h"

#include "engine/gen/generators.h"
#include "engine/gen/pitch_pool.h"
#include "engine/theory/pitch.h"

namespace vk {

namespace {

// Rows of the chord table by name; checked against the table at compile time.
enum PadVoicing : int32_t {
    // The enumerator values index rows of chordTable, so their order must follow the table;
    // inserting a table row means inserting an enumerator at the same place, and the static_assert
    // below catches a mismatch by name.
    kTriad = 0, kSus2, kSus4, kAdd9, kSixth, kSeventh, kNinth, kEleventh, kFifth, kCluster, kFourths, kSus2Add7,
};

// Walks both strings while the characters agree and a has not ended; the final test is true only
// when both end together, so "SUS 2" does not match "SUS 2 + 7".
constexpr bool sameText(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}
// A reordered or renamed chord table fails the build here instead of giving pads the wrong
// voicing.
static_assert(sameText(chordTable[kTriad].name, "TRIAD") && sameText(chordTable[kSus2].name, "SUS 2") &&
              sameText(chordTable[kSus4].name, "SUS 4") && sameText(chordTable[kAdd9].name, "ADD 9") &&
              sameText(chordTable[kSixth].name, "SIXTH") && sameText(chordTable[kSeventh].name, "SEVENTH") &&
              sameText(chordTable[kNinth].name, "NINTH") && sameText(chordTable[kEleventh].name, "ELEVENTH") &&
              sameText(chordTable[kFifth].name, "FIFTH") && sameText(chordTable[kCluster].name, "CLUSTER") &&
              sameText(chordTable[kFourths].name, "FOURTHS") && sameText(chordTable[kSus2Add7].name, "SUS 2 + 7"),
              "pad voicings name chord table rows");

// Style 0 walks one of two open-sounding cycles, a segment per entry.
struct VoicingCycle {
    const char* name;
    int32_t entries[4];
};
// chooseVoicing indexes entries with the segment number modulo 4, so the fifth segment repeats the
// first entry of the chosen cycle.
inline constexpr VoicingCycle stillCycles[2] = {
    {"suspended", {kSus2, kTriad, kSus4, kAdd9}},
    {"open", {kFifth, kSus2, kAdd9, kTriad}},
};

// Style 3 moves from one voicing to a related one.
struct VoicingMoves {
    const char* name;
    int32_t from;
    int32_t to[3];
};
// chooseVoicing reaches a row by the previous voicing's index and takes one of its three targets
// with equal chance, so a target listed twice, as TRIAD for SUS 4, comes up two times in three.
inline constexpr VoicingMoves voicingMoves[kChordCount] = {
    {"TRIAD", kTriad, {kSus4, kSus2, kAdd9}},
    {"SUS 2", kSus2, {kTriad, kSus2Add7, kCluster}},
    {"SUS 4", kSus4, {kTriad, kFourths, kTriad}},
    {"ADD 9", kAdd9, {kTriad, kNinth, kSus2}},
    {"SIXTH", kSixth, {kTriad, kSeventh, kTriad}},
    {"SEVENTH", kSeventh, {kTriad, kNinth, kSixth}},
    {"NINTH", kNinth, {kSeventh, kAdd9, kEleventh}},
    {"ELEVENTH", kEleventh, {kNinth, kSeventh, kNinth}},
    {"FIFTH", kFifth, {kTriad, kSus2, kSus4}},
    {"CLUSTER", kCluster, {kSus2, kAdd9, kSus2}},
    {"FOURTHS", kFourths, {kSus4, kTriad, kSus4}},
    {"SUS 2 + 7", kSus2Add7, {kSus2, kSeventh, kSus2}},
};

// Checks that row i's from equals i, which the index lookup in chooseVoicing depends on.
constexpr bool movesIndexedByRow() {
    for (int32_t i = 0; i < kChordCount; ++i)
        if (voicingMoves[i].from != i) return false;
    return true;
}
static_assert(movesIndexedByRow(), "a voicing's moves sit in its own chord table row");

// Style 4 keeps one colour for the whole song.
inline constexpr int32_t songVoicings[3] = {kAdd9, kSixth, kSus2};

// start and bars count bars; newChord is false for a segment cut out of a longer run of one chord,
// so no early arrival is applied there.
struct Segment {
    int32_t start = 0;
    int32_t bars = 1;
    bool newChord = false;
    PadChord chord;
};

struct PadSettings {
    int32_t style = 0;
    float c = 0.0f;
    int32_t halfBeat = 1;
    int32_t defaultVoicing = kTriad;
    int32_t spread = 0;
    float centre = 0.0f;
};

}  // namespace

// Key 0 to 5 sits an octave higher than keys 6 and up: key 2 gives 2 + 48 + 9 = 59, key 7 gives 7
// + 36 + 9 = 52.
float padCentre(const GenContext& ctx) {
    const int32_t key = ctx.song.key;
    const float centre = static_cast<float>(key + (key <= 5 ? 48 : 36) + 9);
    // Under a followed line that sits high, the pad keeps out of its way.
    const FollowInfo& f = ctx.followInfo;
    // With a followed register of 60 and a centre of 59 this gives min(59, 51) = 51, and it never
    // goes below 48.
    if (f.active && f.registerPitch > 55.0f) return std::max(48.0f, std::min(centre, f.registerPitch - 9.0f));
    return centre;
}

namespace {

PadSettings padSettings(const GenContext& ctx) {
    PadSettings s;
    const float colour = ctx.traits[kColour];
    s.style = clampInt(ctx.song.parts[kPad].style, 0, styleCounts[kPad] - 1);
    s.c = density(ctx);
    s.halfBeat = halfBeatSteps(ctx.grid);
    s.defaultVoicing = colour > 0.5f ? kSeventh : kTriad;
    // Styles 0 and 3 reach a spread of 2 as COLOUR rises; the other styles reach at most 1.
    if (s.style == 0 || s.style == 3)
        s.spread = colour > 0.5f ? 2 : (colour > 0.25f ? 1 : 0);
    else
        s.spread = colour > 0.6f ? 1 : 0;
    s.centre = padCentre(ctx);
    return s;
}

// Runs of bars on one chord, cut at every multiple of the maximum length.
std::vector<Segment> segmentHarmony(const GenContext& ctx, float c) {
    const HarmonyView& h = ctx.harmony;
    const int32_t bars = ctx.grid.bars;
    // Cuts fall at absolute multiples of maxLength, not counted from the run's start: with
    // maxLength 4, one chord on bars 3 to 5 becomes bar 3 alone (newChord true) and bars 4 to 5
    // (newChord false).
    const int32_t maxLength = c > 0.3f ? 2 : 4;
    std::vector<Segment> segs;
    for (int32_t start = 0; start < bars;) {
        Segment s;
        s.start = start;
        int32_t next = start + 1;
        while (next < bars && h.chordDegree[next] == h.chordDegree[next - 1] && next % maxLength != 0) ++next;
        s.bars = next - start;
        s.newChord = start == 0 || h.chordDegree[start] != h.chordDegree[start - 1];
        segs.push_back(s);
        start = next;
    }
    return segs;
}

// k is the segment's number; styles 2, 3 and the default case draw from a, which patternChords
// also uses afterwards, so changing a draw here shifts the pattern rhythm too.
int32_t chooseVoicing(const PadSettings& s, const Segment& seg, int32_t k, int32_t previous, int32_t cycleRow,
                      int32_t songVoicing, float colour, float develop, Rng& a) {
    switch (s.style) {
        case 0: return stillCycles[cycleRow].entries[k % 4];
        case 1: return colour > 0.8f ? kAdd9 : s.defaultVoicing;
        case 2: {
            // With COLOUR 1 the weights are 0.7, 0.5, 0.3, 0.3, so NINTH leads; lower COLOUR moves
            // weight toward SEVENTH and ADD 9.
            const float w[4] = {0.5f * colour + 0.2f, 0.5f, 0.3f * colour, 0.3f};
            constexpr int32_t rich[4] = {kNinth, kSeventh, kEleventh, kAdd9};
            return rich[weightedPick(a, w, 4)];
        }
        case 3: {
            // The first segment makes no draw; later ones keep the previous voicing or step along
            // its row in voicingMoves.
            if (k == 0) return s.defaultVoicing;
            if (!(a.uniform() < 0.5f + 0.5f * develop)) return previous;
            // The min keeps the column at 2 if the product reaches 3.
            const int32_t column = std::min(static_cast<int32_t>(3.0f * a.uniform()), 2);
            return voicingMoves[clampInt(previous, 0, kChordCount - 1)].to[column];
        }
        case 4: return songVoicing;
        default: {
            // Phrase ends open up; elsewhere a seventh now and then.
            if ((seg.start + seg.bars) % 4 == 0 && colour > 0.3f) return kAdd9;
            return a.uniform() < 0.6f * colour ? kSeventh : kTriad;
        }
    }
}

// Octave and inversion that keep the chord near the centre and close to the previous one.
struct Leading {
    float mean;
    float lowest;
};

// Tries three root offsets and up to four inversions, scores each by distance of its mean from the
// centre, from the previous mean, and of its first pitch from the previous lowest, then stores the
// cheapest and updates prev; if no voicing yields pitches, the root is degree, inversion 0, and
// prev stays.
void leadVoices(const GenContext& ctx, const PadSettings& s, int32_t degree, bool stepBonus, Leading& prev,
                PadChord& chord) {
    const int32_t tones = chordTable[clampInt(chord.voicing, 0, kChordCount - 1)].count;
    float bestCost = 0.0f;
    bool found = false;
    Leading winner = prev;
    PadChord best = chord;
    best.root = degree;
    best.invert = 0;
    for (int32_t o : {-7, 0, 7}) {
        for (int32_t i = 0; i < std::min(tones, 4); ++i) {
            Step st;
            st.note = static_cast<int8_t>(degree + o);
            st.voicing = static_cast<uint8_t>(chord.voicing);
            st.invert = static_cast<uint8_t>(i);
            st.spread = static_cast<uint8_t>(chord.spread);
            int32_t pitches[kMaxChordTones];
            const int32_t count = voicePadChord(ctx.song, st, 0, 0, 0, pitches);
            if (count <= 0) continue;
            float sum = 0.0f;
            for (int32_t p = 0; p < count; ++p) sum += static_cast<float>(pitches[p]);
            const float m = sum / static_cast<float>(count);
            const float l = static_cast<float>(pitches[0]);
            const float lowMove = std::fabs(l - prev.lowest);
            // Centre 60, previous mean 60 and lowest 53, a candidate with mean 62 and lowest 55
            // costs 1.2 + 2 + 0.6 = 3.8, or 0.8 with the step bonus.
            float cost = 0.6f * std::fabs(m - s.centre) + std::fabs(m - prev.mean) + 0.3f * lowMove;
            // A step of a semitone or a tone in the lowest voice leads best.
            if (stepBonus && lowMove >= 1.0f && lowMove <= 2.0f) cost -= 3.0f;
            // The strict comparison keeps the earlier candidate on a tie, so lower offsets and
            // inversions win ties.
            if (!found || cost < bestCost) {
                found = true;
                bestCost = cost;
                winner = {m, l};
                best.root = degree + o;
                best.invert = i;
            }
        }
    }
    chord = best;
    prev = winner;
}

// first is where this part's events begin in out; the early-arrival shortening only touches events
// at or after it.
void heldChords(const GenContext& ctx, const PadSettings& s, const std::vector<Segment>& segs,
                std::vector<NoteEvent>& out, size_t first) {
    const int32_t B = ctx.grid.stepsPerBar;
    const float h = static_cast<float>(s.halfBeat);
    const bool glide = ctx.traits[kGlide] > 0.5f;
    for (const Segment& seg : segs) {
        int32_t pos = seg.start * B;
        float len = static_cast<float>(seg.bars * B);
        // A new chord arriving half a beat early pushes the harmony forward.
        if (ctx.traits[kSyncopate] > 0.45f && seg.start > 0 && seg.newChord) {
            pos -= s.halfBeat;
            len += h;
            if (out.size() > first) out.back().length -= h;
        }
        // Without GLIDE each held chord stops a quarter beat before the next begins.
        if (!glide) len -= 0.5f * h;
        NoteEvent e = makePadEvent(pos, len, 0.62f + 0.12f * phraseArc(ctx, seg.start), seg.chord);
        e.accent = seg.start % 4 == 0 ? 1 : 0;
        e.slide = glide ? 1 : 0;
        out.push_back(e);
    }
}

void hitsPerBar(const GenContext& ctx, const PadSettings& s, const std::vector<Segment>& segs,
                std::vector<NoteEvent>& out, size_t first) {
    const int32_t B = ctx.grid.stepsPerBar;
    const float twoBeats = static_cast<float>(2 * ctx.grid.stepsPerBeat);
    Rng b(ctx.varySeed);
    for (const Segment& seg : segs) {
        for (int32_t bar = seg.start; bar < seg.start + seg.bars; ++bar) {
            NoteEvent e = makePadEvent(bar * B, 0.95f * static_cast<float>(B), 0.64f + 0.12f * phraseArc(ctx, bar),
                                       seg.chord);
            // A new chord arriving half a beat early takes that time from the previous hit, which
            // is kept at least one step long.
            if (bar == seg.start && seg.newChord && bar > 0 && ctx.traits[kSyncopate] > 0.45f) {
                e.pos -= s.halfBeat;
                e.length += static_cast<float>(s.halfBeat);
                if (out.size() > first)
                    out.back().length = std::max(out.back().length - static_cast<float>(s.halfBeat), 1.0f);
            }
            e.accent = bar % 4 == 0 ? 1 : 0;
            // The last bar of each four-bar group may restate the chord on beat 3.
            const bool second = bar % 4 == 3 && b.uniform() < 0.5f * ctx.traits[kDevelop] + 0.3f;
            if (!second) {
                out.push_back(e);
                continue;
            }
            // With four steps a beat and sixteen a bar, an unshifted hit lasts 7.2 steps and the
            // restatement starts at step 8 and also lasts 7.2.
            e.length = static_cast<float>(bar * B - e.pos) + 0.9f * twoBeats;
            out.push_back(e);
            NoteEvent again = makePadEvent(bar * B + 2 * ctx.grid.stepsPerBeat, 0.9f * twoBeats, 0.58f, seg.chord);
            out.push_back(again);
        }
    }
}

void patternChords(const GenContext& ctx, const PadSettings& s, const std::vector<Segment>& segs, Rng& a,
                   std::vector<NoteEvent>& out) {
    const Grid& g = ctx.grid;
    const int32_t B = g.stepsPerBar;
    const bool forceFirst = a.uniform() < 0.5f;
    // Density 0.7 asks for 2 onsets and density 1.0 for 5; the same one-bar rhythm repeats in
    // every bar, only the chord changes.
    const int32_t want = static_cast<int32_t>(std::lroundf((s.c - 0.7f) / 0.3f * 3.0f)) + 2;
    const std::vector<int32_t> onsets =
        chooseOnsets(g, a, want, B, ctx.traits[kSyncopate], occupancy(ctx, B), 0, forceFirst);
    if (onsets.empty()) return;
    const float cap = static_cast<float>(s.halfBeat) * (1.0f + 2.0f * ctx.traits[kGlide]);
    const size_t count = onsets.size();
    for (const Segment& seg : segs) {
        for (int32_t bar = seg.start; bar < seg.start + seg.bars; ++bar) {
            for (size_t j = 0; j < count; ++j) {
                const int32_t next = j + 1 < count ? onsets[j + 1] : onsets[0] + B;
                // Each hit lasts 0.9 of the smaller of the cap and the gap to the next onset, the
                // last wrapping to the next bar's first; halfBeat 2 and GLIDE 0.5 give cap 4, so
                // onsets 0 and 6 in a 16-step bar both last 3.6.
                const float len = 0.9f * std::min(cap, static_cast<float>(next - onsets[j]));
                NoteEvent e = makePadEvent(bar * B + onsets[j], len, j == 0 ? 0.8f : 0.66f, seg.chord);
                e.accent = j == 0 ? 1 : 0;
                out.push_back(e);
            }
        }
    }
}

}  // namespace

void generatePad(const GenContext& ctx, std::vector<NoteEvent>& out) {
    const PadSettings s = padSettings(ctx);
    const float colour = ctx.traits[kColour];
    const float develop = ctx.traits[kDevelop];
    // The idea (seed) picks the voicings and the rhythm; the development (varySeed) only the extra hits.
    Rng a(ctx.seed);
    // Both values are drawn whatever the style, so the voicing draws that follow start from the
    // same point in a's sequence for every style.
    const int32_t cycleRow = std::min(static_cast<int32_t>(2.0f * a.uniform()), 1);
    const int32_t songVoicing = songVoicings[std::min(static_cast<int32_t>(3.0f * a.uniform()), 2)];

    std::vector<Segment> segs = segmentHarmony(ctx, s.c);
    // The first chord is scored against a previous mean at the centre and a lowest voice seven
    // below it.
    Leading prev{s.centre, s.centre - 7.0f};
    int32_t previousVoicing = s.defaultVoicing;
    for (size_t k = 0; k < segs.size(); ++k) {
        Segment& seg = segs[k];
        seg.chord.voicing = chooseVoicing(s, seg, static_cast<int32_t>(k), previousVoicing, cycleRow, songVoicing,
                                          colour, develop, a);
        seg.chord.spread = s.spread;
        // Only style 5 gets the bonus for a step in the lowest voice, and never on the first
        // segment.
        leadVoices(ctx, s, ctx.harmony.chordDegree[seg.start], s.style == 5 && k > 0, prev, seg.chord);
        previousVoicing = seg.chord.voicing;
    }

    const size_t first = out.size();
    // Density below 0.35 holds each segment, below 0.7 plays bar hits, and above that the
    // repeating rhythm.
    if (s.c < 0.35f)
        heldChords(ctx, s, segs, out, first);
    else if (s.c < 0.7f)
        hitsPerBar(ctx, s, segs, out, first);
    else
        patternChords(ctx, s, segs, a, out);
}

}  // namespace vk
