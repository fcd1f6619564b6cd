// Every pad and bass style through the whole composing call, over sampled songs:
// ranges, determinism, locked steps, the 1/32 grid.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "engine/gen/generate.h"
#include "engine/random/rng.h"
#include "engine/song.h"

namespace {

// Twenty samples per style over the kGridCount grids gives each grid an equal share.
constexpr int kSamplesPerStyle = 20;
constexpr int kBarChoices[] = {8, 12, 16, 32, 64};

// Owns the composed song, which sits on the heap like the other songs here, together with the
// request that recomposes one part.
struct Sample {
    std::unique_ptr<vk::Song> song;
    vk::GenRequest request;
};

// A song composed from a hashed seed, with the tested part's CHARACTER, grid and follow mode
// drawn from the same hash; the request forces the style.
Sample makeSample(int part, int style, int i) {
    // The seed mixes the part with style * 100 + i, so every (part, style, sample) triple with i
    // below 100 gets its own stream. Each value below is then drawn from it in a fixed order.
    vk::Rng r(vk::deriveSeed(0xACC0u + static_cast<uint32_t>(part), static_cast<uint32_t>(style * 100 + i)));
    Sample s{std::make_unique<vk::Song>(), {}};
    vk::Song& song = *s.song;
    song.key = r.randInt(0, 11);
    song.scale = r.randInt(0, vk::kScaleCount - 1);
    song.bars = kBarChoices[r.randInt(0, 4)];
    for (vk::Part& p : song.parts) {
        p.grid = r.randInt(0, vk::kGridCount - 1);
        for (float& t : p.traits) t = r.uniform();
    }
    song.parts[part].grid = i % vk::kGridCount;  // every grid, four times a style
    // The whole song is composed first. Follow mode is drawn only after that, so composing cannot
    // override it.
    vk::generateSong(song, r.nextU32(), nullptr, 0.0);
    song.parts[part].follow = r.randInt(0, 3);
    // The main seed is renewed at random, while the vary seed is always renewed.
    s.request.renewSeed = static_cast<uint8_t>(r.randInt(0, 1));
    s.request.renewVarySeed = 1;
    s.request.entropy = r.nextU32();
    s.request.forcedStyle = style;
    return s;
}

// Counts the steps in use: steps per bar for the part's grid times bars clamped to 1..kMaxBars.
int usedSteps(const vk::Song& song, int part) {
    return vk::gridSteps(song.parts[part].grid) * vk::clampInt(song.bars, 1, vk::kMaxBars);
}

// Scans all kMaxSteps steps, not only those in use, so stray chord data past the song's end also
// fails.
void expectLineStepsPlain(const vk::Song& song, int part, const char* what) {
    for (int k = 0; k < vk::kMaxSteps; ++k) {
        const vk::Step& st = song.parts[part].steps[k];
        ASSERT_EQ(st.voicing, 0) << what << " step " << k;
        ASSERT_EQ(st.invert, 0) << what << " step " << k;
        ASSERT_EQ(st.spread, 0) << what << " step " << k;
    }
}

void expectInRange(const vk::Song& song, int part, const std::string& what) {
    const vk::Part& p = song.parts[part];
    // A grid with 32 steps a bar is the stretched 1/32 case.
    const bool stretched = vk::gridSteps(p.grid) == 32;
    const int n = vk::scaleAt(song.scale).count;
    for (int k = 0; k < usedSteps(song, part); ++k) {
        const vk::Step& st = p.steps[k];
        if (!st.on) continue;
        if (part == vk::kPad) {
            // Pad steps must not sound on odd 1/32 steps. Their roots must lie in -7..13, voicing
            // below kChordCount, inversion at most 3 and spread at most 2.
            ASSERT_FALSE(stretched && k % 2 == 1) << what << " pad on odd 1/32 step " << k;
            ASSERT_GE(st.note, -7) << what << " step " << k;
            ASSERT_LE(st.note, 13) << what << " step " << k;
            ASSERT_LT(st.voicing, vk::kChordCount) << what;
            ASSERT_LE(st.invert, 3) << what;
            ASSERT_LE(st.spread, 2) << what;
        } else {
            // A passing step on 1/32 lies one degree beyond its neighbour.
            const int slack = stretched && k % 2 == 1 ? 1 : 0;
            // For a 7-note scale the bass must lie in -7..9, or in -8..10 on an odd 1/32 step.
            ASSERT_GE(st.note, -n - slack) << what << " step " << k;
            ASSERT_LE(st.note, n + 2 + slack) << what << " step " << k;
        }
    }
}

// Counts the sounding steps among those in use.
int soundingSteps(const vk::Song& song, int part) {
    int on = 0;
    for (int k = 0; k < usedSteps(song, part); ++k) on += song.parts[part].steps[k].on;
    return on;
}

class AccompanimentMatrix : public ::testing::TestWithParam<int> {};

TEST_P(AccompanimentMatrix, EveryStyleStaysInRangeAndIsDeterministic) {
    const int part = GetParam();
    int silent = 0;
    // silent counts samples where the part sounds on no more steps than were locked, which means
    // generation added nothing.
    for (int style = 0; style < vk::styleCounts[part]; ++style) {
        for (int i = 0; i < kSamplesPerStyle; ++i) {
            Sample s = makeSample(part, style, i);
            const std::string what = std::string(part == vk::kPad ? "pad" : "bass") + " style " +
                                     std::to_string(style) + " sample " + std::to_string(i);
            // A few locked steps with recognisable content must come through untouched.
            vk::Part& p = s.song->parts[part];
            const int used = usedSteps(*s.song, part);
            // Even steps: on 1/32 a generated pad never sounds on odd ones, so the check stays clean.
            const int locked[] = {0, (used / 3) & ~1, (used / 2 + 2) & ~1, used - 2};
            for (int k : locked) {
                p.steps[k] = vk::Step{};
                p.steps[k].on = 1;
                p.steps[k].note = 2;
                p.steps[k].velocity = 0.33f;
                p.steps[k].lock = 1;
            }
            // The twin is copied before generation, so two runs from the same state and request
            // must give byte-identical songs.
            auto twin = std::make_unique<vk::Song>(*s.song);
            // All four locked steps were written the same way, so one copy serves to compare them
            // all.
            const vk::Step keep = p.steps[locked[1]];

            vk::generatePart(*s.song, part, s.request);
            vk::generatePart(*twin, part, s.request);
            ASSERT_EQ(std::memcmp(s.song.get(), twin.get(), sizeof(vk::Song)), 0) << what;
            // The forced style must be the style recorded on the part.
            ASSERT_EQ(s.song->parts[part].style, style) << what;
            for (int k : locked)
                ASSERT_EQ(std::memcmp(&s.song->parts[part].steps[k], &keep, sizeof(vk::Step)), 0) << what << " " << k;

            expectInRange(*s.song, part, what);
            if (part == vk::kBass) expectLineStepsPlain(*s.song, part, what.c_str());
            expectLineStepsPlain(*s.song, vk::kMelody, what.c_str());
            if (soundingSteps(*s.song, part) <= static_cast<int>(std::size(locked))) ++silent;
        }
    }
    EXPECT_EQ(silent, 0);
}

// Runs the matrix once for BASS and once for PAD, naming each instance by its part.
INSTANTIATE_TEST_SUITE_P(PadAndBass, AccompanimentMatrix, ::testing::Values(vk::kBass, vk::kPad),
                         [](const auto& info) { return std::string(info.param == vk::kPad ? "Pad" : "Bass"); });

// The song composed from the initial seed must sound both accompaniment parts within their ranges,
// and keep the BASS and MELODY steps free of chord data.
TEST(InitialSong, PadAndBassSound) {
    auto song = std::make_unique<vk::Song>();
    vk::generateSong(*song, vk::kInitialSongSeed, nullptr, 0.0);
    EXPECT_GT(soundingSteps(*song, vk::kPad), 0);
    EXPECT_GT(soundingSteps(*song, vk::kBass), 0);
    expectInRange(*song, vk::kPad, "initial pad");
    expectInRange(*song, vk::kBass, "initial bass");
    expectLineStepsPlain(*song, vk::kBass, "initial bass");
    expectLineStepsPlain(*song, vk::kMelody, "initial melody");
}

}  // namespace
