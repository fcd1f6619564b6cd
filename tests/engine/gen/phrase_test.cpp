// The phrase tools: lengths from gaps, rendering, the development edits and the
// clash correction of held notes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/gen/context.h"
#include "engine/gen/phrase.h"
#include "engine/gen/pitch_pool.h"
#include "engine/song.h"

namespace {

using vk::PhraseNote;

std::vector<PhraseNote> phraseAt(const std::vector<int32_t>& steps) {
    std::vector<PhraseNote> p;
    for (size_t i = 0; i < steps.size(); ++i) {
        PhraseNote n;
        n.step = steps[i];
        n.poolIndex = static_cast<int32_t>(i);  // marks the original order
        p.push_back(n);
    }
    return p;
}

std::vector<int32_t> stepsOf(const std::vector<PhraseNote>& p) {
    std::vector<int32_t> s;
    for (const PhraseNote& n : p) s.push_back(n.step);
    return s;
}

// How many uniform draws took a source from `before` to `after` (up to a limit).
int drawsBetween(vk::Rng before, const vk::Rng& after) {
    for (int i = 0; i <= 8; ++i) {
        if (before.state() == after.state()) return i;
        before.uniform();
    }
    return -1;
}

TEST(PhraseTools, SetLengthsFromGaps) {
    struct Case {
        const char* name;
        std::vector<int32_t> steps;
        int32_t phraseLength;
        float legato, maxLength;
        std::vector<int32_t> sortedSteps;
        std::vector<float> lengths;
    };
    const Case cases[] = {
        // The only note rings to its own repetition: gap 16, capped at 8, x factor 0.5.
        {"one note", {3}, 16, 0.0f, 8.0f, {3}, {4.0f}},
        {"next step", {0, 1}, 16, 1.0f, 8.0f, {0, 1}, {0.98f, 7.84f}},
        {"floor of 0.4", {0, 1}, 4, 0.0f, 0.5f, {0, 1}, {0.4f, 0.4f}},
        // Equal steps give the first a gap of 1, not 0.
        {"same step", {4, 4}, 8, 0.0f, 16.0f, {4, 4}, {0.5f, 4.0f}},
        {"sorted", {8, 0, 4}, 16, 0.0f, 16.0f, {0, 4, 8}, {2.0f, 2.0f, 4.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PhraseNote> p = phraseAt(c.steps);
        vk::setLengths(p, c.phraseLength, c.legato, c.maxLength);
        EXPECT_EQ(stepsOf(p), c.sortedSteps);
        ASSERT_EQ(p.size(), c.lengths.size());
        for (size_t i = 0; i < p.size(); ++i) EXPECT_FLOAT_EQ(p[i].length, c.lengths[i]) << i;
    }
    std::vector<PhraseNote> empty;
    vk::setLengths(empty, 16, 0.5f, 8.0f);
    EXPECT_TRUE(empty.empty());
}

TEST(PhraseTools, SetLengthsSortIsStable) {
    std::vector<PhraseNote> p = phraseAt({5, 2, 5, 2});
    vk::setLengths(p, 8, 0.5f, 4.0f);
    ASSERT_EQ(stepsOf(p), (std::vector<int32_t>{2, 2, 5, 5}));
    EXPECT_EQ(p[0].poolIndex, 1);
    EXPECT_EQ(p[1].poolIndex, 3);
    EXPECT_EQ(p[2].poolIndex, 0);
    EXPECT_EQ(p[3].poolIndex, 2);
}

TEST(PhraseTools, RenderCutsAtLimitAndCarriesFields) {
    vk::PitchPool pool;
    pool.degrees = {-3, 0, 2, 4};
    pool.tonicIndex = 1;
    std::vector<PhraseNote> p = phraseAt({0, 3, 6, 9});
    p[1].poolIndex = 9;  // beyond the pool: its top degree
    p[1].accent = true;
    p[1].chance = 0.5f;
    p[1].length = 2.5f;
    p[1].velocity = 0.8f;
    std::vector<vk::NoteEvent> events;
    vk::renderPhrase(p, 10, 16, pool, events, 0.5f);
    ASSERT_EQ(events.size(), 2u);  // 16 and 19 lie at or past the limit
    EXPECT_EQ(events[0].pos, 10);
    EXPECT_EQ(events[0].note, -3);
    EXPECT_EQ(events[1].pos, 13);
    EXPECT_EQ(events[1].note, 4);
    EXPECT_FLOAT_EQ(events[1].velocity, 0.4f);
    EXPECT_FLOAT_EQ(events[1].length, 2.5f);
    EXPECT_FLOAT_EQ(events[1].chance, 0.5f);
    EXPECT_EQ(events[1].accent, 1);
    EXPECT_EQ(events[1].slide, 0);
    EXPECT_EQ(events[1].keepVelocity, 0);
    EXPECT_EQ(events[1].ratchet, 1);

    // A negative offset drops the notes before the window's start.
    events.clear();
    vk::renderPhrase(p, -4, 100, pool, events, 1.0f);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].pos, 2);
    EXPECT_EQ(events[1].pos, 5);
}

TEST(PhraseTools, NudgeDegreePicksALaterNoteAndClamps) {
    for (uint32_t seed = 1; seed < 60; ++seed) {
        std::vector<PhraseNote> p = phraseAt({0, 4});
        p[0].poolIndex = 3;
        p[1].poolIndex = 5;
        vk::Rng rng(seed);
        const vk::Rng before = rng;
        vk::nudgeDegree(p, rng, 4, 5);
        EXPECT_EQ(drawsBetween(before, rng), 1);  // k needs no draw with two notes
        EXPECT_EQ(p[0].poolIndex, 3);             // the opening never changes
        EXPECT_TRUE(p[1].poolIndex == 4 || p[1].poolIndex == 5);
    }
    std::vector<PhraseNote> one = phraseAt({0});
    vk::Rng rng(9);
    const vk::Rng before = rng;
    vk::nudgeDegree(one, rng, 0, 10);
    EXPECT_EQ(rng.state(), before.state());
    EXPECT_EQ(one[0].poolIndex, 0);
}

TEST(PhraseTools, NudgeOnsetNeverOntoStepZeroOrAnOccupiedStep) {
    struct Case {
        const char* name;
        std::vector<int32_t> steps;
        int32_t phraseLength;
        int draws;
    };
    // Every candidate move here is blocked: onto 0, onto a note or onto the phrase's end.
    const Case blocked[] = {
        {"packed", {0, 1, 2}, 3, 2},
        {"pair at the end", {0, 1}, 2, 1},
    };
    for (const Case& c : blocked) {
        SCOPED_TRACE(c.name);
        for (uint32_t seed = 1; seed < 40; ++seed) {
            std::vector<PhraseNote> p = phraseAt(c.steps);
            vk::Rng rng(seed);
            const vk::Rng before = rng;
            vk::nudgeOnset(p, rng, c.phraseLength);
            EXPECT_EQ(stepsOf(p), c.steps);
            EXPECT_EQ(drawsBetween(before, rng), c.draws);  // spent, not retried
        }
    }
    bool moved = false;
    for (uint32_t seed = 1; seed < 40; ++seed) {
        std::vector<PhraseNote> p = phraseAt({0, 1});
        vk::Rng rng(seed);
        vk::nudgeOnset(p, rng, 8);
        EXPECT_EQ(p[0].step, 0);
        EXPECT_TRUE(p[1].step == 1 || p[1].step == 2);
        moved = moved || p[1].step == 2;
    }
    EXPECT_TRUE(moved);
}

TEST(PhraseTools, DropNoteKeepsTheOpeningAndTheOrder) {
    std::vector<PhraseNote> two = phraseAt({0, 2});
    vk::Rng rng(3);
    const vk::Rng before = rng;
    vk::dropNote(two, rng);
    EXPECT_EQ(two.size(), 2u);
    EXPECT_EQ(rng.state(), before.state());
    for (uint32_t seed = 1; seed < 40; ++seed) {
        std::vector<PhraseNote> p = phraseAt({6, 0, 3, 9});
        vk::Rng r(seed);
        vk::dropNote(p, r);
        ASSERT_EQ(p.size(), 3u);
        EXPECT_EQ(p[0].step, 6);
        const std::vector<int32_t> s = stepsOf(p);
        EXPECT_TRUE(s == (std::vector<int32_t>{6, 3, 9}) || s == (std::vector<int32_t>{6, 0, 9}) ||
                    s == (std::vector<int32_t>{6, 0, 3}));
    }
}

TEST(PhraseTools, AddAnswerNoteInTheLargestGap) {
    struct Case {
        const char* name;
        std::vector<int32_t> steps;
        int32_t phraseLength;
        int32_t grid;             // 0 "1/8", 1 "1/8 TRIPLET", 2 "1/16"
        int32_t expectedStep;     // -1: nothing is added and nothing drawn
        int32_t fromNote;         // index (after sorting) of the note before the gap
    };
    const Case cases[] = {
        // All gaps 2, four steps a beat: half 1, q 2, so one step after the first note.
        {"even gaps", {0, 2, 4, 6}, 8, 2, 1, 0},
        {"first of equal gaps", {0, 4, 8}, 12, 2, 2, 0},
        {"tail is largest", {0, 2}, 16, 2, 8, 1},
        {"unsorted input", {10, 0}, 12, 2, 4, 0},
        // Three steps a beat: q = 1, the exact half of the gap.
        {"triplet half", {0, 7}, 8, 1, 3, 0},
        {"gaps of one", {0, 1}, 2, 2, -1, 0},
        // A phrase reaching past its length: both candidates lie at or past the end.
        {"past the end", {0, 40}, 16, 2, -1, 0},
        {"empty", {}, 16, 2, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PhraseNote> p = phraseAt(c.steps);
        for (PhraseNote& n : p) n.poolIndex = 5;
        const vk::Grid grid(c.grid, 4);
        vk::Rng rng(77);
        const vk::Rng before = rng;
        vk::addAnswerNote(p, rng, grid, c.phraseLength, 0, 9);
        if (c.expectedStep < 0) {
            EXPECT_EQ(p.size(), c.steps.size());
            EXPECT_EQ(rng.state(), before.state());
            continue;
        }
        ASSERT_EQ(p.size(), c.steps.size() + 1);
        const PhraseNote& added = p.back();  // appended; the next setLengths sorts it in
        EXPECT_EQ(added.step, c.expectedStep);
        EXPECT_EQ(drawsBetween(before, rng), 1);
        EXPECT_TRUE(added.poolIndex == 4 || added.poolIndex == 6);
        EXPECT_FLOAT_EQ(added.velocity, 0.55f);
        EXPECT_FLOAT_EQ(added.chance, 0.85f);
        EXPECT_FLOAT_EQ(added.length, 1.0f);
        EXPECT_FALSE(added.accent);
        EXPECT_LT(p[static_cast<size_t>(c.fromNote)].step, added.step);
    }
}

TEST(PhraseTools, AddAnswerNoteClampsItsPoolIndex) {
    for (uint32_t seed = 1; seed < 30; ++seed) {
        std::vector<PhraseNote> p = phraseAt({0});
        p[0].poolIndex = 4;
        vk::Rng rng(seed);
        vk::addAnswerNote(p, rng, vk::Grid(2, 4), 16, 4, 4);
        ASSERT_EQ(p.size(), 2u);
        EXPECT_EQ(p[1].poolIndex, 4);
        EXPECT_EQ(p[1].step, 8);
    }
}

// C major, bar 0 on C (C E G), bar 1 on G (G B D).
std::unique_ptr<vk::Song> clashSong() {
    auto song = std::make_unique<vk::Song>();
    song->scale = 0;
    song->bars = 4;
    song->parts[vk::kMelody].grid = 2;
    for (int b = 0; b < vk::kMaxBars; ++b) song->chordDegree[b] = b % 2 == 1 ? 4 : 0;
    return song;
}

TEST(PhraseTools, FixClashesMovesOnlyHeldSemitoneRubs) {
    auto song = clashSong();
    const vk::GenContext ctx(*song, vk::kMelody);
    struct Case {
        const char* name;
        int32_t pos;
        float length;
        int32_t note, expected;
    };
    const Case cases[] = {
        {"F over C held", 0, 4.0f, 3, 2},            // a semitone above E: down to E
        {"F an octave up", 2, 4.0f, 10, 9},
        {"F an octave down", 4, 4.0f, -4, -5},
        {"F short", 6, 3.5f, 3, 3},                  // shorter than a beat: left alone
        {"D over C", 8, 8.0f, 1, 1},                 // a whole tone above the root
        {"chord tone", 10, 8.0f, 4, 4},
        {"C over G", 16, 4.0f, 0, -1},               // a semitone above B: down to B
        {"A over G", 20, 4.0f, 5, 5},
    };
    std::vector<vk::NoteEvent> events;
    for (const Case& c : cases) {
        vk::NoteEvent e;
        e.pos = c.pos;
        e.length = c.length;
        e.note = c.note;
        events.push_back(e);
    }
    vk::fixClashes(ctx, events, 4.0f);
    for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i].note, cases[i].expected) << cases[i].name;
}

}  // namespace
