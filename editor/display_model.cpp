// Texts and spans of the display, computed from the song and the knob page.
#include "editor/display_model.h"

#include <algorithm>

#include "editor/layout.h"
#include "engine/theory/scales.h"

namespace vk {

juce::String knobsOnBarText(int pageStart, int perPage, int stepsPerBar) {
    const int s = std::max(1, stepsPerBar);
    juce::String text = "KNOBS ON BAR " + juce::String(pageStart / s + 1);
    // A page shorter than a bar names its half; a longer one names the bars it spans.
    if (perPage < s) text << (pageStart % s == 0 ? " A" : " B");
    else if (perPage > s) text << "-" << juce::String(pageStart / s + 2);
    return text;
}

int pageStartBar(int page, int perPage, int stepsPerBar) { return page * perPage / std::max(1, stepsPerBar) + 1; }

std::array<juce::String, 4> summaryLines(const Song& song, int part, bool clipEmpty, int pageStart, int perPage) {
    const Part& p = song.parts[clampInt(part, 0, kPartCount - 1)];
    const int grid = clampInt(p.grid, 0, kGridCount - 1);
    const char* scaleName = scaleTable[clampInt(song.scale, 0, kScaleCount - 1)].name;
    const int follow = clampInt(p.follow, kFollowFree, kFollowClip);

    std::array<juce::String, 4> lines;
    lines[0] = juce::String(layout::keyNames[floorMod(song.key, 12)]) + " " + juce::String(scaleName).toUpperCase() +
               "   " + juce::String(song.bars) + " BARS";
    // The seed is shown as four digits; the bits above them rarely matter to a user.
    lines[1] = "GRID " + juce::String(layout::gridNames[grid]) + "   SEED " +
               juce::String::toHexString(static_cast<int>(p.seed & 0xFFFFu)).toUpperCase().paddedLeft('0', 4);
    lines[2] = knobsOnBarText(pageStart, perPage, gridStepsPerBar[grid]);
    if (follow == kFollowFree) {
        lines[3] = "FOLLOWS NOTHING";
    } else {
        lines[3] = "FOLLOWS " + juce::String(layout::followNames[follow]);
        if (follow == kFollowClip && clipEmpty) lines[3] << " (NONE LOADED)";
    }
    return lines;
}

PitchWindow pitchWindow(const std::array<std::vector<TimedNote>, kPartCount>& parts) {
    int lo = 1 << 20;
    int hi = -(1 << 20);
    for (const auto& notes : parts)
        for (const TimedNote& n : notes) {
            lo = std::min(lo, n.pitch);
            hi = std::max(hi, n.pitch);
        }
    if (lo > hi) return {};
    return {lo - 2, hi + 2};
}

RollSpan pageWindow(int pageStart, int perPage, int total, float rollWidth) {
    const float t = static_cast<float>(std::max(1, total));
    const int steps = std::max(0, std::min(perPage, total - pageStart));
    return {static_cast<float>(pageStart) * rollWidth / t, std::max(2.0f, static_cast<float>(steps) * rollWidth / t)};
}

}  // namespace vk
