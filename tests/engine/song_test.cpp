// The song record: defaults, in-use counts and byte-for-byte copies.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/song.h"
#include "engine/theory/scales.h"

namespace {

TEST(Song, DefaultSongMatchesTheTables) {
    auto song = std::make_unique<vk::Song>();
    EXPECT_EQ(song->key, 9);
    EXPECT_EQ(song->scale, 1);
    // The defaults are key 9, scale 1 and 16 bars.
    EXPECT_EQ(song->bars, 16);
    for (int b = 0; b < vk::kMaxBars; ++b) {
        EXPECT_EQ(song->chordDegree[b], 0);
        EXPECT_EQ(song->chordQuality[b], 0);
    }
    const vk::Step def;
    for (int p = 0; p < vk::kPartCount; ++p) {
        const vk::Part& part = song->parts[p];
        EXPECT_EQ(part.grid, 2);
        EXPECT_EQ(part.follow, 0);
        EXPECT_EQ(part.seed, 1u);
        EXPECT_EQ(part.varySeed, 1u);
        EXPECT_EQ(part.style, 0);
        // Grid 2 has 16 steps per bar, so 16 bars use 256 steps.
        EXPECT_EQ(vk::gridSteps(part.grid) * song->bars, 256);
        // The comparison is by bytes, so every step must match a default-built step, padding
        // included.
        for (const vk::Step& s : part.steps) ASSERT_EQ(std::memcmp(&s, &def, sizeof def), 0);
    }
}

TEST(Song, DefaultStepIsZeroButRatchetVelocityChanceLength) {
    const vk::Step s;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&s);
    // Of the first twelve bytes, only byte 5 is non-zero, and it holds 1.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(bytes[i], i == 5 ? 1 : 0) << "byte " << i;
    EXPECT_EQ(s.velocity, 0.7f);
    EXPECT_EQ(s.chance, 1.0f);
    EXPECT_EQ(s.length, 1.0f);
    EXPECT_EQ(s.timing, 0.0f);
}

TEST(Song, PartTraitsDifferOnlyWhereTheDefaultsSay) {
    auto song = std::make_unique<vk::Song>();
    const float melody[8] = {0.5f, 0.5f, 0.5f, 0.2f, 0.4f, 0.5f, 0.3f, 0.3f};
    struct Row { int part; float density; float motion; };
    const Row rows[] = {{vk::kMelody, 0.5f, 0.5f}, {vk::kBass, 0.55f, 0.35f}, {vk::kPad, 0.2f, 0.5f}};
    for (const Row& r : rows) {
        const float* t = song->parts[r.part].traits;
        EXPECT_EQ(t[vk::kDensity], r.density) << r.part;
        EXPECT_EQ(t[vk::kMotion], r.motion) << r.part;
        // Traits 2 to 7 carry the same values in all three parts.
        for (int i = 2; i < 8; ++i) EXPECT_EQ(t[i], melody[i]) << r.part << " trait " << i;
    }
}

TEST(Song, CopyIsByteForByteAndIndependent) {
    auto a = std::make_unique<vk::Song>();
    a->parts[1].steps[100].on = 1;
    a->parts[2].steps[2047].timing = -0.25f;
    auto b = std::make_unique<vk::Song>(*a);
    // The copy constructor reproduces every byte.
    EXPECT_EQ(std::memcmp(a.get(), b.get(), sizeof(vk::Song)), 0);
    b->parts[1].steps[100].on = 0;
    // Changing the copy leaves the source unchanged, so the two hold no shared step storage.
    EXPECT_EQ(a->parts[1].steps[100].on, 1);
    auto c = std::make_unique<vk::Song>();
    *c = *a;
    // Copy assignment also reproduces every byte.
    EXPECT_EQ(std::memcmp(a.get(), c.get(), sizeof(vk::Song)), 0);
}

TEST(Song, InUseStepsSpanTheGridAndLength) {
    struct Case { int bars; int grid; int used; };
    // Dividing used steps by bars gives the steps per bar for each grid: grid 0 has 8, grid 1 has
    // 12, grid 2 has 16, grid 3 has 24 and grid 4 has 32.
    const Case cases[] = {{64, 4, 2048}, {8, 0, 64}, {16, 1, 192}, {24, 3, 576}, {32, 2, 512}};
    for (const Case& c : cases) EXPECT_EQ(vk::gridSteps(c.grid) * c.bars, c.used);
    // Out-of-range grids read as their nearest valid grid.
    EXPECT_EQ(vk::gridSteps(-3), 8);
    EXPECT_EQ(vk::gridSteps(9), 32);
}

}  // namespace
