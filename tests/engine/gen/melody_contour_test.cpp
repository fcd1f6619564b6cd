// The contour melody: its segment walk, the edits that develop it, and the events it writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/gen/context.h"
#include "engine/gen/generators.h"
#include "melody_style_fixture.h"
#include "engine/gen/melody_contour.h"

namespace {

using vk::ContourSegment;

// Builds a song through the shared fixture with the fixture's last argument fixed at 2. The
// default varySeed of 7 can be overridden by tests that compare vary seeds.
std::unique_ptr<vk::Song> contourSong(int grid, int bars, uint32_t seed, uint32_t varySeed = 7) {
    return vktest::plainMelodySong(grid, bars, seed, varySeed, 2);
}

std::vector<vk::NoteEvent> contourEvents(const vk::Song& song) { return vktest::rawEvents(song, vk::melodyContour); }

// Replays the contour the generator should build: a fresh generator on the context seed, and
// buildContour with the scale's note count. This matches the generator only while buildContour is
// the first draw from the idea seed.
std::vector<ContourSegment> contourOf(const vk::Song& song) {
    vk::GenContext ctx(song, vk::kMelody);
    vk::Rng idea(ctx.seed);
    return vk::buildContour(ctx, idea, ctx.harmony.scale.count);
}

// Events of phrase p (bars 4p .. 4p + 3).
std::vector<vk::NoteEvent> phraseEvents(const std::vector<vk::NoteEvent>& events, int p, int stepsPerBar) {
    // Phrase p covers steps 4p*stepsPerBar up to the next phrase, for example 64 to 127 for phrase
    // 1 at 16 steps per bar.
    std::vector<vk::NoteEvent> out;
    for (const auto& e : events)
        if (e.pos / (4 * stepsPerBar) == p) out.push_back(e);
    return out;
}

// The table's edges fix the cuts: below 0.25 gives two segments, 0.25 up to below 0.75 gives
// three, and 0.75 or more gives four. This holds for all five grids and 20 seeds.
TEST(MelodyContour, DensitySetsTheNumberOfCuts) {
    struct Case { float density; size_t segments; };
    const Case cases[] = {{0.0f, 2}, {0.2f, 2}, {0.25f, 3}, {0.5f, 3}, {0.75f, 4}, {1.0f, 4}};
    for (const Case& c : cases) {
        for (int grid = 0; grid < 5; ++grid) {
            for (uint32_t seed = 1; seed <= 20; ++seed) {
                auto song = contourSong(grid, 16, seed);
                song->parts[0].traits[vk::kDensity] = c.density;
                const auto segs = contourOf(*song);
                const vk::Grid g(*song, 0);
                ASSERT_EQ(segs.size(), c.segments) << "density " << c.density << " grid " << grid;
                // The segments tile the four-bar phrase, cut only on two-beat boundaries.
                int32_t at = 0;
                // Each segment must start where the previous one ended, on a two-beat boundary,
                // with positive length. The segments must add up to exactly four bars.
                for (const auto& s : segs) {
                    EXPECT_EQ(s.start, at);
                    EXPECT_EQ(s.start % (2 * g.stepsPerBeat), 0);
                    EXPECT_GT(s.length, 0);
                    at += s.length;
                }
                EXPECT_EQ(at, 4 * g.stepsPerBar);
            }
        }
    }
}

// Runs 400 seeds on two scales with motion alternating 1 and 0. The walk starts on degree 0, 2 or
// 4. A first move of 3 or more counts as a leap, and after it every move falls by 1 or 2. Without
// a leap, moves are steps of 1 or 2, except where the walk is held at the floor of -2 or the
// ceiling of n+3.
TEST(MelodyContour, WalkStepsOrLeapsUpOnceThenOnlyFalls) {
    for (int scale : {1, 8}) {
        int leapsOfAnOctave = 0, leaps = 0;
        for (uint32_t seed = 1; seed <= 400; ++seed) {
            auto song = contourSong(2, 16, seed);
            song->scale = scale;
            song->parts[0].traits[vk::kDensity] = 1.0f;
            song->parts[0].traits[vk::kMotion] = seed % 2 ? 1.0f : 0.0f;
            const int n = vk::scaleAt(scale).count;
            const auto segs = contourOf(*song);
            ASSERT_TRUE(segs[0].degree == 0 || segs[0].degree == 2 || segs[0].degree == 4);
            const int first = segs[1].degree - segs[0].degree;
            const bool leapt = first >= 3;
            if (leapt) {
                ++leaps;
                // A leap of 3, 4 or an octave, limited to n + 3 at the top.
                const int top = n + 3 - segs[0].degree;
                EXPECT_TRUE(first == 3 || first == 4 || first == n || first == top) << seed;
                if (first == n) ++leapsOfAnOctave;
            }
            // After a leap the second segment is the leap target, so the falling checks start at
            // the move after it.
            for (size_t i = leapt ? 2 : 1; i < segs.size(); ++i) {
                const int h = segs[i].degree - segs[i - 1].degree;
                if (leapt) EXPECT_TRUE(h == -1 || h == -2) << "seed " << seed << " step " << i;
                else EXPECT_TRUE(h == 1 || h == 2 || h == -1 || h == -2 || (h > -2 && segs[i].degree == -2) ||
                                 (h == 0 && segs[i].degree == n + 3))
                    << "seed " << seed << " step " << i;
                EXPECT_GE(segs[i].degree, -2);
                EXPECT_LE(segs[i].degree, n + 3);
            }
        }
        // Both leaps and octave leaps must occur on each scale, so every branch above is
        // exercised.
        EXPECT_GT(leaps, 0);
        EXPECT_GT(leapsOfAnOctave, 0) << "scale " << scale;
    }
}

// Each case gives the segment expected to be split, the length it keeps and the new segment's
// degree. Example: in the third case, the 6-step segment halves to 3, which rounds down to the
// half beat to give 2. The remaining 4 steps move one degree toward the neighbour, from 5 to 4.
TEST(MelodyContour, GrowSplitsTheLongestSegmentTowardsItsNeighbour) {
    struct Case {
        const char* name;
        std::vector<ContourSegment> segs;
        int32_t halfBeat;
        int split;        // index of the split segment, -1 = none
        int32_t keptLength;
        int newDegree;    // 99 = up or down by one (equal neighbour)
    };
    const Case cases[] = {
        {"first of equal longest, neighbour higher", {{0, 8, 0}, {8, 8, 2}}, 2, 0, 4, 1},
        {"last segment looks at the first", {{0, 4, 3}, {4, 12, 1}}, 2, 1, 6, 2},
        {"half rounded down to the half beat", {{0, 6, 5}, {6, 2, 1}}, 2, 0, 2, 4},
        {"triplet half beat, equal neighbour", {{0, 12, 0}, {12, 12, 0}}, 3, 0, 6, 99},
        {"nothing long enough", {{0, 3, 0}, {3, 3, 1}}, 2, -1, 0, 0},
        {"single steps never split", {{0, 1, 0}, {1, 1, 1}, {2, 1, 0}}, 1, -1, 0, 0},
    };
    // The list without any peak rise; the rise, when drawn, lifts its first highest segment by one.
    auto matchesWithOptionalRise = [](std::vector<ContourSegment> expected, const std::vector<ContourSegment>& got) {
        if (expected.size() != got.size()) return false;
        size_t top = 0;
        for (size_t i = 1; i < expected.size(); ++i)
            if (expected[i].degree > expected[top].degree) top = i;
        for (int rise : {0, 1}) {
            bool same = true;
            for (size_t i = 0; i < got.size(); ++i) {
                const int want = expected[i].degree + (i == top ? rise : 0);
                same = same && got[i].start == expected[i].start && got[i].length == expected[i].length &&
                       got[i].degree == want;
            }
            if (same) return true;
        }
        return false;
    };
    for (const Case& c : cases) {
        for (uint32_t seed = 1; seed <= 30; ++seed) {
            auto segs = c.segs;
            vk::Rng dev(seed);
            vk::growContour(segs, dev, c.halfBeat, 7);
            bool ok = false;
            if (c.split < 0) {
                ok = matchesWithOptionalRise(c.segs, segs);
            } else {
                const auto& old = c.segs[static_cast<size_t>(c.split)];
                // With equal neighbours both +1 and -1 are tried. Otherwise the single direction
                // is the degree difference stated by the case, for example 1 - 0 = +1 in the first
                // case.
                const int dirs[2] = {c.newDegree == 99 ? 1 : c.newDegree - old.degree, -1};
                for (int k = 0; k < (c.newDegree == 99 ? 2 : 1); ++k) {
                    auto expected = c.segs;
                    expected[static_cast<size_t>(c.split)].length = c.keptLength;
                    // The split segment keeps keptLength, and the new segment takes the remaining
                    // steps right after it.
                    expected.insert(expected.begin() + c.split + 1,
                                    ContourSegment{old.start + c.keptLength, old.length - c.keptLength,
                                                   old.degree + dirs[k]});
                    ok = ok || matchesWithOptionalRise(expected, segs);
                }
            }
            EXPECT_TRUE(ok) << c.name << " seed " << seed;
        }
    }
}

TEST(MelodyContour, PeakRisesToAtMostFourAboveTheOctave) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        // Neither segment is long enough to split at a half beat of 2, so only the peak rise could
        // change anything. A peak already at 11 must stay at 11 for every seed.
        std::vector<ContourSegment> segs{{0, 1, 11}, {1, 1, 3}};
        vk::Rng dev(seed);
        vk::growContour(segs, dev, 2, 7);
        EXPECT_EQ(segs[0].degree, 11);
    }
}

TEST(MelodyContour, ShrinkMergesTheShortestInnerSegment) {
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        // Segments 1 and 2 are the shortest inner ones, 4 steps each. The outer two are never
        // candidates.
        std::vector<ContourSegment> segs{{0, 8, 0}, {8, 4, 2}, {12, 4, 1}, {16, 48, 0}};
        vk::Rng dev(seed);
        vk::shrinkContour(segs, dev);
        ASSERT_EQ(segs.size(), 3u);
        // The first of the tied inner segments, at step 8, is absorbed into the segment before it,
        // giving a first segment 12 steps long. The later segments keep their starts.
        EXPECT_EQ(segs[0].start, 0);
        EXPECT_EQ(segs[0].length, 12);
        EXPECT_EQ(segs[1].start, 12);
        EXPECT_EQ(segs[2].start, 16);
        // Only the merged list's peak (degree 1) may fall, by one.
        EXPECT_EQ(segs[0].degree, 0);
        EXPECT_TRUE(segs[1].degree == 1 || segs[1].degree == 0);
        EXPECT_EQ(segs[2].degree, 0);
    }
    // Two segments: nothing changes and nothing is drawn.
    std::vector<ContourSegment> two{{0, 32, 0}, {32, 32, 4}};
    // With two segments there is no inner segment. The unchanged generator state proves
    // shrinkContour returns before drawing.
    vk::Rng dev(5);
    const uint32_t before = dev.state();
    vk::shrinkContour(two, dev);
    EXPECT_EQ(dev.state(), before);
    EXPECT_EQ(two[0].length, 32);
    EXPECT_EQ(two[1].degree, 4);
}

// Covers every grid, four song lengths and densities from 0 to 1 in steps of 0.2. Each phrase must
// hold exactly one accent, on its first step.
TEST(MelodyContour, EveryPhraseOpensWithItsOnlyAccent) {
    for (int grid = 0; grid < 5; ++grid) {
        for (int bars : {8, 16, 24, 64}) {
            for (uint32_t seed = 1; seed <= 6; ++seed) {
                auto song = contourSong(grid, bars, seed * 977);
                song->parts[0].traits[vk::kDensity] = 0.2f * static_cast<float>(seed - 1);
                const vk::Grid g(*song, 0);
                const auto events = contourEvents(*song);
                // One counter per phrase, rounded up, for example 6 for 24 bars. A phrase with no
                // accent fails just as one with two does.
                std::vector<int> accents(static_cast<size_t>((bars + 3) / 4), 0);
                for (const auto& e : events) {
                    if (!e.accent) continue;
                    ASSERT_EQ(e.pos % (4 * g.stepsPerBar), 0) << "grid " << grid;
                    ++accents[static_cast<size_t>(e.pos / (4 * g.stepsPerBar))];
                }
                for (int a : accents) EXPECT_EQ(a, 1);
            }
        }
    }
}

TEST(MelodyContour, DevelopmentFollowsTheDevelopSchedule) {
    // At 0.2 only the move from phrase 1 to phrase 2 changes, matching the every-second-phrase
    // schedule.
    struct Case { float develop; bool phrase1Changes; bool phrase2Changes; bool phrase3Changes; };
    // Every second phrase below 0.3, every phrase from it on, never at or below 0.05.
    const Case cases[] = {
        {0.0f, false, false, false}, {0.05f, false, false, false}, {0.2f, false, true, false},
        {0.3f, true, true, true},    {0.7f, true, true, true},
    };
    for (const Case& c : cases) {
        for (uint32_t seed = 1; seed <= 10; ++seed) {
            auto song = contourSong(2, 32, seed * 31);
            song->parts[0].traits[vk::kDensity] = 1.0f;
            song->parts[0].traits[vk::kDevelop] = c.develop;
            const auto events = contourEvents(*song);
            auto rhythm = [&](int p) {
                std::vector<std::pair<int, float>> r;
                // Phrase start p*64 treats grid 2 as 16 steps per bar, matching the value passed
                // to phraseEvents. Positions are therefore relative to each phrase and can be
                // compared across phrases.
                for (const auto& e : phraseEvents(events, p, 16)) r.emplace_back(e.pos - p * 64, e.length);
                return r;
            };
            // The arc rises over the first phrases, so each development splits a segment.
            EXPECT_EQ(rhythm(1) != rhythm(0), c.phrase1Changes) << c.develop;
            EXPECT_EQ(rhythm(2) != rhythm(1), c.phrase2Changes) << c.develop;
            EXPECT_EQ(rhythm(3) != rhythm(2), c.phrase3Changes) << c.develop;
        }
    }
}

// With develop 0 every phrase reuses the same segments. Only the lifted phrases, the third of
// every four, add two degrees before the nearest chord tone is chosen.
TEST(MelodyContour, ContrastLinesAreTwoDegreesHigher) {
    struct Case { int bars; std::vector<int> lifts; };
    const Case cases[] = {{8, {0, 0}}, {16, {0, 0, 2, 0}}, {32, {0, 0, 2, 0, 0, 0, 2, 0}}};
    for (const Case& c : cases) {
        for (uint32_t seed = 1; seed <= 10; ++seed) {
            auto song = contourSong(2, c.bars, seed * 131);
            song->parts[0].traits[vk::kDevelop] = 0.0f;  // the same segments in every phrase
            // Gives each bar its own chord degree, for example bar 3 gets 9 % 7 = 2. This makes
            // nearestChordTone depend on the bar.
            for (int b = 0; b < c.bars; ++b) song->chordDegree[b] = static_cast<uint8_t>((b * 3) % 7);
            const auto segs = contourOf(*song);
            const auto events = contourEvents(*song);
            const vk::GenContext ctx(*song, 0);
            // One event per segment per phrase, so events can be indexed as phrase * segment count
            // + segment.
            ASSERT_EQ(events.size(), segs.size() * c.lifts.size());
            for (size_t p = 0; p < c.lifts.size(); ++p) {
                for (size_t o = 0; o < segs.size(); ++o) {
                    const auto& e = events[p * segs.size() + o];
                    EXPECT_EQ(e.pos, static_cast<int>(p) * 64 + segs[o].start);
                    EXPECT_EQ(e.note, ctx.harmony.nearestChordTone(e.pos / 16, segs[o].degree + c.lifts[p]));
                }
            }
        }
    }
}

// A note may slide only with glide above 0.25, never on the last note of a phrase, and only when
// the next note is 1 or 2 away. A sliding note keeps the plain velocity arc*0.25+0.6, while other
// notes get 0.92 of it. For example, an arc of 0.4 gives 0.70 and 0.644.
TEST(MelodyContour, SlidesNeedGlideAndAStepToTheNextNote) {
    for (float glide : {0.0f, 0.25f, 0.26f, 1.0f}) {
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            auto song = contourSong(2, 16, seed * 7919);
            song->parts[0].traits[vk::kGlide] = glide;
            song->parts[0].traits[vk::kDensity] = 1.0f;
            const vk::GenContext ctx(*song, 0);
            const auto events = contourEvents(*song);
            for (size_t i = 0; i < events.size(); ++i) {
                const auto& e = events[i];
                const float plain = vk::phraseArc(ctx, e.pos / 16) * 0.25f + 0.6f;
                // A note is last of its phrase when there is no next event or the next event falls
                // in another 64-step phrase.
                const bool lastOfPhrase = i + 1 == events.size() || events[i + 1].pos / 64 != e.pos / 64;
                if (glide <= 0.25f || lastOfPhrase) ASSERT_FALSE(e.slide);
                if (e.slide) {
                    const int step = std::abs(events[i + 1].note - e.note);
                    EXPECT_TRUE(step == 1 || step == 2);
                    EXPECT_FLOAT_EQ(e.velocity, plain);
                } else {
                    EXPECT_FLOAT_EQ(e.velocity, plain * 0.92f);
                }
            }
        }
    }
}

// Two very different vary seeds at full development must still give identical positions, notes and
// lengths throughout phrase 0.
TEST(MelodyContour, VaryKeepsTheFirstPhrase) {
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        auto a = contourSong(2, 16, seed, 11);
        auto b = contourSong(2, 16, seed, 12345);
        for (auto* s : {a.get(), b.get()}) s->parts[0].traits[vk::kDevelop] = 1.0f;
        const auto ea = phraseEvents(contourEvents(*a), 0, 16);
        const auto eb = phraseEvents(contourEvents(*b), 0, 16);
        ASSERT_EQ(ea.size(), eb.size());
        for (size_t i = 0; i < ea.size(); ++i) {
            EXPECT_EQ(ea[i].pos, eb[i].pos);
            EXPECT_EQ(ea[i].note, eb[i].note);
            EXPECT_EQ(ea[i].length, eb[i].length);
        }
    }
}

}  // namespace
