// Properties of composing over a matrix of scales, grids, lengths, follow modes and seeds:
// determinism, what survives, seed renewal and harmony ranges.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/gen/generate.h"
#include "engine/random/rng.h"

namespace {

using vk::GenRequest;
using vk::Song;
using vk::TimedNote;

// Bar counts drawn for the cases, from 8 up to 64.
constexpr int kBarChoices[5] = {8, 16, 24, 32, 64};
// Follow modes drawn for each part; 7 is one of them beside 0 to 4.
constexpr int kFollowChoices[6] = {0, 1, 2, 3, 4, 7};

// One composition setup: a seed that feeds both makeSong and the request entropy, a shared scale,
// grid and bar count, a follow mode per part, and whether the 16-beat clip is attached.
struct Case {
    uint32_t seed;
    int scale, grid, bars;
    int follow[vk::kPartCount];
    bool withClip;
};

// A sample of the matrix in which every scale meets every grid and every length, every
// grid every length, and every part every follow mode.
std::vector<Case> cases() {
    std::vector<Case> out;
    for (int i = 0; i < 60; ++i) {
        Case c;
        // Multiplying by i + 1 gives each case its own seed.
        c.seed = 0x2545F491u * static_cast<uint32_t>(i + 1);
        c.scale = i % 10;
        // Adding i / 10 shifts the grid every ten cases, so over 60 cases each scale (i % 10)
        // meets each grid. For example, i = 13 gives scale 3, grid (13 + 1) % 5 = 4 and bar index
        // (13 + 2) % 5 = 0, which is 8 bars.
        c.grid = (i + i / 10) % 5;
        c.bars = kBarChoices[(i + i / 5) % 5];
        // For part 0 the mode is just i % 6. Higher parts step by p × (i / 6), so the parts take
        // different modes within a case.
        for (int p = 0; p < vk::kPartCount; ++p) c.follow[p] = kFollowChoices[(i + p * (i / 6)) % 6];
        // The clip is on for cases 0 to 2, off for 3 to 5, and so on.
        c.withClip = (i / 3) % 2 == 0;
        out.push_back(c);
    }
    return out;
}

// Steps the part uses: steps per bar for its grid times the bar count.
int inUse(const Song& s, int part) { return vk::gridSteps(s.parts[part].grid) * s.bars; }

// A song with random locked steps inside the in-use range and random steps beyond it.
std::unique_ptr<Song> makeSong(const Case& c) {
    auto song = std::make_unique<Song>();
    // All randomness comes from the case seed, so every test builds the same song for a case.
    vk::Rng rng(c.seed);
    song->key = rng.randInt(0, 11);
    song->scale = c.scale;
    song->bars = c.bars;
    for (int b = 0; b < vk::kMaxBars; ++b) {
        song->chordDegree[b] = static_cast<uint8_t>(rng.randInt(0, 6));
        // Quality is only ever 0 or 5, the two values expectHarmonyInRange accepts.
        song->chordQuality[b] = rng.chance(0.5f) ? 5 : 0;
    }
    for (int p = 0; p < vk::kPartCount; ++p) {
        vk::Part& part = song->parts[p];
        part.grid = c.grid;
        part.follow = c.follow[p];
        part.seed = rng.nextU32();
        part.varySeed = rng.nextU32();
        // Styles from -1 to 8 and traits from -0.1 to 1.1 mean composing is fed some out-of-range
        // stored values as well.
        part.style = rng.randInt(-1, 8);
        for (float& t : part.traits) t = rng.uniform() * 1.2f - 0.1f;
        const int used = inUse(*song, p);
        for (int i = 0; i < vk::kMaxSteps; ++i) {
            // About 6 percent of used steps are locked. Unlocked used steps are skipped and keep
            // their defaults. Every step past the used range gets random contents, lock flag
            // included.
            const bool locked = i < used && rng.chance(0.06f);
            if (i < used && !locked) continue;
            vk::Step& s = part.steps[i];
            s.note = static_cast<int8_t>(rng.randInt(-28, 28));
            s.on = rng.chance(0.6f) ? 1 : 0;
            s.accent = static_cast<uint8_t>(rng.randInt(0, 1));
            s.slide = static_cast<uint8_t>(rng.randInt(0, 1));
            s.lock = locked ? 1 : static_cast<uint8_t>(rng.randInt(0, 1));
            s.ratchet = static_cast<uint8_t>(rng.randInt(0, 6));
            s.voicing = static_cast<uint8_t>(rng.randInt(0, 20));
            s.invert = static_cast<uint8_t>(rng.randInt(0, 5));
            s.spread = static_cast<uint8_t>(rng.randInt(0, 3));
            s.velocity = rng.uniform();
            s.chance = rng.uniform();
            s.length = rng.uniform() * 8.0f + 0.1f;
            s.timing = rng.uniform() - 0.5f;
        }
    }
    return song;
}

const std::vector<TimedNote>& clipNotes() {
    // Eight notes two beats apart and 1.5 beats long, spanning the 16 beats that request passes as
    // clipBeats. The vector is static so the pointer kept in a request stays valid.
    static const std::vector<TimedNote> clip = [] {
        std::vector<TimedNote> n;
        const int pitches[8] = {57, 60, 64, 62, 65, 69, 55, 59};
        for (int i = 0; i < 8; ++i) n.push_back({i * 2.0, 1.5, pitches[i], 0.8f});
        return n;
    }();
    return clip;
}

GenRequest request(const Case& c, uint8_t renewSeed, uint8_t renewVary) {
    GenRequest rq;
    rq.renewSeed = renewSeed;
    rq.renewVarySeed = renewVary;
    // Derived from the case seed, so the entropy is fixed per case but differs from the song seed.
    rq.entropy = c.seed ^ 0xA5A5A5A5u;
    if (c.withClip) {
        rq.clipNotes = &clipNotes();
        rq.clipBeats = 16.0;
    }
    return rq;
}

bool sameBytes(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

// Locked steps and steps from the in-use count on come through byte for byte.
void expectKept(const Song& before, const Song& after, int part, const char* what) {
    const int used = inUse(before, part);
    for (int i = 0; i < vk::kMaxSteps; ++i) {
        const vk::Step& b = before.parts[part].steps[i];
        // Steps past the used range, and locked steps inside it, must survive composing unchanged,
        // compared as raw bytes.
        if (i >= used || b.lock) {
            ASSERT_TRUE(sameBytes(&b, &after.parts[part].steps[i], sizeof b))
                << what << ": part " << part << " step " << i << (i >= used ? " beyond" : " locked");
        }
    }
}

void expectHarmonyInRange(const Song& s, const char* what) {
    for (int b = 0; b < vk::kMaxBars; ++b) {
        ASSERT_LE(s.chordDegree[b], 6) << what << " bar " << b;
        // Quality must stay 0 or 5.
        ASSERT_TRUE(s.chordQuality[b] == 0 || s.chordQuality[b] == 5) << what << " bar " << b;
    }
}

// Runs an action on two copies; both must give the same bytes.
template <typename Action>
std::unique_ptr<Song> composeTwice(const Song& start, Action act, const char* what) {
    // Two separate copies receive the same action; equal bytes show the result depends only on the
    // input.
    auto a = std::make_unique<Song>(start);
    auto b = std::make_unique<Song>(start);
    act(*a);
    act(*b);
    EXPECT_TRUE(sameBytes(a.get(), b.get(), sizeof(Song))) << what;
    // The first copy is returned for the caller's further checks.
    return a;
}

TEST(ComposeProperties, DiceRenewsSeedsAndStyleAndKeepsLocks) {
    for (const Case& c : cases()) {
        const auto start = makeSong(c);
        for (int p = 0; p < vk::kPartCount; ++p) {
            const auto after = composeTwice(*start, [&](Song& s) { vk::generatePart(s, p, request(c, 1, 1)); }, "DICE");
            // A renewed seed has its low bit set.
            EXPECT_EQ(after->parts[p].seed & 1u, 1u);
            EXPECT_EQ(after->parts[p].varySeed & 1u, 1u);
            EXPECT_GE(after->parts[p].style, 0);
            EXPECT_LT(after->parts[p].style, vk::styleCounts[p]);
            expectKept(*start, *after, p, "DICE");
            // DICE on part p must leave every other part unchanged, byte for byte.
            for (int q = 0; q < vk::kPartCount; ++q)
                if (q != p) {
                    ASSERT_TRUE(sameBytes(&start->parts[q], &after->parts[q], sizeof(vk::Part)));
                }
            expectHarmonyInRange(*after, "DICE");
        }
    }
}

TEST(ComposeProperties, VaryKeepsSeedAndStyle) {
    for (const Case& c : cases()) {
        // Start from a composed song, so every stored style is one the part has.
        auto start = makeSong(c);
        vk::generateSong(*start, c.seed, c.withClip ? &clipNotes() : nullptr, 16.0);
        for (int p = 0; p < vk::kPartCount; ++p) {
            // VARY renews only varySeed, so seed and style must match the composed start.
            const auto after = composeTwice(*start, [&](Song& s) { vk::generatePart(s, p, request(c, 0, 1)); }, "VARY");
            EXPECT_EQ(after->parts[p].seed, start->parts[p].seed);
            EXPECT_EQ(after->parts[p].style, start->parts[p].style);
            EXPECT_EQ(after->parts[p].varySeed & 1u, 1u);
            expectKept(*start, *after, p, "VARY");
            expectHarmonyInRange(*after, "VARY");
        }
    }
}

TEST(ComposeProperties, CharacterChangesRewriteFromTheStoredSeeds) {
    for (const Case& c : cases()) {
        auto start = makeSong(c);
        vk::generateSong(*start, c.seed, c.withClip ? &clipNotes() : nullptr, 16.0);
        for (int p = 0; p < vk::kPartCount; ++p) {
            auto turned = std::make_unique<Song>(*start);
            // Sets one trait, picked from bits of the seed, to a value from 0.0 to 1.0 in tenths.
            turned->parts[p].traits[(c.seed >> 3) % vk::kTraitCount] = static_cast<float>(c.seed % 11) / 10.0f;
            const auto after =
                composeTwice(*turned, [&](Song& s) { vk::generatePart(s, p, request(c, 0, 0)); }, "CHARACTER");
            EXPECT_EQ(after->parts[p].seed, start->parts[p].seed);
            EXPECT_EQ(after->parts[p].varySeed, start->parts[p].varySeed);
            EXPECT_EQ(after->parts[p].style, start->parts[p].style);
            expectKept(*turned, *after, p, "CHARACTER");
            expectHarmonyInRange(*after, "CHARACTER");
        }
    }
}

TEST(ComposeProperties, GenerateSongIsDeterministicAndKeepsLocks) {
    for (const Case& c : cases()) {
        const auto start = makeSong(c);
        const auto* clip = c.withClip ? &clipNotes() : nullptr;
        const auto after = composeTwice(*start, [&](Song& s) { vk::generateSong(s, c.seed, clip, 16.0); }, "SONG");
        for (int p = 0; p < vk::kPartCount; ++p) {
            EXPECT_EQ(after->parts[p].seed & 1u, 1u);
            EXPECT_EQ(after->parts[p].varySeed & 1u, 1u);
            // generateSong renews seeds but leaves each part's follow setting as it was.
            EXPECT_EQ(after->parts[p].follow, start->parts[p].follow);
            expectKept(*start, *after, p, "SONG");
        }
        expectHarmonyInRange(*after, "SONG");
    }
}

TEST(ComposeProperties, FollowingItselfOrAMissingClipIsFree) {
    const std::vector<TimedNote> empty;
    for (const Case& c : cases()) {
        for (int p = 0; p < vk::kPartCount; ++p) {
            auto base = makeSong(c);
            // The base is FREE, so the reference result below is composed without following.
            base->parts[p].follow = vk::kFollowFree;
            struct Variant { int follow; const std::vector<TimedNote>* clip; };
            // p + 1 makes part p follow itself. FOLLOW_CLIP without a clip or with an empty one, 9
            // and -1 are modes with nothing usable to follow.
            const Variant variants[] = {{p + 1, nullptr}, {p + 1, &clipNotes()}, {vk::kFollowClip, nullptr},
                                        {vk::kFollowClip, &empty}, {9, &clipNotes()}, {-1, nullptr}};
            auto free = std::make_unique<Song>(*base);
            GenRequest rq = request(c, 1, 1);
            // The reference run carries a clip too, so FREE must ignore it.
            rq.clipNotes = &clipNotes();
            rq.clipBeats = 16.0;
            vk::generatePart(*free, p, rq);
            for (const Variant& v : variants) {
                auto other = std::make_unique<Song>(*base);
                other->parts[p].follow = v.follow;
                GenRequest orq = rq;
                orq.clipNotes = v.clip;
                vk::generatePart(*other, p, orq);
                // Reset to FREE so the byte comparison ignores only the follow field.
                other->parts[p].follow = vk::kFollowFree;
                ASSERT_TRUE(sameBytes(free.get(), other.get(), sizeof(Song)))
                    << "part " << p << " follow " << v.follow << " case seed " << c.seed;
            }
        }
    }
}

}  // namespace
