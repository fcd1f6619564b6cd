// The help column's explanations, one per help key.
#pragma once

#include <juce_core/juce_core.h>

namespace vk {

struct HelpRow {
    const char* key;
    const char* text;
};

constexpr int kHelpRowCount = 39;
extern const HelpRow helpTable[kHelpRowCount];

// The explanation for a help key: ids that begin with "part", "drag", "lane", "flag" or
// "page" share their prefix's row; a key with no row gets the default text.
const char* helpTextFor(const juce::String& key);

}  // namespace vk
