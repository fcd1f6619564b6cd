// What the display shows, worked out apart from drawing it: the summary lines under the
// part's name, the roll's pitch window, the knob window's span and the bar read-out.
#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

#include "engine/song.h"
#include "engine/theory/pitch.h"

namespace vk {

// Key and scale with the length; grid and seed; where the step knobs are; what the part
// follows. pageStart is the first step of the knob page, perPage its number of steps.
std::array<juce::String, 4> summaryLines(const Song& song, int part, bool clipEmpty, int pageStart, int perPage);

// "KNOBS ON BAR 3", "KNOBS ON BAR 1-2", "KNOBS ON BAR 2 B".
juce::String knobsOnBarText(int pageStart, int perPage, int stepsPerBar);

// The bar in which knob page `page` begins, counted from 1.
int pageStartBar(int page, int perPage, int stepsPerBar);

// The lowest and highest pitch the roll spans: the notes of all three parts with two
// semitones of room on each side, or 46..74 when no part sounds.
struct PitchWindow {
    int lo = 46;
    int hi = 74;
};
PitchWindow pitchWindow(const std::array<std::vector<TimedNote>, kPartCount>& parts);

// The knob window on the roll, in pixels from the roll's left edge: it never shrinks below
// 2 px, so a page stays visible on the longest song, and it stops at the song's end.
struct RollSpan {
    float x = 0.0f;
    float width = 0.0f;
};
RollSpan pageWindow(int pageStart, int perPage, int total, float rollWidth);

}  // namespace vk
