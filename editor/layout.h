// Where everything sits on the 1400 x 900 panel, the panel's colours and the editor's
// text tables. Rows are data; buildControls and the label layer loop over them.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace vk::layout {

enum KnobKind : int32_t { kLargeKnob = 0, kMediumKnob = 1, kSmallKnob = 2, kRocker = 3 };

struct KnobRow {
    const char* id;
    int32_t kind;
    int32_t cx, cy;
    const char* caption;
    const char* valueLabels;  // detent labels joined by '|'; empty for a continuous knob
    int32_t sweepDegrees;     // 0 for rockers
};

struct KeyRow {
    const char* id;
    int32_t x, y, w, h;  // the key's face; the key's bounds are 8 larger on every side
};

struct SectionRow {
    const char* id;
    const char* title;
    int32_t x, y, w, h;
};

constexpr int kKnobRowCount = 24;
constexpr int kKeyRowCount = 28;
constexpr int kSectionCount = 6;

inline constexpr KnobRow knobTable[kKnobRowCount] = {
    {"key", kMediumKnob, 106, 132, "KEY", "C|C#|D|D#|E|F|F#|G|G#|A|A#|B", 300},
    {"scale", kMediumKnob, 262, 132, "SCALE", "MAJ|MIN|DOR|PHR|LYD|MIX|HARM|MEL|MAJ 5|MIN 5", 300},
    {"length", kSmallKnob, 106, 258, "BARS", "8|16|24|32|64", 200},
    {"grid", kSmallKnob, 420, 252, "GRID", "1/8|1/8T|1/16|1/16T|1/32", 200},
    {"follow", kMediumKnob, 1082, 128, "FOLLOW", "FREE|MELODY|BASS|PAD|CLIP", 200},
    {"out", kSmallKnob, 1236, 112, "OUT", "ALL|MEL|BASS|PAD", 150},
    {"link", kRocker, 1326, 110, "LINK", "ON|OFF", 0},
    {"oct", kSmallKnob, 92, 570, "OCTAVE", "-2|-1|0|+1|+2", 200},
    {"gate", kMediumKnob, 188, 570, "GATE", "", 300},
    {"vel", kMediumKnob, 284, 570, "VELOCITY", "", 300},
    {"chance", kMediumKnob, 92, 684, "CHANCE", "", 300},
    {"accent", kMediumKnob, 188, 684, "ACCENT", "", 300},
    {"mute", kRocker, 284, 680, "PART", "ON|MUTE", 0},
    {"swing", kMediumKnob, 92, 818, "SWING", "", 300},
    {"transpose", kMediumKnob, 188, 818, "TRANSPOSE", "-24|-12|0|+12|+24", 300},
    {"shift", kMediumKnob, 284, 818, "SCALE SHIFT", "-7|0|+7", 300},
    {"trait0", kLargeKnob, 560, 116, "DENSITY", "", 300},
    {"trait1", kLargeKnob, 664, 116, "MOTION", "", 300},
    {"trait2", kLargeKnob, 768, 116, "DEVELOP", "", 300},
    {"trait3", kLargeKnob, 872, 116, "POLYMETER", "", 300},
    {"trait4", kLargeKnob, 560, 244, "SYNCOPATE", "", 300},
    {"trait5", kLargeKnob, 664, 244, "COLOUR", "", 300},
    {"trait6", kLargeKnob, 768, 244, "HUMANIZE", "", 300},
    {"trait7", kLargeKnob, 872, 244, "GLIDE", "", 300},
};

inline constexpr KeyRow keyTable[kKeyRowCount] = {
    {"diceAll", 204, 240, 116, 38},
    {"dice", 922, 92, 56, 40},
    {"vary", 922, 150, 56, 40},
    {"pagePrev", 1226, 508, 34, 30},
    {"pageNext", 1320, 508, 34, 30},
    {"lockBar", 826, 782, 96, 28},
    {"clearBar", 932, 782, 96, 28},
    {"unlockAll", 1038, 782, 96, 28},
    {"partMel", 370, 66, 96, 32},
    {"dragMel", 1190, 206, 164, 21},
    {"partBass", 370, 108, 96, 32},
    {"dragBass", 1190, 233, 164, 21},
    {"partPad", 370, 150, 96, 32},
    {"dragPad", 1190, 260, 164, 21},
    {"dragAll", 1190, 287, 164, 21},
    {"lane0", 440, 510, 78, 26},
    {"lane1", 524, 510, 78, 26},
    {"lane2", 608, 510, 78, 26},
    {"lane3", 692, 510, 78, 26},
    {"lane4", 776, 510, 78, 26},
    {"lane5", 860, 510, 78, 26},
    {"lane6", 944, 510, 78, 26},
    {"lane7", 1028, 510, 78, 26},
    {"lane8", 1112, 510, 78, 26},
    {"flag0", 440, 783, 78, 26},
    {"flag1", 524, 783, 78, 26},
    {"flag2", 608, 783, 78, 26},
    {"flag3", 692, 783, 78, 26},
};

inline constexpr SectionRow sectionTable[kSectionCount] = {
    {"sequence", "SEQUENCE", 30, 16, 316, 300},
    {"character", "CHARACTER", 350, 16, 640, 300},
    {"reference", "REFERENCE", 994, 16, 176, 300},
    {"output", "OUTPUT", 1174, 16, 196, 300},
    {"play", "PLAY", 30, 474, 316, 410},
    {"steps", "STEPS", 350, 474, 1020, 410},
};

// The panel's colours, ARGB.
struct Palette {
    juce::uint32 creamInk;
    juce::uint32 litKeyText;
    juce::uint32 melodyColour;
    juce::uint32 bassColour;
    juce::uint32 padColour;
};
inline constexpr Palette palette{0xFFF3F0E8, 0xFF151515, 0xFFF2B632, 0xFF58A8E6, 0xFF5FCC8E};

inline constexpr const char* keyNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
inline constexpr const char* partNames[3] = {"MELODY", "BASS", "PAD"};
inline constexpr const char* gridNames[5] = {"1/8", "1/8 TRIPLET", "1/16", "1/16 TRIPLET", "1/32"};
inline constexpr const char* followNames[5] = {"FREE", "MELODY", "BASS", "PAD", "CLIP"};
inline constexpr const char* outNames[4] = {"ALL PARTS", "MELODY", "BASS", "PAD"};
inline constexpr const char* paramPrefixes[3] = {"m_", "b_", "p_"};
inline constexpr int32_t barChoices[5] = {8, 16, 24, 32, 64};
inline constexpr const char* laneNames[9] = {"NOTE", "VELOCITY", "CHANCE", "LENGTH", "TIMING",
                                             "RATCHET", "VOICING", "INVERT", "SPREAD"};
inline constexpr const char* flagNames[4] = {"ON", "ACCENT", "SLIDE", "LOCK"};

// Fixed areas of the panel, x, y, w, h (juce::Rectangle is not a literal type).
struct Area {
    int32_t x, y, w, h;
    juce::Rectangle<int> rect() const { return {x, y, w, h}; }
    bool contains(float px, float py) const {
        return px >= static_cast<float>(x) && px < static_cast<float>(x + w) && py >= static_cast<float>(y) &&
               py < static_cast<float>(y + h);
    }
};
inline constexpr Area kDisplayArea{40, 328, 1320, 134};
inline constexpr Area kStepBankArea{422, 554, 930, 182};
inline constexpr Area kClipZone{1008, 222, 148, 58};

// The drawn diameter of a knob kind: 62, 54 or 44 pixels.
int knobSize(int32_t kind);
// A knob's bounds: a square of its size + 4 centred on its row's centre; a rocker's 42 x 62.
juce::Rectangle<int> controlBounds(const KnobRow& row);
// A key's bounds: its face grown by 8 on every side.
juce::Rectangle<int> keyBounds(const KeyRow& row);
// The image kind ("part", "drag", "lane", "dice", ...) and label a key's id gives it.
juce::String keyKind(const juce::String& id);
juce::String keyLabel(const juce::String& id);
// The part a "part" key selects (0..2) or a "drag" key drags out (0..2, -1 for all three).
int keyPart(const juce::String& id);
// The number that ends an id ("trait3" gives 3, "lane8" gives 8).
int idNumber(const juce::String& id);
const KnobRow* findKnobRow(const juce::String& id);

// Where the label layer puts detent label i of n around a knob, and how it justifies it.
struct LabelPlace {
    juce::Rectangle<float> area;
    juce::Justification justification;
};
LabelPlace detentLabelPlace(const KnobRow& row, int i, int n);
// Distance from a knob's edge to its caption.
int captionGap(const KnobRow& row, int labelCount);

}  // namespace vk::layout
