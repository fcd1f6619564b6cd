// Properties every composed part keeps, over every part and style and a fixed sample of
// seeds, scales, grids, lengths, follow modes and CHARACTER corners.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/gen/generate.h"
#include "engine/random/rng.h"
#include "engine/song.h"
#include "engine/theory/scales.h"

namespace {

constexpr int kBarChoices[5] = {8, 16, 24, 32, 64};
constexpr float kCorners[3] = {0.0f, 0.5f, 1.0f};
constexpr int kCasesPerStyle = 25;  // every grid with every bar count once per style

// Bars at the start of a FREE part on grids 0..3 that VARY leaves alone (on, note,
// accent): before the first point where the part's development source is read.
// 99 = the style never reads it.
constexpr int kIdeaBars[vk::kPartCount][7] = {
    {2, 1, 4, 4, 4, 4, 2},   // MELODY: first unit, first bar, first phrase or group
    {1, 99, 4, 99, 3, 3, 0}, // BASS: style 0's octave hash waits for line 3 or the climax
    {3, 3, 3, 3, 3, 3, 0},   // PAD: second hits are drawn in the last bar of each group
};

// Styles whose sample reaches passing steps on "1/32": those that sound neighbouring
// sixteenths. Long held lines (contour, long roots, root octaves) rarely leave such a gap.
constexpr bool kMeetsPassingSteps[vk::kPartCount][7] = {
    {true, true, false, true, true, true, true},
    {true, true, true, false, true, false, false},
    {false, false, false, false, false, false, false},
};

struct Case {
    int part, style, index;
    uint32_t seed;
    int key, scale, grid, bars, follow;
    bool clip;
    float traits[vk::kTraitCount];
};

std::string describe(const Case& c) {
    std::string s = "part " + std::to_string(c.part) + " style " + std::to_string(c.style) + " case " +
                    std::to_string(c.index) + " scale " + std::to_string(c.scale) + " grid " + std::to_string(c.grid) +
                    " bars " + std::to_string(c.bars) + " follow " + std::to_string(c.follow) + " traits";
    for (float t : c.traits) s += " " + std::to_string(t).substr(0, 3);
    return s;
}

// A fixed spread over the matrix: every grid meets every bar count and every follow
// mode once per style; the rest is drawn from a source keyed by part, style and case.
Case makeCase(int part, int style, int i) {
    Case c{};
    c.part = part;
    c.style = style;
    c.index = i;
    vk::Rng r(vk::deriveSeed(static_cast<uint32_t>(part * 16 + style + 1), static_cast<uint32_t>(i)));
    c.seed = r.nextU32();
    c.grid = i % 5;
    c.bars = kBarChoices[(i / 5 + style) % 5];
    c.scale = (i * 3 + style + part) % vk::kScaleCount;
    c.key = r.randInt(0, 11);
    c.follow = (i + i / 5 + part) % 5;  // with the grid, every pair once
    c.clip = r.chance(0.7f);
    for (float& t : c.traits) t = kCorners[r.randInt(0, 2)];
    return c;
}

const std::vector<vk::TimedNote>& referenceClip() {
    static const std::vector<vk::TimedNote> clip = [] {
        std::vector<vk::TimedNote> notes;
        for (int i = 0; i < 10; ++i) notes.push_back({i * 0.75, 0.5, 57 + (i * 5) % 14, 0.8f});
        return notes;
    }();
    return clip;
}

std::unique_ptr<vk::Song> copyOf(const vk::Song& s) {
    auto out = std::make_unique<vk::Song>();
    std::memcpy(static_cast<void*>(out.get()), &s, sizeof(vk::Song));
    return out;
}

int inUseSteps(const vk::Song& s, int part) { return vk::gridSteps(s.parts[part].grid) * s.bars; }

// A composed song around the part under test, with some of its steps locked and the
// steps past its length holding values the composer must never touch.
std::unique_ptr<vk::Song> songFor(const Case& c) {
    auto song = std::make_unique<vk::Song>();
    song->key = c.key;
    song->scale = c.scale;
    song->bars = c.bars;
    for (auto& p : song->parts) p.grid = c.grid;
    const auto* clip = c.clip ? &referenceClip() : nullptr;
    vk::generateSong(*song, c.seed, clip, 7.5);
    vk::Part& p = song->parts[c.part];
    p.follow = c.follow;
    std::copy(c.traits, c.traits + vk::kTraitCount, p.traits);
    vk::Rng r(c.seed ^ 0xA5A5u);
    const int n = inUseSteps(*song, c.part);
    for (int k = 0; k < 6; ++k) {
        vk::Step& s = p.steps[r.randInt(0, n - 1)];
        s.lock = 1;
        s.on = static_cast<uint8_t>(r.randInt(0, 1));
        s.note = static_cast<int8_t>(r.randInt(-20, 20));
        s.velocity = 0.123f;
        s.timing = -0.2f;
    }
    for (int k = n; k < vk::kMaxSteps; ++k) {
        p.steps[k].on = 1;
        p.steps[k].note = 99;
        p.steps[k].velocity = 7.0f;
        p.steps[k].ratchet = 9;
    }
    return song;
}

vk::GenRequest requestFor(const Case& c) {
    vk::GenRequest rq;
    rq.forcedStyle = c.style;
    if (c.clip) {
        rq.clipNotes = &referenceClip();
        rq.clipBeats = 7.5;
    }
    return rq;
}

std::unique_ptr<vk::Song> compose(const vk::Song& before, const Case& c, const vk::GenRequest& rq) {
    auto after = copyOf(before);
    vk::generatePart(*after, c.part, rq);
    return after;
}

bool sameStep(const vk::Step& a, const vk::Step& b) { return std::memcmp(&a, &b, sizeof(vk::Step)) == 0; }

// Tallies that keep the matrix honest: the checks below must actually meet what they test.
struct Coverage {
    int passingSteps = 0;
    int variedCases = 0;
};

void checkSteps(const Case& c, const vk::Song& before, const vk::Song& after, Coverage& seen) {
    const vk::Part& was = before.parts[c.part];
    const vk::Part& now = after.parts[c.part];
    const int n = inUseSteps(before, c.part);
    const int degrees = vk::scaleAt(c.scale).count;
    const bool thirtySecond = vk::gridSteps(c.grid) == 32;
    EXPECT_EQ(now.style, c.style);
    for (int k = 0; k < vk::kMaxSteps; ++k) {
        const vk::Step& s = now.steps[k];
        if (k >= n || was.steps[k].lock) {
            ASSERT_TRUE(sameStep(s, was.steps[k])) << "step " << k << " was locked or unused";
            continue;
        }
        ASSERT_EQ(s.lock, 0);
        ASSERT_GE(s.ratchet, 1);
        ASSERT_LE(s.ratchet, 4);
        ASSERT_GE(s.chance, 0.0f);
        ASSERT_LE(s.chance, 1.0f);
        ASSERT_GE(s.timing, -0.45f);
        ASSERT_LE(s.timing, 0.45f);
        ASSERT_GE(s.length, 0.25f);
        ASSERT_GE(s.velocity, 0.0f);
        ASSERT_LE(s.velocity, 1.0f);
        if (!s.on) continue;
        const bool odd = thirtySecond && k % 2 == 1;
        if (odd) {
            // Only a passing step sounds between two sixteenths: a copy of its left
            // neighbour, stepping towards its right one.
            ASSERT_NE(c.part, vk::kPad) << "step " << k;
            const vk::Step& left = now.steps[k - 1];
            ASSERT_LT(k + 1, n);
            const vk::Step& right = now.steps[k + 1];
            ASSERT_TRUE(left.on && !left.lock && right.on) << "step " << k;
            EXPECT_EQ(s.chance, 0.85f);
            EXPECT_EQ(s.length, 0.8f);
            EXPECT_EQ(s.timing, 0.0f);
            EXPECT_EQ(s.accent, 0);
            const int toward = right.note > left.note ? 1 : (right.note < left.note ? -1 : 0);
            EXPECT_EQ(s.note, left.note + toward) << "step " << k;
            ++seen.passingSteps;
        }
        const int slack = odd ? 1 : 0;
        if (c.part == vk::kMelody) {
            ASSERT_GE(s.note, -degrees - 2 - slack) << "step " << k;
            ASSERT_LE(s.note, 2 * degrees + 2 + slack) << "step " << k;
        } else if (c.part == vk::kBass) {
            ASSERT_GE(s.note, -degrees - slack) << "step " << k;
            ASSERT_LE(s.note, degrees + 2 + slack) << "step " << k;
        }
    }
    for (int p = 0; p < vk::kPartCount; ++p)
        if (p != c.part)
            EXPECT_EQ(std::memcmp(before.parts[p].steps, after.parts[p].steps, sizeof(before.parts[p].steps)), 0)
                << "part " << p << " was changed";
}

void checkColourIsPadOnly(const Case& c, const vk::Song& before, const vk::Song& after) {
    if (c.part == vk::kPad) return;
    auto recoloured = copyOf(before);
    float& colour = recoloured->parts[c.part].traits[vk::kColour];
    colour = colour > 0.5f ? 0.0f : 1.0f;
    vk::generatePart(*recoloured, c.part, requestFor(c));
    EXPECT_EQ(std::memcmp(recoloured->parts[c.part].steps, after.parts[c.part].steps, sizeof(after.parts[c.part].steps)), 0);
}

void checkVaryKeepsTheIdea(const Case& c, const vk::Song& before, const vk::Song& after, Coverage& seen) {
    if (c.follow != vk::kFollowFree || c.grid > 3) return;
    ++seen.variedCases;
    vk::GenRequest rq = requestFor(c);
    rq.renewVarySeed = 1;
    rq.entropy = c.seed * 2654435761u + 17u;
    const auto varied = compose(before, c, rq);
    const vk::Part& a = after.parts[c.part];
    const vk::Part& v = varied->parts[c.part];
    EXPECT_EQ(v.seed, a.seed);
    EXPECT_NE(v.varySeed, a.varySeed);
    EXPECT_EQ(v.style, a.style);
    EXPECT_EQ(std::memcmp(varied->chordDegree, after.chordDegree, sizeof after.chordDegree), 0);
    const int bars = std::min(kIdeaBars[c.part][c.style], c.bars);
    const int steps = bars * vk::gridSteps(c.grid);
    for (int k = 0; k < steps; ++k) {
        ASSERT_EQ(v.steps[k].on, a.steps[k].on) << "step " << k;
        if (!a.steps[k].on) continue;
        ASSERT_EQ(v.steps[k].note, a.steps[k].note) << "step " << k;
        ASSERT_EQ(v.steps[k].accent, a.steps[k].accent) << "step " << k;
    }
}

void runStyle(int part, int style) {
    Coverage seen;
    for (int i = 0; i < kCasesPerStyle; ++i) {
        const Case c = makeCase(part, style, i);
        SCOPED_TRACE(describe(c));
        const auto before = songFor(c);
        const auto after = compose(*before, c, requestFor(c));
        const auto again = compose(*before, c, requestFor(c));
        ASSERT_EQ(std::memcmp(static_cast<const void*>(after.get()), static_cast<const void*>(again.get()), sizeof(vk::Song)), 0)
            << "the same request gave different bytes";
        checkSteps(c, *before, *after, seen);
        checkColourIsPadOnly(c, *before, *after);
        checkVaryKeepsTheIdea(c, *before, *after, seen);
    }
    EXPECT_GE(seen.variedCases, 3);
    if (kMeetsPassingSteps[part][style]) EXPECT_GT(seen.passingSteps, 0);
}

class EveryStyle : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(EveryStyle, KeepsTheEngineWideProperties) { runStyle(GetParam().first, GetParam().second); }

std::vector<std::pair<int, int>> everyPartAndStyle() {
    std::vector<std::pair<int, int>> out;
    for (int part = 0; part < vk::kPartCount; ++part)
        for (int style = 0; style < vk::styleCounts[part]; ++style) out.emplace_back(part, style);
    return out;
}

using PartStyle = std::pair<int, int>;

std::string partStyleName(const ::testing::TestParamInfo<PartStyle>& info) {
    static const char* names[] = {"Melody", "Bass", "Pad"};
    return std::string(names[info.param.first]) + std::to_string(info.param.second);
}

INSTANTIATE_TEST_SUITE_P(EngineProperties, EveryStyle, ::testing::ValuesIn(everyPartAndStyle()), partStyleName);

TEST(EngineProperties, InitialSongSoundsInEveryPart) {
    auto song = std::make_unique<vk::Song>();
    vk::generateSong(*song, vk::kInitialSongSeed, nullptr, 0.0);
    for (int p = 0; p < vk::kPartCount; ++p) {
        int sounding = 0;
        for (int k = 0; k < inUseSteps(*song, p); ++k) sounding += song->parts[p].steps[k].on;
        EXPECT_GT(sounding, 0) << "part " << p;
    }
}

}  // namespace
