// Degree arithmetic and the rules that turn steps into MIDI pitches.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/song.h"
#include "engine/theory/scales.h"

namespace vk {

// A note in beats: the reference clip, a followed part's notes, the editor's roll.
struct TimedNote {
    double start = 0.0;   // beats from the song's start
    double length = 0.0;  // beats
    int32_t pitch = 60;
    float velocity = 0.0f;
};

constexpr int kLowestPitch = 12;
constexpr int kHighestPitch = 115;

inline int floorDiv(int a, int b) {
    int q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
inline int floorMod(int a, int b) { return a - b * floorDiv(a, b); }

// Semitones above the tonic of degree d on a scale, octaves included.
inline int degreeSemitone(const Scale& s, int d) {
    int o = floorDiv(d, s.count);
    return s.semitones[d - o * s.count] + 12 * o;
}

// Folds a pitch into 12..115 by whole octaves.
int foldOctave(int pitch);

// MIDI pitch of degree 0 of a part before shift, octave and transpose.
int basePitch(int part, int key);

int nearestDegree(const Scale& scale, int semitone);

int degreeToPitch(const Song& song, int part, int degree, int shift, int octave, int transpose);

// Writes a pad step's chord pitches ascending into out; returns how many (1..5).
int voicePadChord(const Song& song, const Step& step, int shift, int octave, int transpose,
                  int32_t out[kMaxChordTones]);

void collectPartNotes(const Song& song, int part, std::vector<TimedNote>& out);

}  // namespace vk
