// Degree arithmetic, base octaves, folding, nearest degrees and pad chord voicing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/theory/pitch.h"

namespace {

std::unique_ptr<vk::Song> songIn(int key, int scale) {
    auto s = std::make_unique<vk::Song>();
    s->key = key;
    s->scale = scale;
    return s;
}

TEST(Pitch, DegreeToPitchBaseOctavesAndDegrees) {
    struct Case { int key, scale, part, degree, shift, octave, transpose, pitch; };
    const Case cases[] = {
        {9, 1, vk::kMelody, 0, 0, 0, 0, 57},
        {9, 1, vk::kMelody, 7, 0, 0, 0, 69},
        {9, 1, vk::kMelody, -1, 0, 0, 0, 55},   // degree 6 an octave down
        {0, 0, vk::kBass, 0, 0, 0, 0, 36},
        {8, 0, vk::kBass, 0, 0, 0, 0, 32},
        {7, 0, vk::kBass, 0, 0, 0, 0, 43},
        {5, 0, vk::kPad, 0, 0, 0, 0, 53},
        {6, 0, vk::kPad, 0, 0, 0, 0, 42},
        {5, 0, vk::kMelody, 0, 0, 0, 0, 65},
        {6, 0, vk::kMelody, 0, 0, 0, 0, 54},
        {0, 0, 7, 0, 0, 0, 0, 60},              // any other part reads as MELODY
        {0, 0, vk::kMelody, 0, 1, 1, 2, 76},    // shift a degree, up an octave, transpose 2
        {0, 9, vk::kMelody, 5, 0, 0, 0, 72},    // pentatonic: degree 5 is the next tonic
        {0, 0, vk::kMelody, 0, 0, 0, 0, 60},
        {0, 0, vk::kMelody, 0, 0, 6, 0, 108},   // 132 folds to 108
        {0, 0, vk::kBass, -30, 0, -2, 0, 21},   // far below folds up into 12..23
    };
    for (const Case& c : cases) {
        auto s = songIn(c.key, c.scale);
        EXPECT_EQ(vk::degreeToPitch(*s, c.part, c.degree, c.shift, c.octave, c.transpose), c.pitch)
            << "key " << c.key << " scale " << c.scale << " part " << c.part << " degree " << c.degree;
    }
}

TEST(Pitch, ScaleAndKeyOutOfRangeStayDefined) {
    // The scale is clamped where it is read; the key is used as found, with no table lookup.
    auto s = songIn(0, 42);
    EXPECT_EQ(vk::degreeToPitch(*s, vk::kMelody, 1, 0, 0, 0), 63);  // Minor pentatonic degree 1
    s = songIn(-40, -3);
    const int p = vk::degreeToPitch(*s, vk::kPad, 0, 0, 0, 0);
    EXPECT_GE(p, vk::kLowestPitch);
    EXPECT_LE(p, vk::kHighestPitch);
    s = songIn(1000, 0);
    EXPECT_LE(vk::degreeToPitch(*s, vk::kBass, 0, 0, 0, 0), vk::kHighestPitch);
}

TEST(Pitch, OctaveFolding) {
    const int cases[][2] = {{10, 22}, {0, 12}, {-1, 23}, {12, 12}, {116, 104}, {130, 106}, {115, 115}, {127, 115}};
    for (const auto& c : cases) EXPECT_EQ(vk::foldOctave(c[0]), c[1]) << c[0];
}

TEST(Pitch, NearestDegree) {
    struct Case { int scale, semitone, degree; };
    const Case cases[] = {
        {0, 1, 0},    // tie between 0 and 2 goes to the lower
        {0, 11, 6},
        {0, 12, 7},
        {0, -1, -1},  // degree 6 of the octave below
        {0, 6, 3},    // tie between 5 and 7
        {8, 11, 5},   // pentatonic: the tonic an octave up beats 9
        {8, 23, 10},
        {1, -13, -8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vk::nearestDegree(vk::scaleTable[c.scale], c.semitone), c.degree)
            << "scale " << c.scale << " semitone " << c.semitone;
}

std::vector<int> voice(const vk::Song& song, int note, int voicing, int invert, int spread) {
    vk::Step st;
    st.note = static_cast<int8_t>(note);
    st.voicing = static_cast<uint8_t>(voicing);
    st.invert = static_cast<uint8_t>(invert);
    st.spread = static_cast<uint8_t>(spread);
    int32_t out[vk::kMaxChordTones] = {};
    const int n = vk::voicePadChord(song, st, 0, 0, 0, out);
    return std::vector<int>(out, out + n);
}

TEST(Pitch, VoicePadChord) {
    struct Case { int key, scale, note, voicing, invert, spread; std::vector<int> pitches; };
    const Case cases[] = {
        {9, 1, 0, 0, 0, 0, {45, 48, 52}},
        {9, 1, 0, 0, 1, 0, {48, 52, 57}},
        {9, 1, 0, 0, 0, 1, {36, 45, 52}},
        {9, 1, 0, 0, 0, 2, {24, 52, 57}},
        {9, 1, 0, 8, 0, 2, {45, 52}},          // "FIFTH" is never spread
        {9, 9, 1, 0, 0, 0, {48, 50, 52}},      // pentatonic fitting of parent tones 2 5 8
        {9, 9, 0, 9, 0, 0, {45, 48, 52}},      // "CLUSTER": fitted duplicate dropped
        {9, 1, 0, 8, 3, 0, {57, 64}},          // invert 3 on two tones raises twice
        {9, 1, 0, 13, 0, 0, {45, 47, 52}},     // voicing 13 reads as row 1 "SUS 2"
        {9, 1, 0, 0, 5, 0, {48, 52, 57}},      // invert 5 counts as 1
        {9, 1, 0, 6, 0, 0, {45, 48, 52, 55, 59}},  // "NINTH", five tones
        {0, 0, 0, 0, 0, 0, {48, 52, 55}},
    };
    for (const Case& c : cases) {
        auto s = songIn(c.key, c.scale);
        EXPECT_EQ(voice(*s, c.note, c.voicing, c.invert, c.spread), c.pitches)
            << "key " << c.key << " scale " << c.scale << " note " << c.note << " voicing " << c.voicing
            << " invert " << c.invert << " spread " << c.spread;
    }
}

TEST(Pitch, VoicePadChordAlwaysAscendingDistinctAndInRange) {
    auto s = std::make_unique<vk::Song>();
    for (int scale = 0; scale < vk::kScaleCount; ++scale) {
        for (int key = 0; key < 12; ++key) {
            s->scale = scale;
            s->key = key;
            for (int note = -28; note <= 28; note += 7)
                for (int v = 0; v < 12; ++v)
                    for (int spread = 0; spread < 3; ++spread) {
                        std::vector<int> p = voice(*s, note, v, 3, spread);
                        ASSERT_GE(p.size(), 1u);
                        for (size_t i = 0; i < p.size(); ++i) {
                            ASSERT_GE(p[i], vk::kLowestPitch);
                            ASSERT_LE(p[i], vk::kHighestPitch);
                            if (i > 0) ASSERT_LT(p[i - 1], p[i]);
                        }
                    }
        }
    }
}

TEST(Pitch, CollectPartNotes) {
    auto s = std::make_unique<vk::Song>();
    std::vector<vk::TimedNote> notes{{1.0, 1.0, 60, 1.0f}};
    vk::collectPartNotes(*s, vk::kMelody, notes);
    EXPECT_TRUE(notes.empty());  // no sounding steps replaces the old list with nothing

    vk::Step& a = s->parts[vk::kMelody].steps[0];
    a.on = 1;
    a.timing = -0.3f;
    a.length = 0.01f;
    a.velocity = 0.9f;
    vk::Step& b = s->parts[vk::kMelody].steps[5];
    b.on = 1;
    b.note = 7;
    b.timing = 0.5f;
    b.length = 2.0f;
    s->parts[vk::kMelody].steps[256].on = 1;  // beyond the 16 bars in use
    vk::collectPartNotes(*s, vk::kMelody, notes);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_DOUBLE_EQ(notes[0].start, 0.0);
    EXPECT_DOUBLE_EQ(notes[0].length, 0.05);
    EXPECT_EQ(notes[0].pitch, 57);
    EXPECT_FLOAT_EQ(notes[0].velocity, 0.9f);
    EXPECT_DOUBLE_EQ(notes[1].start, 5.5 * 0.25);
    EXPECT_DOUBLE_EQ(notes[1].length, 0.5);
    EXPECT_EQ(notes[1].pitch, 69);

    // A pad step gives one note per chord pitch, lowest first, all alike in time.
    s->parts[vk::kPad].grid = 0;
    vk::Step& c = s->parts[vk::kPad].steps[3];
    c.on = 1;
    c.voicing = 5;
    vk::collectPartNotes(*s, vk::kPad, notes);
    ASSERT_EQ(notes.size(), 4u);
    for (size_t i = 0; i < notes.size(); ++i) {
        EXPECT_DOUBLE_EQ(notes[i].start, 1.5);
        EXPECT_DOUBLE_EQ(notes[i].length, 0.5);
        if (i > 0) EXPECT_LT(notes[i - 1].pitch, notes[i].pitch);
    }
    EXPECT_EQ(notes[0].pitch, 45);
}

TEST(Pitch, CollectPartNotesIgnoresOddBarCounts) {
    auto s = std::make_unique<vk::Song>();
    for (auto& st : s->parts[vk::kBass].steps) st.on = 1;
    std::vector<vk::TimedNote> notes;
    const int barsCases[][2] = {{0, 0}, {-5, 0}, {64, 1024}, {1000, 1024}};
    for (const auto& c : barsCases) {
        s->bars = c[0];
        vk::collectPartNotes(*s, vk::kBass, notes);
        EXPECT_EQ(static_cast<int>(notes.size()), c[1]) << "bars " << c[0];
    }
}

}  // namespace
