// Dragging an exported MIDI file out of the panel onto a host track.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>

class VelkoraProcessor;

namespace vk {

// "file://" and the absolute path with every byte outside the unreserved set and "/"
// percent-escaped: "/tmp/a b%.mid" gives "file:///tmp/a%20b%25.mid".
juce::String fileUri(const juce::String& absolutePath);

// The name the framework's external drag is given for a file. On Linux the framework puts
// "file://" before a plain path without escaping it, so a name with spaces would arrive
// broken; it passes a string that already has a scheme through unchanged.
juce::String externalDragName(const juce::String& path);

// Starts an external drag of `names` and calls `ended` on the message thread once it is
// over; returns whether one started.
using ExternalDragStart = std::function<bool(const juce::StringArray& names, std::function<void()> ended)>;

// The framework's external drag of files, moving not allowed. Its completion callback runs
// on the message thread: on X11 when the target reports the drop finished, when the drag
// is let go where nothing takes it, or when another drag takes the selection over; on
// Windows once the system's drag loop has returned.
bool frameworkFileDrag(const juce::StringArray& names, std::function<void()> ended);

// The file this editor's own drag-out carries, from the export until that drag ends. Let go
// over the panel, the drag arrives as a drop of that file: it is no new clip.
class CarriedFile {
public:
    // Carries `file` from now on. The callback returned ends this drag, not a later one,
    // once the message loop has delivered what is queued; it may run after this object is
    // gone.
    std::function<void()> begin(const juce::File& file);
    // Whatever drag was under way is over.
    void end();
    // Whether the names, resolved as a drop resolves them, include the carried file.
    bool isAmong(const juce::StringArray& names) const;

private:
    struct Carried {
        juce::File file;
        uint64_t drag = 0;
    };
    std::shared_ptr<Carried> carried = std::make_shared<Carried>();
};

// The file a dropped name stands for: a relative name, which no framework sends, resolves
// against the working folder instead of tripping the file class.
juce::File droppedFile(const juce::String& name);

// Exports part (0..2, or -1 for all) and drags the file when the export wrote one, carried
// by `carried` until the drag ends; an export that fails starts nothing and shows nothing.
std::function<void()> makeDragOut(VelkoraProcessor& processor, int part, ExternalDragStart start,
                                  CarriedFile& carried);

}  // namespace vk
