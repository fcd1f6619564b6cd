// A processor with its editor, and synthesised mouse events in any component's own
// coordinates. The editor is never put on the desktop: events are delivered by calling
// the component's handlers, and pictures come from component snapshots.
#pragma once

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "editor/editor.h"
#include "editor/impl.h"
#include "plugin/processor.h"

namespace vk::test {

// One synthesised mouse event; positions are in the component's own coordinates.
inline juce::MouseEvent mouseEvent(juce::Component& c, juce::Point<float> pos, juce::Point<float> downPos,
                                   juce::ModifierKeys mods = {}, int clicks = 1, bool dragged = false) {
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, downPos,
                            now, clicks, dragged);
}

// A press at `at`, drags through `path` and a release at the last point, all in c's
// coordinates, as the framework would deliver them.
inline void pressDragRelease(juce::Component& c, juce::Point<float> at, std::initializer_list<juce::Point<float>> path,
                             juce::ModifierKeys mods = {}) {
    const auto down = mods.withFlags(juce::ModifierKeys::leftButtonModifier);
    c.mouseDown(mouseEvent(c, at, at, down));
    juce::Point<float> last = at;
    for (auto p : path) {
        c.mouseDrag(mouseEvent(c, p, at, down, 1, true));
        last = p;
    }
    c.mouseUp(mouseEvent(c, last, at, mods, 1, path.size() > 0));
}

inline juce::MouseWheelDetails wheel(float deltaY, float deltaX = 0.0f) {
    juce::MouseWheelDetails w{};
    w.deltaX = deltaX;
    w.deltaY = deltaY;
    w.isReversed = false;
    w.isSmooth = false;
    w.isInertial = false;
    return w;
}

class EditorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        proc = std::make_unique<VelkoraProcessor>();
        editor.reset(static_cast<VelkoraEditor*>(proc->createEditor()));
    }
    void TearDown() override {
        editor.reset();
        proc.reset();
    }

    VelkoraEditor::Impl& impl() { return editor->state(); }
    const vk::Song& song() const { return *proc->liveSong; }
    void tick() { editor->timerCallback(); }

    // A control of the editor by its id, or null.
    template <typename Control>
    Control* find(const juce::String& id) {
        for (auto* child : editor->getChildren())
            if (auto* c = dynamic_cast<Control*>(child); c != nullptr && c->id == id) return c;
        return nullptr;
    }

    // The whole panel as the host would show it, at the given scale.
    juce::Image snapshot(float scale = 1.0f) {
        return editor->createComponentSnapshot(editor->getLocalBounds(), true, scale);
    }
    // Saves an image next to the test program for a person to look at.
    static void save(const juce::Image& image, const juce::String& name) {
        juce::File file = juce::File(VK_TEST_OUTPUT_DIR).getChildFile(name);
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(image, out);
    }

    std::unique_ptr<VelkoraProcessor> proc;
    std::unique_ptr<VelkoraEditor> editor;
};

}  // namespace vk::test
