// Bounds, key kinds and label placement read from the layout tables.
#include "editor/layout.h"

#include <cmath>

namespace vk::layout {

namespace {

// Same factor as the label layer's, so detentLabelPlace finds the same angles as the dots drawn
// there.
constexpr float kDegreesToRadians = 0.017453292f;

}  // namespace

// Every kind other than large and medium gets 44, including kRocker. controlBounds, though, never
// asks for a rocker's size.
int knobSize(int32_t kind) {
    switch (kind) {
        case kLargeKnob: return 62;
        case kMediumKnob: return 54;
        default: return 44;
    }
}

juce::Rectangle<int> controlBounds(const KnobRow& row) {
    // A rocker ignores knobSize and gets a fixed 42 x 62 box centred on (cx, cy).
    if (row.kind == kRocker) return {row.cx - 21, row.cy - 31, 42, 62};
    const int side = knobSize(row.kind) + 4;
    return {row.cx - side / 2, row.cy - side / 2, side, side};
}

juce::Rectangle<int> keyBounds(const KeyRow& row) { return {row.x - 8, row.y - 8, row.w + 16, row.h + 16}; }

// The prefix tests run before the exact matches. Any id left over, such as lockBar, clearBar or
// unlockAll, is a "bar" key.
juce::String keyKind(const juce::String& id) {
    if (id.startsWith("part")) return "part";
    if (id.startsWith("drag")) return "drag";
    if (id.startsWith("lane") || id.startsWith("flag")) return "lane";
    if (id == "diceAll") return "diceAll";
    if (id == "dice" || id == "vary") return "dice";
    if (id.startsWith("page")) return "page";
    return "bar";
}

int keyPart(const juce::String& id) {
    // Any "part" id other than partMel or partBass reads as 2. An unmatched drag id such as
    // dragAll gives -1, which keyLabel shows as ALL THREE.
    if (id.startsWith("part")) return id == "partMel" ? 0 : id == "partBass" ? 1 : 2;
    return id == "dragMel" ? 0 : id == "dragBass" ? 1 : id == "dragPad" ? 2 : -1;
}

juce::String keyLabel(const juce::String& id) {
    if (id.startsWith("part")) return partNames[keyPart(id)];
    if (id.startsWith("drag")) {
        const int part = keyPart(id);
        return "DRAG " + juce::String(part < 0 ? "ALL THREE" : partNames[part]);
    }
    // The clamp keeps the index inside laneNames. An id with no trailing digits reads as 0, which
    // is NOTE.
    if (id.startsWith("lane")) return laneNames[juce::jlimit(0, 8, idNumber(id))];
    if (id.startsWith("flag")) return flagNames[juce::jlimit(0, 3, idNumber(id))];
    if (id == "diceAll") return "DICE ALL";
    if (id == "dice") return "DICE";
    if (id == "vary") return "VARY";
    if (id.startsWith("page")) return {};
    if (id == "lockBar") return "LOCK THESE";
    if (id == "clearBar") return "CLEAR THESE";
    return "UNLOCK ALL";
}

// Walks back over trailing digits, at most six of them. "lane8" gives 8, "lane12" gives 12, and
// "dice" gives 0.
int idNumber(const juce::String& id) {
    int end = id.length();
    int start = end;
    while (start > 0 && juce::CharacterFunctions::isDigit(id[start - 1]) && end - start < 6) --start;
    return start < end ? id.substring(start, end).getIntValue() : 0;
}

const KnobRow* findKnobRow(const juce::String& id) {
    for (const auto& row : knobTable)
        if (id == row.id) return &row;
    return nullptr;
}

LabelPlace detentLabelPlace(const KnobRow& row, int i, int n) {
    const float r = static_cast<float>(knobSize(row.kind)) * 0.5f;
    const float sweep = static_cast<float>(row.sweepDegrees);
    const float a = (n > 1 ? static_cast<float>(i) * sweep / static_cast<float>(n - 1) : 0.0f) - sweep * 0.5f;
    const float s = std::sin(a * kDegreesToRadians);
    const float c = std::cos(a * kDegreesToRadians);
    // Starts 10 beyond the knob's edge, then moves up 6 so the 12-high box is centred on that
    // point.
    float x0 = static_cast<float>(row.cx) + (r + 10.0f) * s;
    float y0 = static_cast<float>(row.cy) - (r + 10.0f) * c - 6.0f;
    juce::Justification just = juce::Justification::centred;
    // Labels near the top or bottom (|sin| below 0.25) are centred: the box shifts left by half
    // its 44 width and moves 6 further out along y. Side labels start at the point and are
    // justified away from the knob. On the left, the box's right edge ends at x0 - 1. At angle 0
    // the box is (cx - 22, cy - r - 22).
    if (std::abs(s) < 0.25f) {
        x0 -= 22.0f;
        y0 -= 6.0f * c;
    } else {
        y0 -= 3.0f * c;
        if (s > 0.0f) {
            x0 += 1.0f;
            just = juce::Justification::centredLeft;
        } else {
            x0 -= 45.0f;
            just = juce::Justification::centredRight;
        }
    }
    return {{x0, y0, 44.0f, 12.0f}, just};
}

int captionGap(const KnobRow& row, int labelCount) {
    // An unlabelled scale needs the most room, because its numbers stand at r + 16.5. Wide sweeps
    // (over 220 degrees) put labels below the knob and need 20; narrower ones need 12.
    if (labelCount == 0) return 22;
    return row.sweepDegrees > 220 ? 20 : 12;
}

}  // namespace vk::layout
