// Key fit and key finding of a reference clip.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "engine/theory/key_detect.h"

namespace {

// Notes one after another, one beat each unless a length is given.
std::vector<vk::TimedNote> clipOf(std::initializer_list<int> pitches, double length = 1.0) {
    // Notes start one beat apart whatever their length, so a length changes only a note's weight,
    // never its position; every note has velocity 0.8.
    std::vector<vk::TimedNote> notes;
    double t = 0.0;
    for (int p : pitches) {
        notes.push_back({t, length, p, 0.8f});
        t += 1.0;
    }
    return notes;
}

// A clip together with the key (pitch class 0..11) and scale index it should be read as.
struct KeyCase {
    const char* name;
    std::vector<vk::TimedNote> notes;
    int32_t key;
    int32_t scale;
};

TEST(DetectKey, FindsTheKeyOfTypicalClips) {
    // The cases show how ties resolve: three Cs, or all twelve pitch classes at equal weight, both
    // read as key 0, scale 0.
    const KeyCase cases[] = {
        {"C major triad", clipOf({60, 64, 67}), 0, 0},
        {"A minor triad", clipOf({57, 60, 64}), 9, 1},
        {"C major scale", clipOf({60, 62, 64, 65, 67, 69, 71}), 0, 0},
        {"three Cs: major beats minor at one tonic", clipOf({48, 60, 72}), 0, 0},
        {"all twelve pitch classes: flat histogram", clipOf({60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71}), 0, 0},
        {"octaves do not matter", clipOf({36, 88, 115}), 0, 0},
        {"G major scale, long tonic", [] {
             auto n = clipOf({67, 69, 71, 72, 74, 76, 78});
             // The tonic held for four beats outweighs the others and picks G major over scales
             // that share its notes.
             n[0].length = 4.0;
             return n;
         }(), 7, 0},
        {"E minor, long tonic", [] {
             auto n = clipOf({64, 66, 67, 69, 71, 72, 74});
             n[0].length = 4.0;
             return n;
         }(), 4, 1},
        {"negative pitches are read by floor modulo", clipOf({-12, -8, -5}), 0, 0},
    };
    for (const KeyCase& c : cases) {
        // The outputs start at -1, so a call that reports success without writing them fails the
        // checks.
        int32_t key = -1, scale = -1;
        ASSERT_TRUE(vk::detectKey(c.notes, key, scale)) << c.name;
        EXPECT_EQ(key, c.key) << c.name;
        EXPECT_EQ(scale, c.scale) << c.name;
    }
}

TEST(DetectKey, TooFewNotesLeaveTheOutputsUntouched) {
    // Fewer than three notes is not enough to decide: the call returns false and leaves both
    // outputs at their earlier values.
    for (const auto& notes : {clipOf({}), clipOf({60}), clipOf({60, 64})}) {
        int32_t key = 5, scale = 7;
        EXPECT_FALSE(vk::detectKey(notes, key, scale));
        EXPECT_EQ(key, 5);
        EXPECT_EQ(scale, 7);
    }
}

TEST(DetectKey, ZeroLengthNotesStillCount) {
    // Weighed at zero these would make a flat histogram, which reads as C major.
    int32_t key = -1, scale = -1;
    // The triad is still read as A minor (key 9, scale 1), so zero-length notes keep a weight
    // above zero.
    ASSERT_TRUE(vk::detectKey(clipOf({57, 60, 64}, 0.0), key, scale));
    EXPECT_EQ(key, 9);
    EXPECT_EQ(scale, 1);
}

struct FractionCase {
    const char* name;
    std::vector<vk::TimedNote> notes;
    int32_t key;
    int32_t scale;
    double fraction;
};

TEST(InScaleFraction, WeighsNotesByDuration) {
    // The fraction is the in-scale duration over the total duration. For a C lasting 1 beat and a
    // zero-length C sharp, the sharp weighs 0.05, giving 1 / 1.05. For C and D at 0.5 each with C
    // sharp at 3, the result is 1 / 4. An empty clip counts as a full fit.
    const FractionCase cases[] = {
        {"empty clip fits", {}, 9, 1, 1.0},
        {"C E G in D major: C is outside", clipOf({60, 64, 67}), 2, 0, 2.0 / 3.0},
        {"C E G in C minor pentatonic: E is outside", clipOf({60, 64, 67}), 0, 9, 2.0 / 3.0},
        {"C major scale in A minor", clipOf({60, 62, 64, 65, 67, 69, 71}), 9, 1, 1.0},
        {"a zero-length note weighs 0.05", [] {
             auto n = clipOf({60, 61});
             n[1].length = 0.0;
             return n;
         }(), 0, 0, 1.0 / 1.05},
        {"a long outside note outweighs short inside ones", [] {
             auto n = clipOf({60, 62, 61}, 0.5);
             n[2].length = 3.0;
             return n;
         }(), 0, 0, 1.0 / 4.0},
        {"scale index clamped above", clipOf({60, 63, 67}), 0, 42, 1.0},   // minor pentatonic
        {"scale index clamped below", clipOf({60, 64, 67}), 0, -3, 1.0},   // major
        {"key outside 0..11 wraps", clipOf({62, 66, 69}), 14, 0, 1.0},     // D major
        {"negative key wraps", clipOf({59, 63, 66}), -1, 0, 1.0},          // B major
        {"pitches below 0 wrap", clipOf({-12, -11}), 0, 0, 0.5},
    };
    for (const FractionCase& c : cases) {
        // The result is a float, so it is compared within 1e-6.
        EXPECT_NEAR(vk::inScaleFraction(c.notes, c.key, c.scale), c.fraction, 1e-6) << c.name;
    }
}

TEST(InScaleFraction, StaysInRangeForBrokenLengths) {
    auto notes = clipOf({60, 61, 62});
    notes[0].length = -5.0;
    notes[1].length = std::nan("");
    const float f = vk::inScaleFraction(notes, 0, 0);
    EXPECT_GE(f, 0.0f);
    EXPECT_LE(f, 1.0f);
    // Both broken lengths weigh 0.05. C (in the scale, 0.05) plus D (in the scale, 1.0) give 1.05,
    // and C sharp adds 0.05 outside, so the result is 1.05 / 1.1.
    EXPECT_NEAR(f, (0.05 + 1.0) / 1.1, 1e-6);
}

}  // namespace
