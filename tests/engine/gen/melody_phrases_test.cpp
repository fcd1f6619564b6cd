// MELODY styles 0 (call and response) and 6 (phrase pair): the phrases' shapes, the
// sixteen-bar form, what VARY and DEVELOP keep, and the composing call's guarantees.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/gen/generators.h"
#include "engine/gen/phrase.h"
#include "melody_style_fixture.h"

namespace {

using vktest::eventsIn;
using vktest::MelodySpec;
using vktest::melodySong;
using vktest::rawEvents;
using vktest::sameEvents;

struct StyleCase {
    const char* name;
    int32_t style;
    void (*generate)(const vk::GenContext&, std::vector<vk::NoteEvent>&);
};

const StyleCase phraseStyles[] = {
    {"call and response", 0, vk::melodyCallResponse},
    {"phrase pair", 6, vk::melodyPhrasePair},
};

// The pool a style builds from the seed, and the index range its phrases keep to.
struct PoolRange {
    vk::PitchPool pool;
    int32_t lo, hi;
};

PoolRange poolOf(const vk::Song& song, int32_t style) {
    const vk::GenContext ctx(song, vk::kMelody);
    vk::Rng idea(ctx.seed);
    const float motion = ctx.traits[vk::kMotion];
    PoolRange r;
    r.pool = vk::buildPitchPool(ctx.harmony, idea, std::lroundf((style == 0 ? 2.5f : 1.5f) * motion) + 3, false);
    const int32_t T = r.pool.tonicIndex;
    const int32_t top = r.pool.size() - 1;
    r.lo = style == 0 ? std::max(T - 2, 0) : T;
    r.hi = style == 0 ? std::min(T + r.pool.count + 1, top) : std::min(T + 3, top);
    return r;
}

std::vector<MelodySpec> structureSpecs() {
    std::vector<MelodySpec> out;
    for (uint32_t seed = 1; seed <= 12; ++seed)
        for (int32_t grid = 0; grid < 4; ++grid)
            for (float d : {0.2f, 0.9f}) {
                MelodySpec s;
                s.seed = seed * 2654435761u;
                s.varySeed = seed + 100;
                s.grid = grid;
                s.scale = static_cast<int32_t>(seed % 10);
                s.bars = 32;
                s.traits[vk::kDensity] = d;
                out.push_back(s);
            }
    return out;
}

// Every note comes from the pool's allowed range, or is a held clash moved to a chord tone.
TEST(MelodyPhraseStyles, NotesStayInThePoolRange) {
    for (const StyleCase& st : phraseStyles) {
        SCOPED_TRACE(st.name);
        for (const MelodySpec& setup : structureSpecs()) {
            auto song = melodySong(setup);
            const vk::GenContext ctx(*song, vk::kMelody);
            const PoolRange r = poolOf(*song, st.style);
            ASSERT_LE(r.lo, r.hi);
            const std::set<int32_t> allowed(r.pool.degrees.begin() + r.lo, r.pool.degrees.begin() + r.hi + 1);
            for (const vk::NoteEvent& e : rawEvents(*song, st.generate)) {
                if (allowed.count(e.note)) continue;
                ASSERT_GE(e.length, static_cast<float>(ctx.grid.stepsPerBeat)) << e.pos;
                const int32_t bar = e.pos / ctx.grid.stepsPerBar;
                bool corrected = false;
                for (int32_t d : allowed)
                    corrected = corrected || (ctx.harmony.isAvoidNote(bar, d) && ctx.harmony.nearestChordTone(bar, d) == e.note);
                ASSERT_TRUE(corrected) << e.pos << " note " << e.note;
            }
        }
    }
}

TEST(MelodyPhraseStyles, HeldNotesNeverRubAgainstTheChord) {
    for (const StyleCase& st : phraseStyles) {
        SCOPED_TRACE(st.name);
        for (const MelodySpec& setup : structureSpecs()) {
            auto song = melodySong(setup);
            const vk::GenContext ctx(*song, vk::kMelody);
            for (const vk::NoteEvent& e : rawEvents(*song, st.generate)) {
                if (e.length < static_cast<float>(ctx.grid.stepsPerBeat)) continue;
                ASSERT_FALSE(ctx.harmony.isAvoidNote(e.pos / ctx.grid.stepsPerBar, e.note)) << e.pos;
            }
        }
    }
}

// The call fills the first bar; the answer, unvaried, lies in the first half of the second.
TEST(MelodyCallResponse, PhraseShapeInUnvariedUnits) {
    for (const MelodySpec& setup : structureSpecs()) {
        auto song = melodySong(setup);
        const int32_t S = vk::Grid(setup.grid, setup.bars).stepsPerBar;
        const std::vector<vk::NoteEvent> events = rawEvents(*song, vk::melodyCallResponse);
        // Units 0 (A) and 4 (B) are plain copies of the composed phrases.
        for (int32_t unit : {0, 4}) {
            const auto ev = eventsIn(events, 2 * unit * S, 2 * unit * S + 2 * S, 2 * unit * S);
            ASSERT_FALSE(ev.empty());
            EXPECT_EQ(ev[0].accent, 1);
            EXPECT_FLOAT_EQ(ev[0].velocity, 0.78f);
            int answers = 0;
            for (size_t i = 0; i < ev.size(); ++i) {
                if (i > 0) EXPECT_EQ(ev[i].accent, 0);
                if (i > 0) EXPECT_LT(ev[i - 1].pos, ev[i].pos);
                if (ev[i].pos >= S) {
                    ++answers;
                    EXPECT_LT(ev[i].pos, S + S / 2);
                    EXPECT_FLOAT_EQ(ev[i].velocity, 0.62f);
                }
            }
            if (setup.traits[vk::kDensity] > 0.5f) {
                EXPECT_GE(answers, 1);
                EXPECT_LE(answers, 2);
            } else {
                EXPECT_LE(answers, 1);
            }
        }
    }
}

TEST(MelodyCallResponse, EveryUnitHasOneAccentOnItsFirstNote) {
    for (const MelodySpec& setup : structureSpecs()) {
        auto song = melodySong(setup);
        const int32_t S = vk::Grid(setup.grid, setup.bars).stepsPerBar;
        const std::vector<vk::NoteEvent> events = rawEvents(*song, vk::melodyCallResponse);
        for (int32_t u = 0; 2 * u < setup.bars; ++u) {
            const auto ev = eventsIn(events, 2 * u * S, 2 * u * S + 2 * S);
            ASSERT_FALSE(ev.empty());
            int accents = 0;
            for (const vk::NoteEvent& e : ev) accents += e.accent;
            EXPECT_EQ(accents, 1);
            EXPECT_EQ(ev[0].accent, 1);
        }
    }
}

// Pair phrases: the first bar ends half a beat early, the second starts at S - halfBeat
// or S and leaves its last two beats free.
TEST(MelodyPhrasePair, PhraseShapeInUnvariedUnits) {
    for (const MelodySpec& setup : structureSpecs()) {
        auto song = melodySong(setup);
        const vk::Grid g(setup.grid, setup.bars);
        const int32_t S = g.stepsPerBar;
        const int32_t half = vk::halfBeatSteps(g);
        const std::vector<vk::NoteEvent> events = rawEvents(*song, vk::melodyPhrasePair);
        for (int32_t unit : {0, 4}) {
            const auto ev = eventsIn(events, 2 * unit * S, 2 * unit * S + 2 * S, 2 * unit * S);
            ASSERT_FALSE(ev.empty());
            EXPECT_TRUE(ev[0].pos == 0 || ev[0].pos == half) << ev[0].pos;
            // The bars' groups split at S - halfBeat: each opens with its one accented note.
            int accents[2] = {0, 0};
            bool opened[2] = {false, false};
            for (const vk::NoteEvent& e : ev) {
                const int group = e.pos >= S - half ? 1 : 0;
                if (group == 1) EXPECT_LT(e.pos, 2 * S - 2 * g.stepsPerBeat) << e.pos;
                EXPECT_EQ(e.accent, opened[group] ? 0 : 1) << e.pos;
                opened[group] = true;
                accents[group] += e.accent;
                if (e.accent) {
                    EXPECT_FLOAT_EQ(e.velocity, 0.8f);
                } else {
                    EXPECT_GE(e.velocity, 0.62f);
                    EXPECT_LE(e.velocity, 0.70f);
                }
            }
            EXPECT_EQ(accents[0], 1);
            EXPECT_EQ(accents[1], 1);
        }
    }
}

// VARY re-rolls only the development: the unvaried A and B units stay the same.
TEST(MelodyPhraseStyles, VaryKeepsBothPhrases) {
    for (const StyleCase& st : phraseStyles) {
        SCOPED_TRACE(st.name);
        bool developmentChanged = false;
        for (const MelodySpec& base : structureSpecs()) {
            MelodySpec other = base;
            other.varySeed = base.varySeed * 31u + 5u;
            auto a = melodySong(base);
            auto b = melodySong(other);
            const auto ea = rawEvents(*a, st.generate);
            const auto eb = rawEvents(*b, st.generate);
            const int32_t S = vk::Grid(base.grid, base.bars).stepsPerBar;
            for (int32_t unit : {0, 4})
                EXPECT_TRUE(sameEvents(eventsIn(ea, 2 * unit * S, 2 * unit * S + 2 * S),
                                       eventsIn(eb, 2 * unit * S, 2 * unit * S + 2 * S)));
            developmentChanged = developmentChanged || !sameEvents(ea, eb);
        }
        EXPECT_TRUE(developmentChanged);
    }
}

// With DEVELOP 0 the lasting change of A never happens; with DEVELOP 1 it does somewhere.
TEST(MelodyPhraseStyles, DevelopDecidesWhetherAChangesForGood) {
    for (const StyleCase& st : phraseStyles) {
        SCOPED_TRACE(st.name);
        for (float develop : {0.0f, 1.0f}) {
            bool changed = false;
            for (MelodySpec setup : structureSpecs()) {
                setup.traits[vk::kDevelop] = develop;
                auto song = melodySong(setup);
                const int32_t S = vk::Grid(setup.grid, setup.bars).stepsPerBar;
                const auto ev = rawEvents(*song, st.generate);
                // Unit 8 (bars 16-17) is the A phrase as it stands after the first sixteen bars.
                const bool same = sameEvents(eventsIn(ev, 0, 2 * S), eventsIn(ev, 16 * S, 18 * S, 16 * S));
                if (develop == 0.0f) EXPECT_TRUE(same);
                changed = changed || !same;
            }
            EXPECT_EQ(changed, develop > 0.0f);
        }
    }
}

// With DEVELOP 0 the pair's time nudge never fires: every A unit keeps A's onsets.
TEST(MelodyPhrasePair, DevelopZeroKeepsTheRhythm) {
    for (float develop : {0.0f, 1.0f}) {
        bool moved = false;
        for (MelodySpec setup : structureSpecs()) {
            setup.traits[vk::kDevelop] = develop;
            auto song = melodySong(setup);
            const int32_t S = vk::Grid(setup.grid, setup.bars).stepsPerBar;
            const auto ev = rawEvents(*song, vk::melodyPhrasePair);
            std::vector<int32_t> onsets;
            for (const vk::NoteEvent& e : eventsIn(ev, 0, 2 * S)) onsets.push_back(e.pos);
            for (int32_t u = 1; 2 * u < setup.bars; ++u) {
                if (vk::lineOfBar(2 * u) == 2) continue;
                std::vector<int32_t> unitOnsets;
                for (const vk::NoteEvent& e : eventsIn(ev, 2 * u * S, 2 * u * S + 2 * S, 2 * u * S))
                    unitOnsets.push_back(e.pos);
                if (develop == 0.0f) EXPECT_EQ(unitOnsets, onsets) << u;
                moved = moved || unitOnsets != onsets;
            }
        }
        EXPECT_EQ(moved, develop > 0.0f);
    }
}

// Units are composed in order, so a shorter song is the start of a longer one: an 8-bar
// song never reaches B, and bars 16-23 of a 24-bar song replay sections 0 and 1 with A
// as it stood after bar 15. A song of odd length cuts its last phrase.
TEST(MelodyPhraseStyles, ShorterSongsArePrefixes) {
    for (const StyleCase& st : phraseStyles) {
        SCOPED_TRACE(st.name);
        MelodySpec setup;
        setup.bars = 32;
        setup.traits[vk::kDevelop] = 0.9f;
        auto full = melodySong(setup);
        const auto whole = rawEvents(*full, st.generate);
        for (int32_t bars : {8, 9, 16, 24}) {
            MelodySpec shorter = setup;
            shorter.bars = bars;
            auto song = melodySong(shorter);
            const int32_t S = vk::Grid(setup.grid, bars).stepsPerBar;
            EXPECT_TRUE(sameEvents(rawEvents(*song, st.generate), eventsIn(whole, 0, bars * S))) << bars;
        }
    }
}

TEST(MelodyPhraseStyles, ComposedMelodyKeepsItsGuarantees) {
    for (const StyleCase& st : phraseStyles) {
        SCOPED_TRACE(st.name);
        for (const MelodySpec& setup : vktest::melodyMatrix()) vktest::checkComposedMelody(setup, st.style);
    }
}

// Style 6 and the values past the table's end are the phrase pair.
TEST(MelodyPhraseStyles, StyleSixAndBeyondArePhrasePair) {
    for (int32_t style : {6, 7, 100}) EXPECT_EQ(vk::generatorFor(vk::kMelody, style), vk::melodyPhrasePair) << style;
    EXPECT_EQ(vk::generatorFor(vk::kMelody, 0), vk::melodyCallResponse);
    EXPECT_EQ(vk::generatorFor(vk::kMelody, 1), vk::melodyArpCycle);
}

}  // namespace
