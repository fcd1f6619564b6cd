// Finishing a generator's events and writing them into steps; passing steps on "1/32".
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/gen/finalize.h"

namespace {

using vk::NoteEvent;

// Builds an event at a sixteenth position. Velocity is 0.7, length 1 and note 0 unless given, and
// every other field keeps NoteEvent's defaults, so accent, slide and keepVelocity start unset.
NoteEvent ev(int pos, float velocity = 0.7f, float length = 1.0f, int note = 0) {
    NoteEvent e;
    e.pos = pos;
    e.velocity = velocity;
    e.length = length;
    e.note = note;
    return e;
}

// Holds a heap-allocated Song set up for one part only. The defaults are grid 2 and 8 bars, which
// the tests below treat as 16 steps per bar and 128 steps in use, with humanize off.
struct Fixture {
    std::unique_ptr<vk::Song> song = std::make_unique<vk::Song>();
    explicit Fixture(int part, int grid = 2, int bars = 8, float humanize = 0.0f) {
        song->bars = bars;
        song->parts[part].grid = grid;
        song->parts[part].traits[vk::kHumanize] = humanize;
    }
};

bool sameStep(const vk::Step& a, const vk::Step& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Three events collide on step 5 with velocities 0.7, 0.9 and 0.8, and only the 0.9 one (note 2)
// survives. The events at -1 and totalSteps fall outside the grid and are dropped. The survivors
// come back ordered by position (2, 5, last step), with one timing per kept event.
TEST(FinalizeEvents, CollisionsKeepTheLoudestAndOutsideEventsGo) {
    Fixture f(vk::kMelody);
    const vk::GenContext ctx(*f.song, vk::kMelody);
    std::vector<NoteEvent> events = {ev(5, 0.7f, 1, 1), ev(-1), ev(5, 0.9f, 1, 2), ev(ctx.grid.totalSteps),
                                     ev(5, 0.8f, 1, 3), ev(ctx.grid.totalSteps - 1), ev(2)};
    std::vector<float> timings;
    vk::finalizeEvents(ctx, events, timings);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].pos, 2);
    EXPECT_EQ(events[1].pos, 5);
    EXPECT_EQ(events[1].note, 2);
    EXPECT_EQ(events[2].pos, ctx.grid.totalSteps - 1);
    EXPECT_EQ(timings.size(), 3u);
}

// On a velocity tie the event earlier in the list wins, so note 1 stays and note 2 goes.
TEST(FinalizeEvents, EqualVelocityKeepsTheFirst) {
    Fixture f(vk::kBass);
    const vk::GenContext ctx(*f.song, vk::kBass);
    std::vector<NoteEvent> events = {ev(3, 0.5f, 1, 1), ev(3, 0.5f, 1, 2)};
    std::vector<float> timings;
    vk::finalizeEvents(ctx, events, timings);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].note, 1);
}

// With humanize at 0 the velocity is clamp((0.86 + 0.28 × arc) × input, 0.15, 1), where arc is
// read at bar pos / 16. For example, input 0.1 with an arc of 0 gives 0.086, which is raised to
// the 0.15 floor.
TEST(FinalizeEvents, WithoutHumanizeVelocityFollowsTheArcAndTimingIsZero) {
    Fixture f(vk::kMelody);
    const vk::GenContext ctx(*f.song, vk::kMelody);
    std::vector<NoteEvent> events = {ev(0, 0.5f), ev(40, 0.9f), ev(100, 0.1f), ev(120, 1.0f)};
    std::vector<float> timings;
    vk::finalizeEvents(ctx, events, timings);
    const float in[] = {0.5f, 0.9f, 0.1f, 1.0f};
    for (size_t i = 0; i < events.size(); ++i) {
        const float a = vk::phraseArc(ctx, events[i].pos / 16);
        const float v = std::min(std::max((0.86f + 0.28f * a) * in[i], 0.15f), 1.0f);
        EXPECT_FLOAT_EQ(events[i].velocity, v) << i;
        EXPECT_EQ(timings[i], 0.0f);
    }
}

// Humanize is at full. The kept event's 0.05 is only lifted to 0.15, and it takes no velocity
// draw. The reference Rng, seeded like the finalizer from varySeed and the humanize tag, replays
// the sequence: the first bell is event 0's timing, and the next bell spreads event 1's velocity
// by 0.07. The lone plain event starts the sequence itself, so its velocity must differ.
TEST(FinalizeEvents, KeptVelocityIsOnlyClampedAndSkipsItsVelocityDraws) {
    Fixture f(vk::kBass, 2, 8, 1.0f);
    std::vector<NoteEvent> kept = {ev(0, 0.05f), ev(3, 0.5f)};
    kept[0].keepVelocity = 1;
    std::vector<NoteEvent> plain = {ev(3, 0.5f)};
    const vk::GenContext ctx(*f.song, vk::kBass);
    std::vector<float> tk, tp;
    vk::finalizeEvents(ctx, kept, tk);
    vk::finalizeEvents(ctx, plain, tp);
    EXPECT_EQ(kept[0].velocity, 0.15f);
    // The second event's draws come after the first's three timing draws only.
    vk::Rng rng(vk::deriveSeed(ctx.varySeed, vk::tag::kHumanize));
    const float t0 = rng.bell() * 0.09f * 0.4f;
    const float b = rng.bell();
    const float v1 = b * 0.07f + (0.86f + 0.28f * vk::phraseArc(ctx, 0)) * 0.5f;
    EXPECT_FLOAT_EQ(tk[0], t0);
    EXPECT_FLOAT_EQ(kept[1].velocity, std::min(std::max(v1, 0.15f), 1.0f));
    EXPECT_NE(kept[1].velocity, plain[0].velocity);
}

// Every step of 64 bars carries an event so the timing spread is sampled widely. Timing never
// passes 0.45. Positions with metric weight at least 0.6 stay within 1.725 × 0.09 × 0.4 ≈ 0.062,
// while some weaker position moves further.
TEST(FinalizeEvents, TimingStaysWithinHalfAStepAndStrongBeatsMoveLess) {
    Fixture f(vk::kMelody, 2, 64, 1.0f);
    const vk::GenContext ctx(*f.song, vk::kMelody);
    std::vector<NoteEvent> events;
    for (int p = 0; p < ctx.grid.totalSteps; ++p) events.push_back(ev(p));
    std::vector<float> timings;
    vk::finalizeEvents(ctx, events, timings);
    float strong = 0.0f, weak = 0.0f;
    for (size_t i = 0; i < timings.size(); ++i) {
        EXPECT_LE(std::abs(timings[i]), 0.45f);
        if (vk::metricWeight(ctx.grid, events[i].pos) >= 0.6f)
            strong = std::max(strong, std::abs(timings[i]));
        else
            weak = std::max(weak, std::abs(timings[i]));
    }
    EXPECT_LE(strong, 1.725f * 0.09f * 0.4f + 1e-6f);
    EXPECT_GT(weak, strong);
}

// Melody and bass notes outside their range fold back by the scale's degree count, while pad notes
// pass through. In scale 1 the melody keeps -9..16 and the bass keeps -7..9, and folds move in
// sevens: 20 → 13, -12 → -5, and 40 → 12 after four folds. Scales 8 and 9 fold in fives: 8 → 3 for
// bass, 13 → 8 for melody.
TEST(FinalizeEvents, NotesFoldIntoEachPartsRange) {
    struct Case { int part, scale, note, expected; };
    const Case cases[] = {
        {vk::kMelody, 1, 20, 13}, {vk::kMelody, 1, -12, -5}, {vk::kMelody, 1, 16, 16}, {vk::kMelody, 1, -9, -9},
        {vk::kMelody, 1, 40, 12}, {vk::kBass, 1, 10, 3}, {vk::kBass, 1, -8, -1}, {vk::kBass, 1, 9, 9},
        {vk::kBass, 8, 8, 3}, {vk::kMelody, 9, 13, 8}, {vk::kPad, 1, 20, 20}, {vk::kPad, 1, -30, -30},
    };
    for (const Case& c : cases) {
        Fixture f(c.part);
        f.song->scale = c.scale;
        const vk::GenContext ctx(*f.song, c.part);
        std::vector<NoteEvent> events = {ev(0, 0.7f, 1, c.note)};
        std::vector<float> timings;
        vk::finalizeEvents(ctx, events, timings);
        EXPECT_EQ(events[0].note, c.expected) << c.part << " " << c.note;
    }
}

// Event 0 asks for 4 steps but the next event starts at step 2, so it is cut to 2. Event 1 has 5
// free steps and keeps 4. Event 2's 0.1 is raised to the 0.3 minimum.
TEST(FinalizeEvents, LegatoCutsAtTheNextEventUnlessSliding) {
    Fixture f(vk::kMelody);
    const vk::GenContext ctx(*f.song, vk::kMelody);
    std::vector<NoteEvent> events = {ev(0, 0.7f, 4.0f), ev(2, 0.7f, 4.0f), ev(7, 0.7f, 0.1f)};
    std::vector<float> timings;
    vk::finalizeEvents(ctx, events, timings);
    EXPECT_EQ(events[0].length, 2.0f);
    EXPECT_EQ(events[1].length, 4.0f);
    EXPECT_EQ(events[2].length, 0.3f);

    // A slide flag keeps the full length even though the next event begins inside it.
    std::vector<NoteEvent> sliding = {ev(0, 0.7f, 4.0f), ev(2)};
    sliding[0].slide = 1;
    vk::finalizeEvents(ctx, sliding, timings);
    EXPECT_EQ(sliding[0].length, 4.0f);

    // Pads are never cut at the next chord, but the 0.3 minimum length still applies to them.
    Fixture pad(vk::kPad);
    const vk::GenContext padCtx(*pad.song, vk::kPad);
    std::vector<NoteEvent> chords = {ev(0, 0.7f, 16.0f), ev(8, 0.7f, 0.1f)};
    vk::finalizeEvents(padCtx, chords, timings);
    EXPECT_EQ(chords[0].length, 16.0f);  // pads overlap freely
    EXPECT_EQ(chords[1].length, 0.3f);
}

// Key 9 "Minor": melody degree 0 is 57, so a line around 57 following a register of 60 lifts.
TEST(FinalizeEvents, AFollowingMelodyLiftsAboveItsReference) {
    struct Case { float reg; int note; int expected; };
    const Case cases[] = {
        {60.0f, 0, 7},   // 57 < 64: lifted to 69
        {52.0f, 0, 0},   // register not above 52
        {50.0f, 7, 7},
        {60.0f, 9, 9},   // mean 72 >= 64: already above
        {80.0f, 14, 14}, // 81 + 12 > 86: would be too high
    };
    // ctx is non-const here so followInfo can be switched on by hand before finalizing.
    for (const Case& c : cases) {
        Fixture f(vk::kMelody);
        vk::GenContext ctx(*f.song, vk::kMelody);
        ctx.followInfo.active = true;
        ctx.followInfo.registerPitch = c.reg;
        std::vector<NoteEvent> events = {ev(0, 0.7f, 1, c.note)};
        std::vector<float> timings;
        vk::finalizeEvents(ctx, events, timings);
        EXPECT_EQ(events[0].note, c.expected) << c.reg << " " << c.note;
    }
    // A bass following a high register of 70 is not lifted; only the melody moves up.
    Fixture bass(vk::kBass);
    vk::GenContext ctx(*bass.song, vk::kBass);
    ctx.followInfo.active = true;
    ctx.followInfo.registerPitch = 70.0f;
    std::vector<NoteEvent> events = {ev(0, 0.7f, 1, 0)};
    std::vector<float> timings;
    vk::finalizeEvents(ctx, events, timings);
    EXPECT_EQ(events[0].note, 0);
}

// An empty line gives 60. With the song's default key and scale the degrees map 0 → 57, 7 → 69 and
// -1 → 55, so the mean is their average, about 60.33.
TEST(MeanPitch, IncludesKeyAndOctavesAndDefaultsToSixty) {
    Fixture f(vk::kMelody);
    const vk::GenContext ctx(*f.song, vk::kMelody);
    EXPECT_EQ(vk::meanPitch(ctx, {}), 60.0f);
    const std::vector<NoteEvent> line = {ev(0, 0.7f, 1, 0), ev(1, 0.7f, 1, 7), ev(2, 0.7f, 1, -1)};
    EXPECT_FLOAT_EQ(vk::meanPitch(ctx, line), (57 + 69 + 55) / 3.0f);
}

// With no events, the 128 in-use steps (8 bars × 16) are reset to a default Step. Locked step 10
// and every step from 128 up keep their old bytes.
TEST(WriteEvents, ResetsUnlockedInUseStepsOnly) {
    Fixture f(vk::kBass, 2, 8);
    vk::Part& part = f.song->parts[vk::kBass];
    for (int i = 0; i < vk::kMaxSteps; ++i) {
        part.steps[i].on = 1;
        part.steps[i].note = 5;
        part.steps[i].velocity = 0.2f;
    }
    part.steps[10].lock = 1;
    const vk::Part before = part;
    const vk::GenContext ctx(*f.song, vk::kBass);
    vk::writeEvents(ctx, *f.song, {}, {});
    for (int i = 0; i < vk::kMaxSteps; ++i) {
        if (i == 10 || i >= 128)
            EXPECT_TRUE(sameStep(part.steps[i], before.steps[i])) << i;
        else
            EXPECT_TRUE(sameStep(part.steps[i], vk::Step())) << i;
    }
}

// Out-of-range fields are clamped as they are written: chance 1.5 → 1 and -1 → 0, length 0.1 →
// 0.25, timing 0.9 → 0.45, ratchet 9 → 4 and 0 → 1. Accent and slide become 1, and invert keeps
// only its low byte (0x105 → 5). Notes 40 and -40 arrive as 28 and -28.
TEST(WriteEvents, WritesClampedFieldsAndDropsLockedOrOutsideEvents) {
    Fixture f(vk::kPad, 2, 8);
    vk::Part& part = f.song->parts[vk::kPad];
    part.steps[4].lock = 1;
    part.steps[4].note = -3;
    const vk::Step locked = part.steps[4];
    NoteEvent e = ev(1, 0.33f, 0.1f, 40);
    e.chance = 1.5f;
    e.ratchet = 9;
    e.accent = 7;
    e.slide = 2;
    e.voicing = 13;
    e.invert = 0x105;
    e.spread = 2;
    NoteEvent low = ev(2, 0.5f, 2.0f, -40);
    low.ratchet = 0;
    low.chance = -1.0f;
    const vk::GenContext ctx(*f.song, vk::kPad);
    // Of the five events, the one at step 4 is blocked by the lock, and those at -1 and 128 lie
    // outside the 128-step grid. Only steps 1 and 2 are written.
    vk::writeEvents(ctx, *f.song, {e, low, ev(4), ev(-1), ev(128)}, {0.9f, -0.2f, 0.0f, 0.0f, 0.0f});
    const vk::Step& s = part.steps[1];
    EXPECT_EQ(s.on, 1);
    EXPECT_EQ(s.note, 28);
    EXPECT_EQ(s.velocity, 0.33f);
    EXPECT_EQ(s.chance, 1.0f);
    EXPECT_EQ(s.length, 0.25f);
    EXPECT_EQ(s.timing, 0.45f);
    EXPECT_EQ(s.ratchet, 4);
    EXPECT_EQ(s.accent, 1);
    EXPECT_EQ(s.slide, 1);
    EXPECT_EQ(s.voicing, 13);  // readers wrap it
    EXPECT_EQ(s.invert, 5);
    EXPECT_EQ(s.spread, 2);
    EXPECT_EQ(s.lock, 0);
    const vk::Step& t = part.steps[2];
    EXPECT_EQ(t.note, -28);
    EXPECT_EQ(t.ratchet, 1);
    EXPECT_EQ(t.chance, 0.0f);
    EXPECT_EQ(t.length, 2.0f);
    EXPECT_EQ(t.timing, -0.2f);
    EXPECT_TRUE(sameStep(part.steps[4], locked));
    EXPECT_FALSE(part.steps[0].on);
    EXPECT_FALSE(part.steps[128].on);
}

// On grid 4 the context still counts 128 sixteenth positions while the part holds 256 steps. Event
// 5 lands on step 10 with length 3 and timing 0.6, which is clamped to 0.45. Event 127 lands on
// step 254 with length 0.2, which is raised to 0.25, and timing -0.2.
TEST(WriteEvents, ThirtySecondGridDoublesPositionsLengthsAndTimings) {
    Fixture f(vk::kMelody, 4, 8);
    const vk::GenContext ctx(*f.song, vk::kMelody);
    ASSERT_EQ(ctx.grid.totalSteps, 128);
    vk::writeEvents(ctx, *f.song, {ev(5, 0.7f, 1.5f), ev(127, 0.7f, 0.1f)}, {0.3f, -0.1f});
    const vk::Step* steps = f.song->parts[vk::kMelody].steps;
    EXPECT_EQ(steps[10].on, 1);
    EXPECT_EQ(steps[10].length, 3.0f);
    EXPECT_EQ(steps[10].timing, 0.45f);
    EXPECT_EQ(steps[254].on, 1);
    EXPECT_EQ(steps[254].length, 0.25f);
    EXPECT_FLOAT_EQ(steps[254].timing, -0.2f);
    EXPECT_FALSE(steps[5].on);
}

// The default grid 4 is the thirty-second grid on which passing steps are tested. A fixed varySeed
// makes which gaps get filled repeatable.
struct PassingFixture : Fixture {
    explicit PassingFixture(int part = vk::kMelody, int grid = 4) : Fixture(part, grid, 8) {
        // Density and development at their highest: one gap in three gets a passing step.
        song->parts[part].traits[vk::kDensity] = 1.0f;
        song->parts[part].traits[vk::kDevelop] = 1.0f;
        song->parts[part].varySeed = 12345;
    }
    // Every even step sounds and every odd one is free, so every gap qualifies.
    void fill(int part) {
        vk::Step* steps = song->parts[part].steps;
        for (int i = 0; i < 256; i += 2) {
            steps[i].on = 1;
            steps[i].note = static_cast<int8_t>((i / 2) % 5);
            steps[i].length = 2.0f;
            steps[i].velocity = 0.8f;
            steps[i].accent = 1;
        }
    }
};

// A filled gap takes the left note moved one degree toward the right note, at 0.75 of the left
// velocity, with chance 0.85, length 0.8 and no accent. The left note is shortened from 2 to 1 so
// it ends where the passing step starts. Unfilled sources keep length 2.
TEST(PassingSteps, FillGapsTowardsTheNextNote) {
    PassingFixture f;
    f.fill(vk::kMelody);
    const vk::GenContext ctx(*f.song, vk::kMelody);
    const vk::Part before = f.song->parts[vk::kMelody];
    vk::addPassingSteps(ctx, f.song->parts[vk::kMelody]);
    const vk::Step* s = f.song->parts[vk::kMelody].steps;
    int added = 0;
    for (int i = 0; i + 2 < 256; i += 2) {
        if (!s[i + 1].on) {
            EXPECT_EQ(s[i].length, 2.0f);
            continue;
        }
        ++added;
        const int dir = before.steps[i + 2].note > before.steps[i].note ? 1 : -1;
        EXPECT_EQ(s[i + 1].note, before.steps[i].note + dir) << i;
        EXPECT_FLOAT_EQ(s[i + 1].velocity, 0.8f * 0.75f);
        EXPECT_EQ(s[i + 1].chance, 0.85f);
        EXPECT_EQ(s[i + 1].length, 0.8f);
        EXPECT_EQ(s[i + 1].accent, 0);
        EXPECT_EQ(s[i].length, 1.0f);
    }
    // p = 1 x 0.2 x 1.5 + 0.04 = 0.34 over 127 gaps.
    EXPECT_GT(added, 20);
    EXPECT_LT(added, 70);
}

// Equal neighbours give a direction of zero, so the passing step repeats note 3.
TEST(PassingSteps, EqualNeighboursRepeatTheNote) {
    PassingFixture f;
    vk::Step* steps = f.song->parts[vk::kMelody].steps;
    for (int i = 0; i < 256; i += 2) {
        steps[i].on = 1;
        steps[i].note = 3;
    }
    const vk::GenContext ctx(*f.song, vk::kMelody);
    vk::addPassingSteps(ctx, f.song->parts[vk::kMelody]);
    int added = 0;
    for (int i = 1; i < 256; i += 2)
        if (steps[i].on) {
            ++added;
            EXPECT_EQ(steps[i].note, 3);
        }
    EXPECT_GT(added, 0);
}

// Sources on every fourth step are locked, and so are silent odd steps 3, 11, 19 and so on. Every
// locked step keeps its bytes, so a locked gap is never filled. The gap right after a locked
// source (i % 4 == 1) stays silent, so a locked step is never copied.
TEST(PassingSteps, LocksBlockAndAreNeverSources) {
    PassingFixture f;
    f.fill(vk::kMelody);
    vk::Step* steps = f.song->parts[vk::kMelody].steps;
    for (int i = 0; i < 256; i += 4) steps[i].lock = 1;  // locked sources
    for (int i = 3; i < 256; i += 8) {                   // locked, silent odd steps
        steps[i].lock = 1;
    }
    const vk::Part before = f.song->parts[vk::kMelody];
    const vk::GenContext ctx(*f.song, vk::kMelody);
    vk::addPassingSteps(ctx, f.song->parts[vk::kMelody]);
    for (int i = 0; i < 256; ++i) {
        if (before.steps[i].lock) {
            EXPECT_TRUE(sameStep(steps[i], before.steps[i])) << i;
        }
        if (i % 4 == 1) {
            EXPECT_FALSE(steps[i].on) << i;  // after a locked source
        }
    }
}

// Pad on grid 4, and melody or bass on grids 0, 2 or 3, leave the whole Part byte-identical,
// including note lengths. Bass on grid 4 does get passing steps.
TEST(PassingSteps, OnlyMelodyAndBassOnThirtySeconds) {
    struct Case { int part, grid; };
    const Case cases[] = {{vk::kPad, 4}, {vk::kMelody, 2}, {vk::kBass, 3}, {vk::kMelody, 0}};
    for (const Case& c : cases) {
        PassingFixture f(c.part, c.grid);
        f.fill(c.part);
        const vk::Part before = f.song->parts[c.part];
        const vk::GenContext ctx(*f.song, c.part);
        vk::addPassingSteps(ctx, f.song->parts[c.part]);
        EXPECT_EQ(std::memcmp(&before, &f.song->parts[c.part], sizeof before), 0) << c.part << " " << c.grid;
    }
    PassingFixture bass(vk::kBass, 4);
    bass.fill(vk::kBass);
    const vk::GenContext ctx(*bass.song, vk::kBass);
    vk::addPassingSteps(ctx, bass.song->parts[vk::kBass]);
    int added = 0;
    for (int i = 1; i < 256; i += 2) added += bass.song->parts[vk::kBass].steps[i].on;
    EXPECT_GT(added, 0);
}

}  // namespace
