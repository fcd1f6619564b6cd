// Drag-out of an exported clip: the export, the existence check and the URI the framework
// hands the drop target.
#include "editor/drag_out.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "plugin/processor.h"

namespace vk {

juce::String fileUri(const juce::String& absolutePath) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    juce::MemoryOutputStream out;
    out << "file://";
    const char* utf8 = absolutePath.toRawUTF8();
    for (size_t i = 0; utf8[i] != 0; ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                           c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out.writeByte(static_cast<char>(c));
        } else {
            out.writeByte('%');
            out.writeByte(kHex[c >> 4]);
            out.writeByte(kHex[c & 0x0F]);
        }
    }
    return out.toString();
}

juce::String externalDragName(const juce::String& path) {
#if JUCE_LINUX || JUCE_BSD
    return fileUri(path);
#else
    return path;
#endif
}

bool frameworkFileDrag(const juce::StringArray& names, std::function<void()> ended) {
    return juce::DragAndDropContainer::performExternalDragDropOfFiles(names, false, nullptr, std::move(ended));
}

std::function<void()> CarriedFile::begin(const juce::File& file) {
    carried->file = file;
    const uint64_t drag = ++carried->drag;
    // The framework hands a drop to the panel through the message loop, and on X11 the
    // report that the drop finished can come in before that: the end waits its turn behind
    // what is queued, the drag's own drop included.
    return [weak = std::weak_ptr<Carried>(carried), drag] {
        juce::MessageManager::callAsync([weak, drag] {
            if (auto c = weak.lock(); c != nullptr && c->drag == drag) c->file = juce::File();
        });
    };
}

void CarriedFile::end() {
    carried->file = juce::File();
    ++carried->drag;
}

bool CarriedFile::isAmong(const juce::StringArray& names) const {
    if (carried->file == juce::File()) return false;
    for (const auto& name : names)
        if (droppedFile(name) == carried->file) return true;
    return false;
}

juce::File droppedFile(const juce::String& name) { return juce::File::getCurrentWorkingDirectory().getChildFile(name); }

std::function<void()> makeDragOut(VelkoraProcessor& processor, int part, ExternalDragStart start,
                                  CarriedFile& carried) {
    return [&processor, part, start = std::move(start), &carried] {
        const juce::String path = processor.exportMidiClip(part);
        // The check runs on the plain path; only the framework gets the URI.
        if (!juce::File::isAbsolutePath(path) || !juce::File(path).existsAsFile() || !start) return;
        // The framework carries the drag on by itself and reports its end; a drag that did
        // not start carries nothing.
        auto ended = carried.begin(juce::File(path));
        if (!start(juce::StringArray(externalDragName(path)), std::move(ended))) carried.end();
    };
}

}  // namespace vk
