// Composing a part and a song: seeds, style, reference, harmony, and what survives.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>

#include "engine/gen/analysis.h"
#include "engine/gen/context.h"
#include "engine/gen/generate.h"
#include "engine/gen/harmony.h"
#include "clip_fixture.h"

namespace {

using vk::GenRequest;
using vk::Song;
using vk::TimedNote;

// Pitch is required here, unlike in the follow tests.
TimedNote note(double start, double length, int pitch) { return vktest::clipNote(start, length, pitch); }

// DICE: renews both seeds from the entropy; the other fields keep GenRequest's defaults.
GenRequest dice(uint32_t entropy) {
    GenRequest rq;
    rq.renewSeed = 1;
    rq.renewVarySeed = 1;
    rq.entropy = entropy;
    return rq;
}

// VARY: renews only varySeed.
GenRequest vary(uint32_t entropy) {
    GenRequest rq;
    rq.renewVarySeed = 1;
    rq.entropy = entropy;
    return rq;
}

std::unique_ptr<Song> copyOf(const Song& s) { return std::make_unique<Song>(s); }

bool sameBytes(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

// Traits as the tests' replays use them, each clamped to 0..1.
void clampedTraits(const Song& song, int part, float out[vk::kTraitCount]) {
    for (int i = 0; i < vk::kTraitCount; ++i) out[i] = vk::clamp01(song.parts[part].traits[i]);
}

// The harmony a renewed FREE pad writes, replayed from its stored seed and style.
vk::Harmony expectedPadHarmony(const Song& after) {
    // Works on a copy, so replaying newHarmony leaves the song under test alone.
    auto song = copyOf(after);
    float t[vk::kTraitCount];
    clampedTraits(after, vk::kPad, t);
    // Seeded from the pad's stored seed under the pad-harmony tag; composing results are checked
    // against this replay.
    vk::Rng rng(vk::deriveSeed(after.parts[vk::kPad].seed, vk::tag::kPadHarmony));
    vk::newHarmony(*song, rng, after.parts[vk::kPad].style, t);
    vk::Harmony h;
    std::memcpy(h.chordDegree, song->chordDegree, sizeof h.chordDegree);
    std::memcpy(h.chordQuality, song->chordQuality, sizeof h.chordQuality);
    return h;
}

// Checks bars from fromBar up to, but not including, toBar.
void expectHarmony(const Song& song, const vk::Harmony& h, int fromBar = 0, int toBar = vk::kMaxBars) {
    for (int b = fromBar; b < toBar; ++b) {
        EXPECT_EQ(song.chordDegree[b], h.chordDegree[b]) << "bar " << b;
        EXPECT_EQ(song.chordQuality[b], h.chordQuality[b]) << "bar " << b;
    }
}

// A bass line with sounding locked steps, so it is non-empty whatever its style writes.
void lockBassLine(Song& song) {
    vk::Part& bass = song.parts[vk::kBass];
    // One locked, sounding step at the first step of each bar, a whole bar long. The roots go 0,
    // 5, 3, 4, changing every two bars.
    const int g = vk::gridSteps(bass.grid);
    const int8_t roots[4] = {0, 5, 3, 4};
    // Bars are clamped to 0..kMaxBars, so a negative count writes nothing and a huge one stops at
    // the last bar.
    for (int b = 0; b < vk::clampInt(song.bars, 0, vk::kMaxBars); ++b) {
        vk::Step& s = bass.steps[b * g];
        s.on = 1;
        s.lock = 1;
        s.note = roots[(b / 2) % 4];
        s.length = static_cast<float>(g);
    }
}

TEST(GeneratePart, PartIndexesAreClamped) {
    struct Case { int part, composed; };
    // 5 is taken as the pad, -1 as the melody, and 1 stays the bass.
    const Case cases[] = {{5, vk::kPad}, {-1, vk::kMelody}, {1, vk::kBass}};
    for (const Case& c : cases) {
        auto song = std::make_unique<Song>();
        const auto before = copyOf(*song);
        vk::generatePart(*song, c.part, dice(42));
        for (int p = 0; p < vk::kPartCount; ++p) {
            // Only the composed part's seed may change.
            const bool renewed = song->parts[p].seed != before->parts[p].seed;
            EXPECT_EQ(renewed, p == c.composed) << c.part << " " << p;
        }
        // The renewed seeds come from the entropy 42 and the clamped part index.
        EXPECT_EQ(song->parts[c.composed].seed, vk::renewedSeed(42, c.composed));
        EXPECT_EQ(song->parts[c.composed].varySeed, vk::renewedVarySeed(42, c.composed));
    }
}

TEST(GeneratePart, StyleIsForcedKeptOrChosen) {
    // A forced style wins when set, mapped into range (9 gives 2 for the melody, 13 gives 1 for
    // the pad). An in-range stored style is kept without renewal. Stored 6 and -2 for the bass are
    // replaced by a chosen style, and renewal chooses afresh even over a stored 4. Expected -1
    // marks a chosen style.
    struct Case { int part, stored, forced; bool renew; int expected; };  // expected -1: chosen
    const Case cases[] = {
        {vk::kMelody, 0, 9, false, 2}, {vk::kBass, 6, -1, false, -1}, {vk::kBass, -2, -1, false, -1},
        {vk::kBass, 3, -1, false, 3},  {vk::kPad, 5, 13, true, 1},    {vk::kMelody, 4, -1, true, -1},
    };
    for (const Case& c : cases) {
        auto song = std::make_unique<Song>();
        song->parts[c.part].style = c.stored;
        song->parts[c.part].seed = 555;
        GenRequest rq = c.renew ? dice(7) : GenRequest();
        rq.forcedStyle = c.forced;
        vk::generatePart(*song, c.part, rq);
        int expected = c.expected;
        if (expected < 0) {
            float t[vk::kTraitCount];
            clampedTraits(*song, c.part, t);
            // The chosen style is replayed from the seed the part ends with, under the
            // style-choice tag.
            vk::Rng rng(vk::deriveSeed(song->parts[c.part].seed, vk::tag::kStyleChoice));
            expected = vk::chooseStyle(c.part, t, rng);
        }
        EXPECT_EQ(song->parts[c.part].style, expected) << c.part << " " << c.stored;
        EXPECT_EQ(song->parts[c.part].seed, c.renew ? vk::renewedSeed(7, c.part) : 555u);
    }
}

TEST(GeneratePart, VaryKeepsThePadsHarmonyAndDiceWritesANewOne) {
    auto song = std::make_unique<Song>();
    for (int b = 0; b < vk::kMaxBars; ++b) song->chordDegree[b] = static_cast<uint8_t>(b % 5);
    auto varied = copyOf(*song);
    // VARY on the pad must leave the harmony and the pad seed unchanged.
    vk::generatePart(*varied, vk::kPad, vary(3));
    EXPECT_TRUE(sameBytes(varied->chordDegree, song->chordDegree, sizeof song->chordDegree));
    EXPECT_EQ(varied->parts[vk::kPad].seed, song->parts[vk::kPad].seed);

    auto diced = copyOf(*song);
    vk::generatePart(*diced, vk::kPad, dice(3));
    // DICE writes a harmony that the stored seed and style reproduce.
    expectHarmony(*diced, expectedPadHarmony(*diced));

    // DICE on any other part leaves the harmony alone.
    auto bass = copyOf(*song);
    vk::generatePart(*bass, vk::kBass, dice(3));
    EXPECT_TRUE(sameBytes(bass->chordDegree, song->chordDegree, sizeof song->chordDegree));
}

TEST(GeneratePart, APadFollowingTheBassTakesItsHarmonyForTheSongsBars) {
    // Harmony is preset to degree 2, quality 5 in every bar, so bars outside the song can be seen
    // to keep it.
    auto song = std::make_unique<Song>();
    song->bars = 8;
    for (int b = 0; b < vk::kMaxBars; ++b) {
        song->chordDegree[b] = 2;
        song->chordQuality[b] = 5;
    }
    lockBassLine(*song);
    song->parts[vk::kPad].follow = vk::kFollowBass;
    std::vector<TimedNote> bassNotes;
    vk::collectPartNotes(*song, vk::kBass, bassNotes);
    // The expectation is taken from the locked bass before the pad is composed; the bass itself is
    // not composed here.
    const vk::Harmony expected = vk::analyseHarmony(*song, bassNotes);
    vk::generatePart(*song, vk::kPad, dice(11));
    // Checked over all bars: analyseHarmony also gives the stored 2 past bar 8, which matches the
    // check below.
    expectHarmony(*song, expected);
    for (int b = 8; b < vk::kMaxBars; ++b) EXPECT_EQ(song->chordDegree[b], 2);
    // Bars 2 and 3 use roots[1] = 5.
    EXPECT_EQ(song->chordDegree[2], 5);  // the bass's root in bars 2 and 3
}

TEST(GeneratePart, AFollowerReadsTheHarmonyButOnlyThePadWritesIt) {
    auto song = std::make_unique<Song>();
    lockBassLine(*song);
    song->parts[vk::kMelody].follow = vk::kFollowBass;
    const auto before = copyOf(*song);
    // The melody follows the bass, yet chord degree and quality stay unchanged byte for byte.
    vk::generatePart(*song, vk::kMelody, dice(5));
    EXPECT_TRUE(sameBytes(song->chordDegree, before->chordDegree, sizeof song->chordDegree));
    EXPECT_TRUE(sameBytes(song->chordQuality, before->chordQuality, sizeof song->chordQuality));
}

TEST(GeneratePart, ShortClipsAreTiledOverTheSong) {
    // Four bars: C, F, G, A minor, on an 8-bar song.
    std::vector<TimedNote> clip;
    const int roots[4] = {48, 53, 55, 57};
    for (int b = 0; b < 4; ++b)
        for (int i : {0, 4, 7}) clip.push_back(note(4.0 * b, 4.0, roots[b] + i - (b == 3 ? 1 : 0) * (i == 4)));
    auto song = std::make_unique<Song>();
    song->key = 0;
    song->scale = 0;
    song->bars = 8;
    song->parts[vk::kPad].follow = vk::kFollowClip;
    GenRequest rq = dice(9);
    rq.clipNotes = &clip;
    rq.clipBeats = 16.0;
    vk::generatePart(*song, vk::kPad, rq);
    // In C major the roots give degrees 0, 3, 4, 5, and the 16-beat clip is tiled once more for
    // bars 4 to 7.
    const int expected[8] = {0, 3, 4, 5, 0, 3, 4, 5};
    for (int b = 0; b < 8; ++b) EXPECT_EQ(song->chordDegree[b], expected[b]) << b;

    // Taken as it is when the clip is as long as the song or longer.
    auto untiled = std::make_unique<Song>(*song);
    // Cleared so any 5 found in bars 4 to 7 comes from this run.
    for (int b = 0; b < vk::kMaxBars; ++b) untiled->chordDegree[b] = 0;
    // 64 beats is at least the 32 the song spans, so the clip is not tiled and bars 4 to 7 get no
    // notes.
    rq.clipBeats = 64.0;
    vk::generatePart(*untiled, vk::kPad, rq);
    for (int b = 4; b < 8; ++b) EXPECT_EQ(untiled->chordDegree[b], 5) << b;  // silence holds bar 3
}

TEST(GeneratePart, TinyAndHugeClipsComposeSafely) {
    const double inf = std::numeric_limits<double>::infinity();
    // Notes at huge, negative and overflowing positions and lengths, plus one note with a negative
    // length.
    const std::vector<TimedNote> wild = {note(1e300, 1e300, 60), note(-1e300, 1e300, 64), note(2.0, 1e308, 67),
                                         note(1e18, 1.0, 72), note(0.5, -3.0, 40)};
    // Clip lengths that are tiny, huge, infinite, negative or NaN, each tried on every part
    // following the clip.
    const double lengths[] = {1e-300, 1e-9, 0.5, 1.0, 1e300, inf, -8.0, std::numeric_limits<double>::quiet_NaN()};
    for (double beats : lengths)
        for (int part = 0; part < vk::kPartCount; ++part) {
            auto song = std::make_unique<Song>();
            song->bars = 64;
            song->parts[part].follow = vk::kFollowClip;
            GenRequest rq = dice(13);
            rq.clipNotes = &wild;
            rq.clipBeats = beats;
            vk::generatePart(*song, part, rq);
            // Only the harmony range is checked: the run must finish with every degree in 0..6.
            for (int b = 0; b < vk::kMaxBars; ++b) ASSERT_LE(song->chordDegree[b], 6);
        }
}

TEST(GeneratePart, OutOfRangeBarCountsStayInsideTheSong) {
    // Bar counts below 1 and above 64.
    for (int bars : {0, -3, 65, 1000})
        for (int part = 0; part < vk::kPartCount; ++part)
            for (int follow : {0, 1, 2, 3, 4}) {
                auto song = std::make_unique<Song>();
                song->bars = bars;
                for (auto& p : song->parts) p.grid = 4;
                song->parts[part].follow = follow;
                lockBassLine(*song);  // writes nothing for bars < 1
                const std::vector<TimedNote> clip = {note(0, 4, 60), note(4, 4, 65)};
                GenRequest rq = dice(17);
                rq.clipNotes = &clip;
                rq.clipBeats = 8.0;
                // The follow modes 0 to 4 include following the clip, which is attached; only the
                // degree range is checked.
                vk::generatePart(*song, part, rq);
                for (int b = 0; b < vk::kMaxBars; ++b) ASSERT_LE(song->chordDegree[b], 6);
            }
}

TEST(GenerateSong, EveryPartIsRenewedFromTheSongSeed) {
    auto song = std::make_unique<Song>();
    song->parts[vk::kMelody].follow = 7;  // read as FREE: composed in the first pass
    song->parts[vk::kBass].follow = -2;
    vk::generateSong(*song, 321, nullptr, 0.0);
    for (int p = 0; p < vk::kPartCount; ++p) {
        // Each part's entropy is derived from the song seed under the per-part tag, the same value
        // the replay in the next test passes to DICE.
        const uint32_t entropy = vk::deriveSeed(321, vk::tag::kSongPartEntropy + p);
        EXPECT_EQ(song->parts[p].seed, vk::renewedSeed(entropy, p));
        EXPECT_EQ(song->parts[p].varySeed, vk::renewedVarySeed(entropy, p));
        // Even for parts whose follow value is out of range, the style is chosen within that
        // part's count.
        EXPECT_GE(song->parts[p].style, 0);
        EXPECT_LT(song->parts[p].style, vk::styleCounts[p]);
    }
    // The follow value itself is stored back unchanged.
    EXPECT_EQ(song->parts[vk::kMelody].follow, 7);
}

TEST(GenerateSong, FollowersComeLastInPadBassMelodyOrder) {
    // MELODY follows BASS and BASS follows MELODY: the bass hears the old melody,
    // the melody the new bass.
    auto start = std::make_unique<Song>();
    start->parts[vk::kMelody].follow = vk::kFollowBass;
    start->parts[vk::kBass].follow = vk::kFollowMelody;
    vk::generateSong(*start, 4040, nullptr, 0.0);  // something to follow in both parts

    auto composed = copyOf(*start);
    vk::generateSong(*composed, 515, nullptr, 0.0);

    // Replays the song as DICE on each part, with that part's derived entropy, in the given order.
    auto replay = [&](std::initializer_list<int> order) {
        auto song = copyOf(*start);
        for (int p : order) vk::generatePart(*song, p, dice(vk::deriveSeed(515, vk::tag::kSongPartEntropy + p)));
        return song;
    };
    // Pad, bass, melody reproduces generateSong: the bass is composed before the melody that
    // follows it.
    EXPECT_TRUE(sameBytes(composed.get(), replay({vk::kPad, vk::kBass, vk::kMelody}).get(), sizeof(Song)));
    // The order is heard: the other way round gives another song.
    EXPECT_FALSE(sameBytes(composed.get(), replay({vk::kPad, vk::kMelody, vk::kBass}).get(), sizeof(Song)));
}

TEST(GenerateSong, AFreePadWritesTheHarmony) {
    auto song = std::make_unique<Song>();
    for (int b = 0; b < vk::kMaxBars; ++b) song->chordDegree[b] = 6;
    vk::generateSong(*song, 99, nullptr, 0.0);
    // generateSong's result is compared with the harmony replayed from the pad's stored seed and
    // style.
    expectHarmony(*song, expectedPadHarmony(*song));
}

TEST(GenerateSong, APadFollowingAPartTakesTheHarmonyOfThatPartAsJustComposed) {
    for (int followed : {vk::kMelody, vk::kBass}) {
        auto song = std::make_unique<Song>();
        song->bars = 16;
        // The follow value followed + 1 selects that part, as in the property test's self-follow
        // case.
        song->parts[vk::kPad].follow = followed + 1;
        lockBassLine(*song);
        // A locked melody too, so either reference is non-empty.
        for (int b = 0; b < 16; ++b) {
            // One locked, sounding melody step every 16 steps, 16 steps long, with notes 0, 2, 4
            // repeating.
            vk::Step& s = song->parts[vk::kMelody].steps[b * 16];
            s.on = s.lock = 1;
            s.note = static_cast<int8_t>((b % 3) * 2);
            s.length = 16.0f;
        }
        vk::generateSong(*song, 2024, nullptr, 0.0);

        // Bars beyond the song keep the harmony written at the start for the first pass.
        auto start = std::make_unique<Song>();
        *start = *song;
        // Replays the first-pass harmony: the song seed under the follow-harmony tag drives
        // chooseStyle and then newHarmony from the same generator, in that order.
        float t[vk::kTraitCount];
        clampedTraits(*song, vk::kPad, t);
        vk::Rng rng(vk::deriveSeed(2024, vk::tag::kSongFollowHarmony));
        const int type = vk::chooseStyle(vk::kPad, t, rng);
        vk::newHarmony(*start, rng, type, t);
        // Past bar 16, the harmony is the first-pass one.
        for (int b = 16; b < vk::kMaxBars; ++b) EXPECT_EQ(song->chordDegree[b], start->chordDegree[b]) << b;

        std::vector<TimedNote> ref;
        vk::collectPartNotes(*song, followed, ref);
        // The song's 16 bars take the harmony analysed from the followed part as composed.
        expectHarmony(*song, vk::analyseHarmony(*song, ref), 0, 16);
    }
}

TEST(GenerateSong, APadFollowingTheClipWithoutOneWritesItsOwnHarmony) {
    auto song = std::make_unique<Song>();
    song->parts[vk::kPad].follow = vk::kFollowClip;
    // Without a clip, the pad writes its own harmony, as FREE would.
    vk::generateSong(*song, 77, nullptr, 0.0);
    expectHarmony(*song, expectedPadHarmony(*song));

    const std::vector<TimedNote> clip = {note(0, 4, 57), note(0, 4, 60), note(0, 4, 64)};  // A minor
    auto withClip = std::make_unique<Song>();
    withClip->parts[vk::kPad].follow = vk::kFollowClip;
    // The 4-beat clip is tiled over the whole song, so every bar hears the same chord.
    vk::generateSong(*withClip, 77, &clip, 4.0);
    for (int b = 0; b < withClip->bars; ++b) EXPECT_EQ(withClip->chordDegree[b], 0) << b;  // key A minor: i
}

}  // namespace
