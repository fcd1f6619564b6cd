// A fresh folder under the temporary folder for one test, removed with its contents
// afterwards. Tests run in parallel processes: each folder has a name of its own.
#pragma once

#include <juce_core/juce_core.h>

namespace vk::test {

struct TempFolder {
    explicit TempFolder(const juce::String& prefix)
        : dir(juce::File::getSpecialLocation(juce::File::tempDirectory)
                  .getChildFile(prefix + "-" + juce::Uuid().toString())) {
        dir.createDirectory();
    }
    ~TempFolder() { dir.deleteRecursively(); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    juce::File dir;
};

}  // namespace vk::test
