// Value texts the whole editor uses.
#include "editor/format.h"

#include <cmath>

#include "editor/layout.h"

namespace vk {

juce::String formatSigned(int32_t n) { return n >= 1 ? "+" + juce::String(n) : juce::String(n); }

int roundedPercent(float x) {
    // Finite and bounded before lroundf, whose result is undefined beyond long's range.
    const float v = std::isfinite(x) ? juce::jlimit(-1.0e6f, 1.0e6f, x * 100.0f) : 0.0f;
    return static_cast<int>(std::lroundf(v));
}

juce::String formatPercent(float x) { return juce::String(roundedPercent(x)) + " %"; }

juce::String noteName(int32_t m) {
    const int pc = ((m % 12) + 12) % 12;
    return juce::String(layout::keyNames[pc]) + juce::String(m / 12 - 2);
}

}  // namespace vk
