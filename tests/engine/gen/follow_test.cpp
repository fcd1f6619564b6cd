// The follow summary, its queries, tiling of the clip and gap shifting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "engine/gen/context.h"
#include "engine/gen/follow.h"
#include "clip_fixture.h"

namespace {

using vk::TimedNote;

// Pitch defaults to 60 because most tests here only place notes in time; the other note fields are
// whatever clipNote gives.
TimedNote note(double start, double length, int pitch = 60) { return vktest::clipNote(start, length, pitch); }

// Holds a heap-allocated song and a context for one part. The context is built only after bars,
// grid, style and a fixed varySeed are written, so it is made from them. Tests that change the
// song afterwards build a new ctx themselves.
struct Fixture {
    std::unique_ptr<vk::Song> song = std::make_unique<vk::Song>();
    std::unique_ptr<vk::GenContext> ctx;
    Fixture(int part = vk::kMelody, int grid = 2, int bars = 8, int style = 0) {
        song->bars = bars;
        song->parts[part].grid = grid;
        song->parts[part].style = style;
        song->parts[part].varySeed = 4711;
        ctx = std::make_unique<vk::GenContext>(*song, part);
    }
    // Fills ctx->followInfo from the notes. Nothing else in the fixture sets it, so without this
    // call the summary stays inactive.
    void follow(const std::vector<TimedNote>& notes) { vk::buildFollowInfo(*ctx, notes); }
};

TEST(BuildFollowInfo, OnsetsRoundHalvesAwayAndSustainsNeverLowerOnsets) {
    Fixture f;
    // Eight bars give 128 sixteenth slots, a slot being a quarter beat. 0.124 beats is slot 0.496,
    // rounded to 0; 0.125 is slot 0.5, rounded away to 1. The note at 1.25 starts in slot 5 and
    // sustains slots 6 and 7 at 0.35. Slot 8 keeps the 1.0 of the onset at beat 2, whose own
    // sustain fills slots 9 to 11.
    f.follow({note(0.124, 0.05), note(0.125, 0.25), note(2.0, 1.0), note(1.25, 1.0)});
    const auto& a = f.ctx->followInfo.activity;
    ASSERT_EQ(a.size(), 128u);
    EXPECT_TRUE(f.ctx->followInfo.active);
    EXPECT_EQ(a[0], 1.0f);
    EXPECT_EQ(a[1], 1.0f);
    EXPECT_EQ(a[2], 0.0f);   // 0.25 beat from 0.125 ends at slot ceil(1.5) = 2
    EXPECT_EQ(a[5], 1.0f);
    EXPECT_EQ(a[6], 0.35f);
    EXPECT_EQ(a[7], 0.35f);
    EXPECT_EQ(a[8], 1.0f);   // the onset at beat 2 survives the sustain over it
    EXPECT_EQ(a[9], 0.35f);
    EXPECT_EQ(a[11], 0.35f);
    EXPECT_EQ(a[12], 0.0f);
}

TEST(BuildFollowInfo, RegisterIsLengthWeightedAndBusyCountsOnsets) {
    Fixture f(vk::kMelody, 2, 8);
    f.follow({note(0, 3.0, 40), note(1, 1.0, 80), note(2, 0.0, 100)});
    // Weights 3, 1 and the 0.05 floor.
    EXPECT_FLOAT_EQ(f.ctx->followInfo.registerPitch, static_cast<float>((120.0 + 80.0 + 5.0) / 4.05));
    // Three onsets in 128 slots are scaled by 2.5, which puts full busyness at 40 percent of the
    // slots.
    EXPECT_FLOAT_EQ(f.ctx->followInfo.busy, 3.0f / 128.0f * 2.5f);
}

TEST(BuildFollowInfo, BusyReachesOneAtFortyPercent) {
    Fixture f(vk::kMelody, 2, 8);
    std::vector<TimedNote> notes;
    // 52 onsets give 52 / 128 × 2.5 ≈ 1.016, which is held at 1. The 40 kept after the resize give
    // 0.78.
    for (int k = 0; k < 52; ++k) notes.push_back(note(k * 0.25, 0.25));  // 52 of 128 slots
    f.follow(notes);
    EXPECT_EQ(f.ctx->followInfo.busy, 1.0f);
    notes.resize(40);
    Fixture g(vk::kMelody, 2, 8);
    g.follow(notes);
    EXPECT_LT(g.ctx->followInfo.busy, 1.0f);
}

TEST(BuildFollowInfo, NotesOutsideTheSongChangeNothing) {
    Fixture f(vk::kMelody, 2, 8);
    const double inf = std::numeric_limits<double>::infinity();
    // Beat 32 is slot 128, one past the end. -0.2 beats is slot -0.8, rounded away to -1. The rest
    // are huge, NaN or infinite. None of them may touch the activity, register or busyness.
    f.follow({note(32.0, 1.0, 90), note(-0.2, 1.0, 90), note(1e300, 1e300, 90), note(-1e300, 2e300, 90),
              note(std::numeric_limits<double>::quiet_NaN(), 1.0, 90), note(inf, 1.0, 90)});
    // The summary counts as active even when no note landed, and the register then falls back to
    // 60.
    EXPECT_TRUE(f.ctx->followInfo.active);
    for (float v : f.ctx->followInfo.activity) EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(f.ctx->followInfo.registerPitch, 60.0f);
    EXPECT_EQ(f.ctx->followInfo.busy, 0.0f);
}

TEST(BuildFollowInfo, HugeLengthsSustainToTheEndOnly) {
    Fixture f(vk::kMelody, 2, 64);
    // 64 bars give 1024 slots. A length of 1e300 must fill slots up to 1023 and stop there instead
    // of overflowing a slot index. The note at beat 8 starts slot 32.
    f.follow({note(-0.1, 1e300, 50), note(8.0, 1e18, 50)});
    const auto& a = f.ctx->followInfo.activity;
    ASSERT_EQ(a.size(), 1024u);
    EXPECT_EQ(a[0], 1.0f);  // -0.4 rounds to slot 0
    EXPECT_EQ(a[1], 0.35f);
    EXPECT_EQ(a[32], 1.0f);
    EXPECT_EQ(a[1023], 0.35f);
}

TEST(BuildFollowInfo, OversizedBarCountsAreClamped) {
    Fixture f(vk::kMelody, 2, 300);
    f.follow({note(1000.0, 1.0)});
    // 300 bars are held at 64, which gives 1024 slots.
    EXPECT_EQ(f.ctx->followInfo.activity.size(), 64u * 16u);
    // Beat 1000 is slot 4000. Slot 4000 % 1024 = 928 staying 0 shows the note is dropped rather
    // than wrapped.
    EXPECT_EQ(f.ctx->followInfo.activity[1000 * 4 % 1024], 0.0f);
}

TEST(FollowQueries, InactiveSummaryMeansNoReference) {
    Fixture f(vk::kBass, 2, 8);
    f.song->parts[vk::kBass].traits[vk::kDensity] = 0.55f;
    // Built after the trait is set so the context is made from it. buildFollowInfo is never called
    // on it, so its summary is inactive.
    vk::GenContext ctx(*f.song, vk::kBass);
    // With no reference, density is the trait as it is.
    EXPECT_FLOAT_EQ(vk::density(ctx), 0.55f);
    for (float v : vk::occupancy(ctx, 16)) EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(vk::occupancy(ctx, 16).size(), 16u);
    EXPECT_TRUE(vk::occupancy(ctx, 0).empty());
    EXPECT_EQ(vk::followActivityAt(ctx.followInfo, ctx.grid, 0), 0.0f);
}

TEST(FollowQueries, DensityRisesOverAnIdleReferenceAndFallsOverABusyOne) {
    Fixture idle;
    idle.song->parts[vk::kMelody].traits[vk::kDensity] = 0.5f;
    idle.ctx = std::make_unique<vk::GenContext>(*idle.song, vk::kMelody);
    idle.follow({note(100.0, 1.0)});  // outside: active but idle
    // Trait 0.5 rises by 0.075 over an idle reference.
    EXPECT_FLOAT_EQ(vk::density(*idle.ctx), 0.575f);
    idle.ctx->followInfo.busy = 1.0f;
    // Fully busy, the same trait falls to 0.325.
    EXPECT_FLOAT_EQ(vk::density(*idle.ctx), 0.325f);
    idle.ctx->traits[vk::kDensity] = 1.0f;
    idle.ctx->followInfo.busy = 0.0f;
    // 1.0 plus the idle rise is capped at 1.
    EXPECT_EQ(vk::density(*idle.ctx), 1.0f);
}

TEST(FollowQueries, ActivityAtMapsTripletStepsToSixteenthSlots) {
    struct Case { int grid; int steps[4]; int slots[4]; int wrapSlot; };
    // wrapSlot is the slot read by step -1, the song's last step. It is 126 where that step starts
    // two slots before the end, and 127 otherwise.
    const Case cases[] = {
        {1, {0, 1, 2, 3}, {0, 1, 2, 4}, 126},
        {3, {0, 1, 2, 3}, {0, 0, 1, 2}, 127},
        {0, {0, 1, 2, 3}, {0, 2, 4, 6}, 126},
        {4, {0, 1, 2, 3}, {0, 1, 2, 3}, 127},
    };
    for (const Case& c : cases) {
        Fixture f(vk::kMelody, c.grid, 8);
        f.ctx->followInfo.active = true;
        f.ctx->followInfo.activity.resize(128);
        // Each slot holds its own index, so the value returned names the slot that was read.
        for (int k = 0; k < 128; ++k) f.ctx->followInfo.activity[k] = static_cast<float>(k);
        // For example, under grid 1 step 3 reads slot 4, under grid 3 step 2 reads slot 1, and
        // under grid 0 each step reads twice its index.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(vk::followActivityAt(f.ctx->followInfo, f.ctx->grid, c.steps[i]), c.slots[i]) << c.grid;
        // Steps wrap around the song.
        EXPECT_EQ(vk::followActivityAt(f.ctx->followInfo, f.ctx->grid, -1), c.wrapSlot) << c.grid;
    }
}

TEST(FollowQueries, OccupancyFoldsActivityOntoTheCycle) {
    Fixture f(vk::kMelody, 2, 8);
    f.follow({note(0.0, 0.25), note(5.0, 0.25), note(4.25, 0.5)});  // slots 0, 20, 17 (+ sustain 18)
    // A 16-slot cycle folds the 128 slots onto 16 and divides by the 8 cycles. Slot 20 adds 1/8 to
    // entry 4, slot 17 adds 1/8 to entry 1, and its sustain in slot 18 adds 0.35/8 to entry 2.
    const auto occ = vk::occupancy(*f.ctx, 16);
    ASSERT_EQ(occ.size(), 16u);
    EXPECT_FLOAT_EQ(occ[0], 1.0f / 8.0f);
    EXPECT_FLOAT_EQ(occ[1], 1.0f / 8.0f);
    EXPECT_FLOAT_EQ(occ[2], 0.35f / 8.0f);
    EXPECT_FLOAT_EQ(occ[4], 1.0f / 8.0f);
    EXPECT_EQ(occ[3], 0.0f);
    // A cycle longer than the song: entries past the end are 0.
    const auto longer = vk::occupancy(*f.ctx, 200);
    EXPECT_EQ(longer[17], 1.0f);
    EXPECT_EQ(longer[150], 0.0f);
}

TEST(TileNotes, ShortClipsRepeatToCoverTheSong) {
    std::vector<TimedNote> clip = {note(0.0, 1.0), note(15.5, 2.0)};
    // A 16-beat clip over 8 bars (32 beats) is laid down twice, the second copy 16 beats later.
    // The note at 15.5 is copied even though it runs past the clip's end.
    vk::tileNotes(clip, 16.0, 8);
    ASSERT_EQ(clip.size(), 4u);
    EXPECT_EQ(clip[2].start, 16.0);
    EXPECT_EQ(clip[3].start, 31.5);

    std::vector<TimedNote> whole = {note(0.0, 1.0), note(40.0, 1.0)};
    vk::tileNotes(whole, 64.0, 8);  // longer than the song: taken as it is
    EXPECT_EQ(whole.size(), 2u);
    // A clip length of 0 leaves the notes as they are.
    vk::tileNotes(whole, 0.0, 8);
    EXPECT_EQ(whole.size(), 2u);

    std::vector<TimedNote> bar = {note(0.0, 1.0), note(3.0, 1.0)};
    // 64 bars of 4 beats is 256 beats, so the 4-beat clip repeats 64 times. That gives 128 notes,
    // the last at 252 + 3 = 255.
    vk::tileNotes(bar, 4.0, 64);
    EXPECT_EQ(bar.size(), 128u);
    EXPECT_EQ(bar.back().start, 255.0);
}

TEST(TileNotes, TinyOrBrokenClipLengthsAreNotTiled) {
    // Lengths below one beat, negative, NaN and infinite are all refused.
    const double bad[] = {1e-300, 0.001, 0.999, -4.0, std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity()};
    for (double beats : bad) {
        std::vector<TimedNote> clip = {note(0.0, 0.001)};
        vk::tileNotes(clip, beats, 64);
        EXPECT_EQ(clip.size(), 1u) << beats;
    }
    std::vector<TimedNote> beat = {note(0.0, 0.5)};
    vk::tileNotes(beat, 1.0, 64);  // the shortest clip tiled: 256 copies at most
    EXPECT_EQ(beat.size(), 256u);
    std::vector<TimedNote> huge = {note(0.0, 1.0)};
    // 100000 bars are held at 64, so the 16-beat clip repeats 16 times to cover 256 beats.
    vk::tileNotes(huge, 16.0, 100000);
    EXPECT_EQ(huge.size(), 16u);
}

// A reference with onsets on every even slot; a melody line on every fourth step.
struct GapFixture : Fixture {
    // Onsets lie on every even slot and are one slot long, so the odd slots stay free under grid
    // 2.
    explicit GapFixture(int part = vk::kMelody, int style = 0) : Fixture(part, 2, 8, style) {
        std::vector<TimedNote> ref;
        for (int k = 0; k < 128; k += 2) ref.push_back(note(k * 0.25, 0.25));
        follow(ref);
    }
};

// Only pos is set; accent and the other fields keep their defaults, so events are unaccented
// unless a test sets them.
std::vector<vk::NoteEvent> eventsAt(std::initializer_list<int> positions) {
    std::vector<vk::NoteEvent> out;
    for (int p : positions) {
        vk::NoteEvent e;
        e.pos = p;
        out.push_back(e);
    }
    return out;
}

TEST(ShiftIntoGaps, OnlyStylesThatInterlockAndOnlyWithAReference) {
    struct Case { int part, style; bool moves; };
    const Case cases[] = {
        {vk::kMelody, 0, true}, {vk::kMelody, 3, true}, {vk::kMelody, 5, true}, {vk::kMelody, 6, true},
        {vk::kMelody, 1, false}, {vk::kMelody, 2, false}, {vk::kMelody, 4, false}, {vk::kBass, 2, true},
        {vk::kBass, 4, true}, {vk::kBass, 5, true}, {vk::kBass, 0, false}, {vk::kBass, 3, false},
        {vk::kPad, 2, false},
    };
    for (const Case& c : cases) {
        GapFixture f(c.part, c.style);
        // Every position is a reference onset and none is a bar's first step, so a style that
        // interlocks has something to move.
        auto events = eventsAt({2, 4, 6, 10, 12, 14, 18, 20, 22, 26, 28, 30});
        const auto before = events;
        vk::shiftIntoGaps(*f.ctx, events);
        int moved = 0;
        for (size_t i = 0; i < events.size(); ++i) moved += events[i].pos != before[i].pos;
        EXPECT_EQ(moved > 0, c.moves) << c.part << " " << c.style;
    }
    // This fixture never calls follow, so its summary is inactive and even an interlocking style
    // leaves the events alone.
    Fixture noRef(vk::kMelody, 2, 8, 0);
    auto events = eventsAt({2, 4, 6});
    vk::shiftIntoGaps(*noRef.ctx, events);
    EXPECT_EQ(events[0].pos, 2);
}

TEST(ShiftIntoGaps, MovesIntoFreeNeighboursInTheSameBar) {
    GapFixture f;
    // The event at 15 sits on a free odd slot. The one at 14 can only go to 13, since 15 is taken.
    auto events = eventsAt({2, 4, 6, 8, 10, 12, 14, 15, 18, 22, 26, 30, 34, 38, 42, 46});
    events[1].accent = 1;
    vk::shiftIntoGaps(*f.ctx, events);
    EXPECT_EQ(events[1].pos, 4);   // accented: stays
    EXPECT_EQ(events[7].pos, 15);  // not on an onset: stays
    const int before[] = {2, 4, 6, 8, 10, 12, 14, 15, 18, 22, 26, 30, 34, 38, 42, 46};
    int moved = 0;
    std::vector<int> seen;
    for (const auto& e : events) seen.push_back(e.pos);
    for (size_t i = 0; i < events.size(); ++i) {
        const int was = before[i];
        if (events[i].pos != was) {
            ++moved;
            EXPECT_EQ(std::abs(events[i].pos - was), 1);
            // A moved event stays within its own 16-step bar.
            EXPECT_EQ(events[i].pos / 16, was / 16);
        }
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());  // never onto another event
    EXPECT_GT(moved, 4);
}

TEST(ShiftIntoGaps, DownbeatsStayAndBlockedEventsKeepTheirPlace) {
    // Reference on every slot: no free neighbour anywhere.
    Fixture full;
    // Onsets on all 128 slots leave no free neighbour. Positions 0 and 16 are also first steps of
    // a bar.
    std::vector<TimedNote> ref;
    for (int k = 0; k < 128; ++k) ref.push_back(note(k * 0.25, 0.25));
    full.follow(ref);
    auto events = eventsAt({0, 16, 3, 5, 9});
    vk::shiftIntoGaps(*full.ctx, events);
    for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i].pos, (std::vector<int>{0, 16, 3, 5, 9}[i]));

    // Both neighbours occupied by other events.
    GapFixture busy;
    // Slot 4 is an onset, but 3 and 5 hold other events, so that event cannot move.
    auto packed = eventsAt({3, 4, 5});
    vk::shiftIntoGaps(*busy.ctx, packed);
    EXPECT_EQ(packed[1].pos, 4);
}

TEST(ShiftIntoGaps, MayMoveOntoTheFirstStepOfABarButNotTheSongsFirst) {
    // Reference onsets on slots 1 and 15 only; events there, neighbours 0 / 16 free.
    int reachedBarStart = 0, reachedSongStart = 0;
    // The outcome depends on varySeed, so 60 seeds are tried. The event at slot 1 may only go to
    // slot 0, and the one at 17 only to 16, because 2 and 18 are held by the extra events.
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        Fixture f;
        f.song->parts[vk::kMelody].varySeed = seed;
        f.ctx = std::make_unique<vk::GenContext>(*f.song, vk::kMelody);
        // Onsets at slots 1, 15 and 17 (beats 0.25, 3.75 and 4.25).
        f.follow({note(0.25, 0.25), note(3.75, 0.25), note(4.0 + 0.25, 0.25)});
        auto events = eventsAt({1, 17});
        events.push_back(eventsAt({2})[0]);  // blocks 1 -> 2
        events.push_back(eventsAt({18})[0]); // blocks 17 -> 18
        vk::shiftIntoGaps(*f.ctx, events);
        reachedSongStart += events[0].pos == 0;
        reachedBarStart += events[1].pos == 16;
    }
    // Slot 0, the song's first step, is never reached, while slot 16, a later bar's first step, is
    // reached for at least one seed.
    EXPECT_EQ(reachedSongStart, 0);
    EXPECT_GT(reachedBarStart, 0);
}

}  // namespace
