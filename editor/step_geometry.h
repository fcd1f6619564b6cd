// Where the parts of a step column sit, in editor coordinates. Painting and hit-testing
// both read these numbers, so what the user sees is what the pointer hits.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

#include "editor/layout.h"
#include "engine/theory/scales.h"

namespace vk::steps {

constexpr int kColumns = 16;
constexpr float kFirstCentreX = 452.0f;  // centre of column 0
constexpr float kColumnPitch = 58.0f;    // each column spans this much, centred on its centre
constexpr float kLedCentreY = 566.0f;
constexpr float kKnobRowBottom = 684.0f;  // a press at or above this y is in the knob row

// A box of a column, x relative to the column's centre.
struct ColumnBox {
    float dx, y, w, h;
};
constexpr ColumnBox kKnobBox{-24.0f, 596.0f, 48.0f, 48.0f};
constexpr ColumnBox kNumberBox{-20.0f, 649.0f, 40.0f, 14.0f};
constexpr ColumnBox kKeyBox{-26.0f, 680.0f, 52.0f, 52.0f};
constexpr ColumnBox kLockMark{-5.0f, 728.0f, 10.0f, 2.0f};

// The bank's own origin on the panel: the step bank area.
constexpr float kOriginX = static_cast<float>(layout::kStepBankArea.x);
constexpr float kOriginY = static_cast<float>(layout::kStepBankArea.y);

constexpr float columnCentre(int column) { return kFirstCentreX + kColumnPitch * static_cast<float>(column); }

inline juce::Rectangle<float> boxOf(const ColumnBox& box, int column) {
    return {columnCentre(column) + box.dx, box.y, box.w, box.h};
}

// The column under an editor x; the outer columns reach to either side of the bank.
inline int columnAt(float editorX) {
    const float left = kFirstCentreX - kColumnPitch * 0.5f;
    const float c = std::floor((editorX - left) / kColumnPitch);
    if (!(c > 0.0f)) return 0;  // also a NaN position
    return clampInt(static_cast<int>(std::fmin(c, static_cast<float>(kColumns - 1))), 0, kColumns - 1);
}

inline bool inKnobRow(float editorY) { return editorY <= kKnobRowBottom; }

}  // namespace vk::steps
