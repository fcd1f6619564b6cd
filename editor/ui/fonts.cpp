// The panel's two font weights: the system's Futura when it is installed, otherwise the
// embedded Jost faces, scaled to take about the room Futura takes at the same height.
#include "editor/ui/fonts.h"

#include <VelkoraResources.h>

namespace vk::ui {

namespace {

constexpr float kBoldScale = 1.198f;
constexpr float kMediumScale = 1.21f;

// Decided once per loaded module: any non-empty VELKORA_FONT_FALLBACK forces the embedded
// faces (tests and screenshots must not depend on the machine's fonts); otherwise the
// installed families are searched once, not per font.
bool useSystemFutura() {
    static const bool useSystem = [] {
        if (juce::SystemStats::getEnvironmentVariable("VELKORA_FONT_FALLBACK", {}).isNotEmpty())
            return false;
        return juce::Font::findAllTypefaceNames().contains("Futura", false);
    }();
    return useSystem;
}

juce::Typeface::Ptr embeddedTypeface(const char* resourceName) {
    int size = 0;
    const char* data = VelkoraResources::getNamedResource(resourceName, size);
    if (data == nullptr || size <= 0) return {};
    return juce::Typeface::createSystemTypefaceFor(data, size_t(size));
}

const juce::Typeface::Ptr& mediumTypeface() {
    static const juce::Typeface::Ptr face = embeddedTypeface("Jost500Medium_ttf");
    return face;
}

const juce::Typeface::Ptr& boldTypeface() {
    static const juce::Typeface::Ptr face = embeddedTypeface("Jost700Bold_ttf");
    return face;
}

}  // namespace

juce::Font makeFont(bool bold, float height) {
    if (useSystemFutura())
        return juce::Font("Futura", bold ? "Bold" : "Medium", juce::jlimit(0.1f, 10000.0f, height));
    const float scaled = height * (bold ? kBoldScale : kMediumScale);
    const auto& face = bold ? boldTypeface() : mediumTypeface();
    // A module built without its fonts still draws text, in the default sans serif.
    if (face == nullptr) return juce::Font(scaled, bold ? juce::Font::bold : juce::Font::plain);
    return juce::Font(face).withHeight(scaled);
}

}  // namespace vk::ui
