// Tracks of a host, each an instance of the built module with its editor on the desktop,
// and what a user does with them: open an editor, find the module's window, click DICE ALL.
// On Linux the framework's hosting gives each editor a frame whose run loop is the host's
// one loop, as a DAW does, and the module's X events and timers are served through it.
// Include after the framework's and the test framework's headers (Xlib defines macros).
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>
#include <memory>

#include "editor/layout.h"
#include "tests/host/message_loop.h"
#include "tests/host/native_window.h"

namespace vk::test {

constexpr double kHostRate = 48000.0;
constexpr int kHostBlock = 512;
// Long enough for any loaded machine; an editor that never answers fails after it.
constexpr int kAnswerMs = 5000;

struct Track {
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// The built module's one plug-in type.
inline bool findModuleType(juce::VST3PluginFormat& format, juce::OwnedArray<juce::PluginDescription>& types) {
    format.findAllTypesForFile(types, juce::File(VK_PLUGIN_BUNDLE).getFullPathName());
    return types.size() == 1;
}

inline juce::Point<int> diceAllCentre() {
    for (const auto& key : vk::layout::keyTable)
        if (std::strcmp(key.id, "diceAll") == 0) return {key.x + key.w / 2, key.y + key.h / 2};
    return {};
}

// Opens a track's editor on the desktop, where the host's frame attaches the module's view.
inline bool openOnDesktop(Track& track, int x, int y) {
    track.editor.reset(track.plugin->createEditorIfNeeded());
    if (track.editor == nullptr) return false;
    track.editor->setTopLeftPosition(x, y);
    track.editor->addToDesktop(0);
    track.editor->setVisible(true);
    return true;
}

// The host's own window around a track's editor.
inline NativeWindow hostWindow(const Track& track) {
    return reinterpret_cast<NativeWindow>(track.editor->getPeer()->getNativeHandle());
}

// The module's own window inside the host's, where the panel is drawn and clicked.
inline NativeWindow panelWindow(const NativeDisplay& display, const Track& track) {
    return display.innermostChild(hostWindow(track));
}

inline juce::MemoryBlock savedState(juce::AudioPluginInstance& plugin) {
    juce::MemoryBlock state;
    plugin.getStateInformation(state);
    return state;
}

// A click on DICE ALL writes a new song, which the saved state holds.
inline bool dicesOnClick(const NativeDisplay& display, Track& track) {
    const auto before = savedState(*track.plugin);
    display.click(panelWindow(display, track), diceAllCentre());
    return pumpUntil([&] { return savedState(*track.plugin) != before; }, kAnswerMs);
}

}  // namespace vk::test
