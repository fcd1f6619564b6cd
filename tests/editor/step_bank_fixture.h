// The editor with a song of silent default steps, and the points of a step column in the
// bank's own coordinates.
#pragma once

#include <cstring>
#include <functional>

#include "editor/step_geometry.h"
#include "editor_fixture.h"

namespace vk::test {

// Each test starts from a song whose steps in every part are default Step values; the helpers call
// the bank's own mouse handlers directly, with points given in the bank's coordinates.
class StepBankFixture : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        // Every step of every part is reset through the processor's edit path, so each test's
        // edits and version counts start from that same song.
        proc->editSong([](Song& s) {
            for (auto& part : s.parts)
                for (auto& step : part.steps) step = Step{};
        });
        // Cleared after the reset so a test sees only the dirty state its own actions cause.
        impl().dirty = false;
    }

    VelkoraEditor::Impl::StepBank& bank() { return impl().stepBank; }
    void edit(const std::function<void(Song&)>& fn) { proc->editSong(fn); }
    const Step& step(int part, int index) const { return song().parts[part].steps[index]; }
    int32_t version() const { return proc->songVersion.load(); }

    // Shows part p at grid g over `bars` bars, on the given page.
    void show(int p, int32_t grid, int32_t bars, int page = 0) {
        // Bars and grid go through an edit and bump the song version; selPart and knobPage are
        // plain processor fields, written without one.
        edit([p, grid, bars](Song& s) {
            s.bars = bars;
            s.parts[p].grid = grid;
        });
        proc->selPart = p;
        proc->knobPage[p] = page;
    }

    // Positions are named in editor coordinates and shifted by the bank's origin, the space its
    // mouse handlers and snapshots use.
    static juce::Point<float> local(float editorX, float editorY) {
        return {editorX - steps::kOriginX, editorY - steps::kOriginY};
    }
    // The knob row lies at editor y 620 and the key row at 706, both at the column's centre x.
    static juce::Point<float> knobPoint(int column) { return local(steps::columnCentre(column), 620.0f); }
    static juce::Point<float> keyPoint(int column) { return local(steps::columnCentre(column), 706.0f); }

    // Press and drag add the left-button flag to whatever modifiers are given; release and the
    // other gestures pass none.
    void press(juce::Point<float> at, juce::ModifierKeys mods = {}) {
        bank().mouseDown(mouseEvent(bank(), at, at, mods.withFlags(juce::ModifierKeys::leftButtonModifier)));
    }
    // `from` is passed as the gesture's starting point, so each drag is measured against where the
    // press began, not against the previous drag.
    void dragTo(juce::Point<float> at, juce::Point<float> from, juce::ModifierKeys mods = {}) {
        bank().mouseDrag(mouseEvent(bank(), at, from, mods.withFlags(juce::ModifierKeys::leftButtonModifier), 1, true));
    }
    void release(juce::Point<float> at, juce::Point<float> from) { bank().mouseUp(mouseEvent(bank(), at, from)); }
    void doubleClick(juce::Point<float> at) { bank().mouseDoubleClick(mouseEvent(bank(), at, at, {}, 2)); }
    void turn(juce::Point<float> at, float deltaY, float deltaX = 0.0f) {
        bank().mouseWheelMove(mouseEvent(bank(), at, at), wheel(deltaY, deltaX));
    }
    void hover(juce::Point<float> at) { bank().mouseMove(mouseEvent(bank(), at, at)); }

    // Compares raw bytes, so padding and the exact bit patterns of float fields must match as well
    // as the values.
    bool sameSong(const Song& a, const Song& b) const { return std::memcmp(&a, &b, sizeof(Song)) == 0; }
};

}  // namespace vk::test
