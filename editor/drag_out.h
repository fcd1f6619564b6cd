// Dragging an exported MIDI file out of the panel onto a host track.
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class VelkoraProcessor;

namespace vk {

// "file://" and the absolute path with every byte outside the unreserved set and "/"
// percent-escaped: "/tmp/a b%.mid" gives "file:///tmp/a%20b%25.mid".
juce::String fileUri(const juce::String& absolutePath);

// The name the framework's external drag is given for a file. On Linux the framework puts
// "file://" before a plain path without escaping it, so a name with spaces would arrive
// broken; it passes a string that already has a scheme through unchanged.
juce::String externalDragName(const juce::String& path);

// Starts an external drag; returns whether one started.
using ExternalDragStart = std::function<bool(const juce::StringArray& names)>;

// The framework's external drag of files, moving not allowed, no completion callback.
bool frameworkFileDrag(const juce::StringArray& names);

// Exports part (0..2, or -1 for all) and drags the file when the export wrote one; an
// export that fails starts nothing and shows nothing.
std::function<void()> makeDragOut(VelkoraProcessor& processor, int part, ExternalDragStart start);

}  // namespace vk
