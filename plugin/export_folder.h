// Writing a file whole into a private folder that lies under a shared temporary folder.
#pragma once

#include <juce_core/juce_core.h>

namespace vk {

// Writes `bytes` as `fileName` in the folder `folderName` under `parent`, and returns
// the file's full path, or an empty string when nothing was written.
//
// The parent (the temporary folder) is writable by every user of the machine, so the
// folder is created owner-only when missing, and neither a folder nor a file that is
// a symbolic link or belongs to another user is written through. The bytes go to a
// fresh file beside the target that then replaces it in one step: a reader never sees
// half a file, and an old file is never appended to.
juce::String writeFileWhole(const juce::File& parent, const juce::String& folderName,
                            const juce::String& fileName, const juce::MemoryBlock& bytes);

}  // namespace vk
