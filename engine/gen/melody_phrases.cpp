// MELODY styles built from two-bar phrases laid out in the sixteen-bar form A A B A:
// call and response (style 0) and the phrase pair (style 6). The seed fixes the
// pool and both phrases; the varySeed only decides which copies change, so VARY
// keeps the tune and re-rolls its development.
#include <algorithm>
#include <cmath>

#include "engine/gen/generators.h"
#include "engine/gen/phrase.h"
#include "engine/gen/pitch_pool.h"

namespace vk {

namespace {

// Walking moves of a line, with their weights.
struct Move {
    const char* name;
    int32_t step;
    float weight;
};

inline constexpr Move callMoves[5] = {
    {"two down", -2, 0.15f}, {"one down", -1, 0.3f}, {"one up", 1, 0.3f}, {"two up", 2, 0.15f}, {"stay", 0, 0.1f},
};

inline constexpr Move pairMoves[5] = {
    {"stay", 0, 0.55f}, {"one up", 1, 0.18f}, {"one down", -1, 0.17f}, {"two up", 2, 0.05f}, {"two down", -2, 0.05f},
};

template <size_t N>
int32_t pickMove(Rng& rng, const Move (&moves)[N]) {
    float w[N];
    for (size_t i = 0; i < N; ++i) w[i] = moves[i].weight;
    return moves[weightedPick(rng, w, N)].step;
}

// What both phrase styles derive once per call.
struct PhraseFrame {
    const GenContext& ctx;
    const Grid& grid;
    PitchPool pool;
    int32_t S = 0;             // steps per bar
    int32_t phraseLength = 0;  // two bars
    int32_t T = 0;             // the pool's tonic index
    int32_t lo = 0, hi = 0;    // pool indexes a phrase may use
    float c = 0.0f;            // density
    float legato = 0.0f;
    float maxLength = 0.0f;
    std::vector<float> occ;    // the followed part's activity over two bars (style 0)

    explicit PhraseFrame(const GenContext& context) : ctx(context), grid(context.grid) {}

    int32_t clampIndex(int32_t i) const { return i > hi ? hi : (i < lo ? lo : i); }
    float trait(int t) const { return ctx.traits[t]; }
};

void initFrame(PhraseFrame& f, Rng& idea, int32_t want, bool walksBelowTonic, float legatoBase, float legatoGlide) {
    f.S = f.grid.stepsPerBar;
    f.phraseLength = 2 * f.S;
    f.pool = buildPitchPool(f.ctx.harmony, idea, want, false);
    f.T = f.pool.tonicIndex;
    const int32_t top = f.pool.size() - 1;
    f.lo = walksBelowTonic ? std::max(f.T - 2, 0) : f.T;
    f.hi = walksBelowTonic ? std::min(f.T + f.pool.count + 1, top) : std::min(f.T + 3, top);
    f.c = density(f.ctx);
    f.legato = legatoBase + legatoGlide * f.trait(kGlide);
    f.maxLength = static_cast<float>(2 * f.grid.stepsPerBeat);
}

// --- style 0: call and response ------------------------------------------------

// A call that fills the first bar and a short answer early in the second that comes home.
Phrase buildPhrase(const PhraseFrame& f, Rng& rng, int32_t shift) {
    Phrase phrase;
    const int32_t answers = static_cast<int32_t>(std::floor(2.0f * rng.uniform())) + (f.c > 0.5f ? 1 : 0);
    const bool forceFirst = rng.uniform() < 0.75f;
    const float sync = f.trait(kSyncopate);
    const std::vector<int32_t> call =
        chooseOnsets(f.grid, rng, static_cast<int32_t>(std::lroundf(4.0f * f.c)) + 2, f.S, sync, f.occ, 0, forceFirst);
    int32_t walk = f.T + std::min(static_cast<int32_t>(std::floor(3.0f * rng.uniform())), 2);
    for (size_t i = 0; i < call.size(); ++i) {
        PhraseNote n;
        n.step = call[i];
        n.poolIndex = f.clampIndex(walk + shift);
        n.velocity = i == 0 ? 0.78f : 0.66f;
        n.accent = i == 0;
        phrase.push_back(n);
        walk = f.clampIndex(walk + pickMove(rng, callMoves));
    }
    // A call that lands on the tonic would sound finished before the answer starts.
    if (!phrase.empty() && phrase.back().poolIndex == f.T) phrase.back().poolIndex = std::min(f.T + 1, f.hi);

    const std::vector<int32_t> answer = chooseOnsets(f.grid, rng, answers, f.S / 2, sync, f.occ, f.S, false);
    for (size_t j = 0; j < answer.size(); ++j) {
        PhraseNote n;
        n.step = answer[j] + f.S;
        n.velocity = 0.62f;
        n.poolIndex = f.clampIndex((j + 1 == answer.size() ? f.T : walk) + shift);
        phrase.push_back(n);
    }
    setLengths(phrase, f.phraseLength, f.legato, f.maxLength);
    return phrase;
}

// --- style 6: phrase pair -------------------------------------------------------

struct PairCursor {
    int32_t cursor = 0;  // next onset
    int32_t idx = 0;     // walking pool position, without the shift
};

void addPairNote(const PhraseFrame& f, Rng& rng, PairCursor& at, int32_t shift, Phrase& phrase, bool accent) {
    PhraseNote n;
    n.step = at.cursor;
    n.poolIndex = f.clampIndex(at.idx + shift);
    n.velocity = accent ? 0.8f : 0.62f + 0.08f * rng.uniform();
    n.accent = accent;
    phrase.push_back(n);
    at.idx = f.clampIndex(at.idx + pickMove(rng, pairMoves));
    // One to three steps apart, only one or two where a beat has fewer than four steps.
    static constexpr float fineGaps[3] = {0.4f, 0.4f, 0.2f};
    static constexpr float coarseGaps[2] = {0.7f, 0.3f};
    const int32_t k = f.grid.stepsPerBeat >= 4 ? weightedPick(rng, fineGaps, 3) : weightedPick(rng, coarseGaps, 2);
    at.cursor += k + 1;
}

// A walking line in an irregular rhythm, breathing before the second bar and before the end.
Phrase buildPairPhrase(const PhraseFrame& f, Rng& rng, int32_t shift) {
    Phrase phrase;
    const int32_t halfBeat = halfBeatSteps(f.grid);
    PairCursor at;
    at.cursor = rng.uniform() < 0.6f ? 0 : halfBeat;
    at.idx = f.T + std::min(static_cast<int32_t>(std::floor(3.0f * rng.uniform())), 2);
    const int32_t firstCount = static_cast<int32_t>(std::lroundf(3.0f * f.c)) + 3;
    for (int32_t i = 0; i < firstCount && at.cursor < f.S - halfBeat; ++i) addPairNote(f, rng, at, shift, phrase, i == 0);

    // The second bar may lean in half a beat early.
    at.cursor = rng.uniform() < 0.3f + 0.6f * f.trait(kSyncopate) ? f.S - halfBeat : f.S;
    const int32_t secondCount = static_cast<int32_t>(std::lroundf(2.0f * f.c)) + 2;
    const int32_t secondEnd = f.phraseLength - 2 * f.grid.stepsPerBeat;
    for (int32_t j = 0; j < secondCount && at.cursor < secondEnd; ++j) addPairNote(f, rng, at, shift, phrase, j == 0);

    if (!phrase.empty()) phrase.back().poolIndex = f.clampIndex(f.T + shift + (rng.uniform() < 0.6f ? 0 : 1));
    setLengths(phrase, f.phraseLength, f.legato, f.maxLength);
    return phrase;
}

// --- the shared sixteen-bar form ------------------------------------------------

// How a style varies a working copy and changes its A phrase for good.
struct FormRules {
    const char* name;
    float nudgeBase, nudgeDevelop;    // chance of a pool-step nudge in a varied unit
    float extraBase, extraDevelop;    // chance of the section-3 extra edit
    bool extraIsAnswer;               // style 0 adds an answer note; style 6 moves a note in time
    float growDevelop;                // chance (x DEVELOP) of the lasting change of A
};

inline constexpr FormRules callResponseRules = {"call and response", 0.45f, 0.4f, 0.35f, 0.5f, true, 1.0f};
inline constexpr FormRules phrasePairRules = {"phrase pair", 0.4f, 0.4f, 0.0f, 0.5f, false, 0.8f};

// Two-bar units in sections of four bars: A A B A, the B in section 2. The second unit
// of each section and both units of sections 1 and 3 are varied copies; the last unit
// of every sixteen bars may change A for the rest of the song.
void layOutForm(const PhraseFrame& f, const FormRules& rules, Phrase a, const Phrase& b, Rng& dev,
                std::vector<NoteEvent>& out) {
    const float develop = f.trait(kDevelop);
    for (int32_t u = 0; 2 * u < f.grid.bars; ++u) {
        const int32_t section = lineOfBar(2 * u);
        const bool odd = u % 2 == 1;
        Phrase work = section == 2 ? b : a;
        // A draw under a condition is made only when the condition holds; a chance of 0
        // (DEVELOP 0) still spends its draw.
        if (odd || section == 1 || section == 3) {
            if (dev.chance(rules.nudgeBase + rules.nudgeDevelop * develop)) nudgeDegree(work, dev, f.lo, f.hi);
            if (section == 3 && dev.chance(rules.extraBase + rules.extraDevelop * develop)) {
                if (rules.extraIsAnswer)
                    addAnswerNote(work, dev, f.grid, f.phraseLength, f.lo, f.hi);
                else
                    nudgeOnset(work, dev, f.phraseLength);
            }
            setLengths(work, f.phraseLength, f.legato, f.maxLength);
        }
        renderPhrase(work, 2 * u * f.S, f.grid.totalSteps, f.pool, out, 1.0f);
        if (section == 3 && odd && dev.chance(rules.growDevelop * develop)) {
            if (rules.extraIsAnswer) {
                addAnswerNote(a, dev, f.grid, f.phraseLength, f.lo, f.hi);
                setLengths(a, f.phraseLength, f.legato, f.maxLength);
            } else {
                nudgeDegree(a, dev, f.lo, f.hi);  // the pair keeps A's lengths as they were
            }
        }
    }
    // Held notes a semitone above the bar's chord move onto it.
    fixClashes(f.ctx, out, static_cast<float>(f.grid.stepsPerBeat));
}

}  // namespace

void melodyCallResponse(const GenContext& ctx, std::vector<NoteEvent>& out) {
    Rng idea(ctx.seed);
    Rng second(deriveSeed(ctx.seed, tag::kCallResponseSecond));
    Rng dev(ctx.varySeed);
    PhraseFrame f(ctx);
    initFrame(f, idea, static_cast<int32_t>(std::lroundf(2.5f * ctx.traits[kMotion])) + 3, true, 0.55f, 0.4f);
    f.occ = occupancy(ctx, 2 * f.S);
    const Phrase a = buildPhrase(f, idea, 0);
    const Phrase b = buildPhrase(f, second, 2);
    layOutForm(f, callResponseRules, a, b, dev, out);
}

void melodyPhrasePair(const GenContext& ctx, std::vector<NoteEvent>& out) {
    Rng idea(ctx.seed);
    Rng second(deriveSeed(ctx.seed, tag::kPhrasePairSecond));
    Rng dev(ctx.varySeed);
    PhraseFrame f(ctx);
    initFrame(f, idea, static_cast<int32_t>(std::lroundf(1.5f * ctx.traits[kMotion])) + 3, false, 0.6f, 0.35f);
    const Phrase a = buildPairPhrase(f, idea, 0);
    const Phrase b = buildPairPhrase(f, second, 1);
    layOutForm(f, phrasePairRules, a, b, dev, out);
}

}  // namespace vk
