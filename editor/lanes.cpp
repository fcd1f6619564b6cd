// The selected lane's view of a step: field to knob position and back, detents, defaults,
// and the help line that names the step and its value.
#include <cmath>

#include "editor/format.h"
#include "editor/impl.h"
#include "editor/lane_table.h"
#include "editor/layout.h"
#include "engine/theory/pitch.h"
#include "engine/theory/scales.h"
#include "plugin/processor.h"

namespace {

using Impl = VelkoraEditor::Impl;
namespace lanes = vk::lanes;

// A knob position from a stored float: steps can come from a linked instance or an older
// state, so a NaN shows as the lane's default and anything else is held inside the knob.
float knobPosition(float v, float fallback) {
    if (std::isnan(v)) return fallback;
    return juce::jlimit(0.0f, 1.0f, v);
}

}  // namespace

bool Impl::laneAvailable(int lane) const { return lane < 6 || selectedPart() == vk::kPad; }

int Impl::currentLane() const {
    // A pad-only lane stored while MELODY or BASS is shown reads as NOTE; it waits for the pad.
    const int stored = processor.lane;
    return laneAvailable(stored) ? stored : lanes::kNoteLane;
}

int Impl::noteRange() const { return selectedPart() == vk::kPad ? 7 : 14; }

float Impl::laneValue(const vk::Step& step, int lane) const {
    const lanes::Row& row = lanes::rowFor(lane);
    switch (row.map) {
        case lanes::Map::kNote: {
            const int range = noteRange();
            const int note = vk::clampInt(step.note, lanes::kLowestNote, range);
            return static_cast<float>(note - lanes::kLowestNote) / static_cast<float>(range - lanes::kLowestNote);
        }
        case lanes::Map::kUnit:
            return knobPosition(step.*row.real, row.defaultValue);
        case lanes::Map::kLog: {
            const float length = step.*row.real;
            if (std::isnan(length)) return row.defaultValue;
            const float octaves = std::log2(std::fmax(length, lanes::kShortestLength) / lanes::kShortestLength);
            return knobPosition(octaves / lanes::kLengthOctaves, row.defaultValue);
        }
        case lanes::Map::kCentred:
            return knobPosition(step.*row.real + 0.5f, row.defaultValue);
        case lanes::Map::kCount:
            return knobPosition(static_cast<float>(static_cast<int>(step.*row.whole) - row.base) /
                                    static_cast<float>(row.span),
                                row.defaultValue);
    }
    return 0.0f;
}

void Impl::setLaneValue(vk::Step& step, int lane, float v) const {
    if (std::isnan(v)) return;  // nothing sensible to write; the step keeps its value
    const float u = juce::jlimit(0.0f, 1.0f, v);
    const lanes::Row& row = lanes::rowFor(lane);
    switch (row.map) {
        case lanes::Map::kNote: {
            const float span = static_cast<float>(noteRange() - lanes::kLowestNote);
            step.note = static_cast<int8_t>(std::lroundf(span * u) + lanes::kLowestNote);
            step.on = 1;  // a note the user sets is a note the user wants to hear
            return;
        }
        case lanes::Map::kUnit:
            step.*row.real = u;
            return;
        case lanes::Map::kLog:
            step.*row.real = std::exp2(lanes::kLengthOctaves * u) * lanes::kShortestLength;
            return;
        case lanes::Map::kCentred:
            step.*row.real = juce::jlimit(-0.5f, 0.5f, u - 0.5f);
            return;
        case lanes::Map::kCount:
            step.*row.whole = static_cast<uint8_t>(std::lroundf(static_cast<float>(row.span) * u) + row.base);
            return;
    }
}

int Impl::laneDetents(int lane) const {
    if (lane < 0 || lane >= lanes::kLaneCount) return 0;
    if (lanes::table[lane].map == lanes::Map::kNote) return noteRange() - lanes::kLowestNote + 1;
    return lanes::table[lane].detents;
}

float Impl::laneDefault(int lane) const {
    if (lane < 0 || lane >= lanes::kLaneCount) return 0.0f;
    if (lanes::table[lane].map == lanes::Map::kNote)
        return static_cast<float>(-lanes::kLowestNote) / static_cast<float>(noteRange() - lanes::kLowestNote);
    return lanes::table[lane].defaultValue;
}

juce::String Impl::noteText(const vk::Step& step) const {
    const juce::ScopedLock state(processor.stateLock);
    const vk::Song& song = *processor.liveSong;
    const int p = selectedPart();
    if (p != vk::kPad) {
        // The written note: shift, octave and transpose belong to playing, not to the step.
        return vk::noteName(vk::degreeToPitch(song, p, step.note, 0, 0, 0));
    }
    // A pad step names its chord: root on the parent scale, minor when the parent's third
    // above that root is a minor one, then the chord row.
    const vk::Scale& parent = vk::scaleTable[vk::scaleAt(song.scale).parent];
    const int root = vk::degreeSemitone(parent, step.note);
    const int third = vk::degreeSemitone(parent, step.note + 2);
    const int pitchClass = vk::floorMod(root + vk::floorMod(song.key, 12), 12);
    return juce::String(vk::layout::keyNames[pitchClass]) + (third - root == 3 ? "m " : " ") +
           vk::chordTable[step.voicing % vk::kChordCount].name;
}

std::function<juce::String()> Impl::stepReadout(int k, int lane) const {
    return [this, k, lane]() -> juce::String {
        const juce::ScopedLock state(processor.stateLock);
        const vk::Song& song = *processor.liveSong;
        const vk::Part& part = song.parts[selectedPart()];
        const int perBar = vk::gridSteps(part.grid);
        const int total = juce::jmin(perBar * vk::clampInt(song.bars, 0, vk::kMaxBars), vk::kMaxSteps);
        if (k < 0 || k >= total) return {};  // the song became shorter under the pointer
        const vk::Step& step = part.steps[k];
        const juce::String prefix = "BAR " + juce::String(k / perBar + 1) + "  STEP " + juce::String(k % perBar + 1) + "   ";
        switch (lane) {
            case 0: return prefix + (step.on != 0 ? noteText(step) : juce::String("OFF"));
            case 1: return prefix + "VELOCITY " + vk::formatPercent(step.velocity);
            case 2: return prefix + "CHANCE " + vk::formatPercent(step.chance);
            case 3: return prefix + "LENGTH " + juce::String(step.length, 2) + " STEPS";
            case 4: return prefix + "TIMING " + vk::formatSigned(vk::roundedPercent(step.timing)) + " % OF A STEP";
            case 5: return prefix + juce::String(step.ratchet) + (step.ratchet > 1 ? " HITS" : " HIT");
            case 6: return prefix + noteText(step);
            case 7: return prefix + "INVERSION " + juce::String(step.invert);
            default: break;
        }
        return prefix + (step.spread == 0 ? "CLOSED" : step.spread == 1 ? "OPEN" : "WIDE");
    };
}
