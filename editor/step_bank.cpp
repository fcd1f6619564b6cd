// The strip of sixteen step columns: LED, knob, step number, key and lock mark of one page
// of the selected part, and the mouse rules that edit those steps.
#include <cmath>

#include "editor/impl.h"
#include "editor/lane_table.h"
#include "editor/layout.h"
#include "editor/step_geometry.h"
#include "editor/ui/draw.h"
#include "editor/ui/fonts.h"
#include "editor/ui/images.h"
#include "engine/theory/scales.h"
#include "plugin/processor.h"

namespace {

using StepBank = VelkoraEditor::Impl::StepBank;
namespace steps = vk::steps;

// The flag the step keys show and switch: ON, ACCENT, SLIDE, and LOCK for anything else.
uint8_t vk::Step::*flagField(int flagMode) {
    // The flagMode values are 0 ON, 1 ACCENT and 2 SLIDE; 3 and every other value fall to LOCK.
    switch (flagMode) {
        case 0: return &vk::Step::on;
        case 1: return &vk::Step::accent;
        case 2: return &vk::Step::slide;
        default: return &vk::Step::lock;
    }
}

// Knob angle for a lane value: stepped lanes sit on their detents.
float knobAngle(float v, int detents) {
    // Stepped lanes snap to the nearest detent within the 300-degree travel. With 4 detents and v
    // 0.4, lroundf(1.2) is 1, giving 100 - 150 = -50 degrees. A continuous v of 0.5 gives 0.
    if (detents >= 2) {
        const float span = static_cast<float>(detents - 1);
        return static_cast<float>(std::lroundf(v * span)) * 300.0f / span - 150.0f;
    }
    return v * 300.0f - 150.0f;
}

// Adds the bank's offset so mouse positions match the editor coordinates that the steps:: geometry
// uses. paint's setOrigin is the reverse of this.
juce::Point<float> toEditor(const juce::MouseEvent& e) { return e.position + juce::Point<float>(steps::kOriginX, steps::kOriginY); }

constexpr juce::uint8 kBeatNumberAlpha = 242;   // 0.95
constexpr juce::uint8 kOtherNumberAlpha = 140;  // 0.55
constexpr juce::uint8 kLockMarkAlpha = 230;

}  // namespace

// keyImages is indexed as lit * 2 + pressed, the same way paint reads it.
StepBank::StepBank(VelkoraEditor::Impl* o) : owner(o) {
    knobStrip = vk::ui::loadImage("knobS");
    ledOn = vk::ui::loadImage("led_on");
    ledOff = vk::ui::loadImage("led_off");
    keyImages[0] = vk::ui::loadImage("key_step_grey_up");
    keyImages[1] = vk::ui::loadImage("key_step_grey_down");
    keyImages[2] = vk::ui::loadImage("key_step_lit_up");
    keyImages[3] = vk::ui::loadImage("key_step_lit_down");
}

StepBank::~StepBank() = default;

void StepBank::setStepFlag(int step, int value) {
    // The step index is checked against kMaxSteps before it reaches the parts' step arrays. Any
    // nonzero value is stored as 1.
    if (step < 0 || step >= vk::kMaxSteps) return;
    const int p = owner->selectedPart();
    const auto field = flagField(owner->processor.flagMode);
    const auto flag = static_cast<uint8_t>(value != 0 ? 1 : 0);
    // The lambda captures the part, step, field and flag by value, so it does not depend on this
    // call's locals.
    owner->processor.editSong([p, step, field, flag](vk::Song& s) { s.parts[p].steps[step].*field = flag; });
    owner->dirty = true;
}

void StepBank::mouseMove(const juce::MouseEvent& e) {
    const juce::ScopedLock state(owner->processor.stateLock);
    const int step = stepAt(steps::columnAt(toEditor(e).x));
    // When the pointer is outside every live column, the help shows the generic STEPS line with no
    // readout.
    if (step < 0) {
        owner->setHelp("step", "STEPS", {});
        return;
    }
    const int lane = owner->currentLane();
    // Passes the function from stepReadout rather than fixed text. That function takes stateLock
    // itself and returns empty text once the song no longer reaches the step.
    owner->setHelp("step", vk::layout::laneNames[vk::lanes::captionRow(lane)], owner->stepReadout(step, lane));
}

void StepBank::mouseExit(const juce::MouseEvent&) { owner->clearHelp(); }

void StepBank::mouseDown(const juce::MouseEvent& e) {
    const juce::ScopedLock state(owner->processor.stateLock);
    const auto at = toEditor(e);
    const int column = steps::columnAt(at.x);
    const int step = stepAt(column);
    if (step < 0) return;
    pressedColumn = column;
    // The press's row decides the whole gesture: a knob drag if the press was in the knob row, key
    // painting otherwise.
    pressInKnobRow = steps::inKnobRow(at.y);
    const vk::Step& current = owner->processor.liveSong->parts[owner->selectedPart()].steps[step];
    if (pressInKnobRow) {
        // The drag is measured from this value, so each drag event recomputes from the press
        // instead of adding up small deltas.
        laneValueAtPress = owner->laneValue(current, owner->currentLane());
    } else {
        // A press turns the flag over; a drag from here paints that new value.
        pressedKey = column;
        flagPaintValue = current.*flagField(owner->processor.flagMode) != 0 ? 0 : 1;
        setStepFlag(step, flagPaintValue);
    }
    mouseMove(e);
}

void StepBank::mouseDrag(const juce::MouseEvent& e) {
    // pressedColumn is -1 after mouseUp and whenever a press missed every step, so those drags do
    // nothing.
    if (pressedColumn < 0) return;
    const juce::ScopedLock state(owner->processor.stateLock);
    if (!pressInKnobRow) {
        // Only x counts: the pointer may leave the row or the bank while painting keys.
        const int column = steps::columnAt(toEditor(e).x);
        const int step = stepAt(column);
        // A column is written only when the pointer first enters it, not on every drag event
        // within it.
        if (step >= 0 && column != pressedKey) {
            pressedKey = column;
            setStepFlag(step, flagPaintValue);
        }
        return;
    }
    // A knob drag stays on the pressed column wherever the pointer moves sideways.
    const int step = stepAt(pressedColumn);
    if (step < 0) return;
    const int p = owner->selectedPart();
    const int lane = owner->currentLane();
    const int detents = owner->laneDetents(lane);
    // Stepped lanes get at least 9 pixels a detent, so each one can be found by hand.
    const float pixels = detents < 2 ? (e.mods.isShiftDown() ? 700.0f : 180.0f)
                                     : static_cast<float>(juce::jmax(90, 9 * detents));
    // Dragging up (a negative distance) raises the value. Values past 0..1 are clamped by
    // setLaneValue.
    const float value = laneValueAtPress - static_cast<float>(e.getDistanceFromDragStartY()) / pixels;
    auto* impl = owner;
    owner->processor.editSong(
        [impl, p, step, lane, value](vk::Song& s) { impl->setLaneValue(s.parts[p].steps[step], lane, value); });
    owner->dirty = true;
}

void StepBank::mouseUp(const juce::MouseEvent&) {
    // Clearing both fields makes further drag events return early and puts the key image back to
    // its up state.
    pressedColumn = -1;
    pressedKey = -1;
    owner->dirty = true;
}

void StepBank::mouseDoubleClick(const juce::MouseEvent& e) {
    const juce::ScopedLock state(owner->processor.stateLock);
    const auto at = toEditor(e);
    const int step = stepAt(steps::columnAt(at.x));
    // On a key the two presses have already toggled the flag twice; nothing more.
    if (step < 0 || !steps::inKnobRow(at.y)) return;
    const int p = owner->selectedPart();
    const int lane = owner->currentLane();
    const float value = owner->laneDefault(lane);
    auto* impl = owner;
    owner->processor.editSong([impl, p, step, lane, value](vk::Song& s) {
        vk::Step& st = s.parts[p].steps[step];
        const uint8_t on = st.on;  // resetting a note must not switch the step on or off
        impl->setLaneValue(st, lane, value);
        st.on = on;
    });
    owner->dirty = true;
}

void StepBank::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) {
    // A sideways scroll has no vertical part; counted as downward it would lower every
    // step it passed over.
    if (wheel.deltaY == 0.0f || !std::isfinite(wheel.deltaY)) return;
    const juce::ScopedLock state(owner->processor.stateLock);
    const int step = stepAt(steps::columnAt(toEditor(e).x));
    if (step < 0) return;
    const int p = owner->selectedPart();
    const int lane = owner->currentLane();
    const int detents = owner->laneDetents(lane);
    const float v = owner->laneValue(owner->processor.liveSong->parts[p].steps[step], lane);
    float value = v + wheel.deltaY * 0.2f;
    // Stepped lanes move exactly one detent per wheel event, whatever its size, and the sign picks
    // the direction. With 4 detents that is 1/3. The result is clamped and rounded by
    // setLaneValue.
    if (detents >= 2) {
        const float detent = 1.0f / static_cast<float>(detents - 1);
        value = wheel.deltaY > 0.0f ? v + detent : v - detent;
    }
    auto* impl = owner;
    owner->processor.editSong(
        [impl, p, step, lane, value](vk::Song& s) { impl->setLaneValue(s.parts[p].steps[step], lane, value); });
    owner->dirty = true;
}

void StepBank::paint(juce::Graphics& g) {
    auto& proc = owner->processor;
    // stateLock is held for the whole paint, so every column reads the same song.
    const juce::ScopedLock state(proc.stateLock);
    const int p = owner->selectedPart();
    const vk::Part& part = proc.liveSong->parts[p];
    const int perBar = vk::gridSteps(part.grid);
    // Beat length in steps, at least 1. With 16 steps a bar it is 4, and beat-start numbers are
    // drawn brighter.
    const int perBeat = juce::jmax(1, perBar / 4);
    const int32_t playing = proc.player.playStep[p].load(std::memory_order_relaxed);
    const int lane = owner->currentLane();
    const int detents = owner->laneDetents(lane);
    const auto field = flagField(proc.flagMode);
    const bool showLockMarks = field != &vk::Step::lock;  // with LOCK selected the keys show the locks
    const juce::Colour cream(vk::layout::palette.creamInk);

    // Everything below is placed in editor coordinates.
    g.setOrigin(-static_cast<int>(steps::kOriginX), -static_cast<int>(steps::kOriginY));
    g.setFont(vk::ui::boldFont(9.6f));
    for (int i = 0; i < steps::kColumns; ++i) {
        const int step = stepAt(i);
        const juce::Point<float> led(steps::columnCentre(i), steps::kLedCentreY);
        const auto knobBox = steps::boxOf(steps::kKnobBox, i);
        const auto keyBox = steps::boxOf(steps::kKeyBox, i);
        vk::ui::drawImageCentred(g, ledOff, led, step < 0 ? 0.4f : 1.0f);
        // Columns beyond the song's length are drawn dimmed, with the knob parked at -150 degrees.
        if (step < 0) {
            vk::ui::drawFilmstrip(g, knobStrip, knobBox, -150.0f, 0.22f);
            vk::ui::drawImageResampled(g, keyImages[0], keyBox, 0.25f);
            continue;
        }
        const vk::Step& st = part.steps[step];
        if (step == playing) vk::ui::drawImageCentred(g, ledOn, led, 1.0f);

        const float v = owner->laneValue(st, lane);
        // The knob shows the selected lane's value and is faded for steps that are switched off.
        vk::ui::drawFilmstrip(g, knobStrip, knobBox, knobAngle(v, detents), st.on != 0 ? 1.0f : 0.45f);

        const bool flag = st.*field != 0;
        vk::ui::drawImageResampled(g, keyImages[(flag ? 2 : 0) + (i == pressedKey ? 1 : 0)], keyBox);

        g.setColour(cream.withAlpha(step % perBeat == 0 ? kBeatNumberAlpha : kOtherNumberAlpha));
        // Numbers count from 1 within each bar. With 16 steps a bar, step index 16 shows 1.
        g.drawText(juce::String(step % perBar + 1), steps::boxOf(steps::kNumberBox, i), juce::Justification::centred,
                   false);

        // The lock mark is drawn only when the keys show another flag; in LOCK mode the lit keys
        // already show the locks.
        if (st.lock != 0 && showLockMarks) {
            g.setColour(cream.withAlpha(kLockMarkAlpha));
            g.fillRect(steps::boxOf(steps::kLockMark, i));
        }
    }
}
