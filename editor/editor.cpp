// The editor frame: construction, the 33 ms poll that decides what to repaint, and a
// teardown that never lets a control call into a half-destroyed editor.
#include "editor/editor.h"

#include <cmath>

#include "editor/impl.h"
#include "editor/layout.h"
#include "editor/ui/key.h"
#include "editor/ui/knob.h"
#include "editor/ui/rocker.h"
#include "plugin/processor.h"

VelkoraEditor::Impl::Impl(VelkoraProcessor& owner, VelkoraEditor* ed)
    : processor(owner), editor(ed), display(this), stepBank(this) {
    editor->addMouseListener(&pressEndsDragOut, true);
}

VelkoraEditor::Impl::~Impl() {
    // A drag cut short by the host closing the editor still ends its host gesture.
    for (auto* knob : knobs)
        if (knob->gestureActive && knob->endGesture) {
            knob->gestureActive = false;
            knob->endGesture();
        }
    // The controls go first, while the help state and the rest of this object still
    // exist: a control that is told the pointer left it calls back into them.
    editor->removeMouseListener(&pressEndsDragOut);
    keys.clear();
    rockers.clear();
    knobs.clear();
    editor->removeChildComponent(&stepBank);
    editor->removeChildComponent(&display);
}

int VelkoraEditor::Impl::selectedPart() const { return vk::clampInt(processor.selPart, 0, vk::kPartCount - 1); }

VelkoraEditor::VelkoraEditor(VelkoraProcessor& p) : juce::AudioProcessorEditor(p) {
    impl = std::make_unique<Impl>(p, this);
    setOpaque(true);
    {
        const juce::ScopedLock state(p.stateLock);
        impl->buildControls();
    }
    setSize(kWidth, kHeight);
    setResizable(false, false);
    startTimer(kPollMs);
}

VelkoraEditor::~VelkoraEditor() {
    stopTimer();
    impl.reset();
}

void VelkoraEditor::resized() {}

void VelkoraEditor::timerCallback() {
    Impl& s = *impl;
    const juce::ScopedLock state(s.processor.stateLock);
    const int part = s.selectedPart();
    const int32_t step = s.processor.player.playStep[part].load(std::memory_order_relaxed);

    const int32_t changes = s.processor.songChangeCounter.load();
    if (changes != s.lastChangeCount) {
        s.lastChangeCount = changes;
        s.dirty = true;
    }
    for (auto* knob : s.knobs) {
        const float value = knob->getValue ? knob->getValue() : 0.0f;
        if (std::abs(value - knob->paintedValue) > 0.0001f) knob->repaint();
    }
    for (auto* rocker : s.rockers) {
        const bool on = rocker->getState ? rocker->getState() : false;
        if (on != rocker->paintedState) {
            rocker->paintedState = on;
            rocker->repaint();
        }
    }
    for (auto* key : s.keys) {
        const bool lit = key->isLit ? key->isLit() : false;
        if (lit != key->lit) {
            key->lit = lit;
            key->repaint();
        }
        if (key->id.startsWith("lane")) key->setAlpha(s.laneAvailable(vk::layout::idNumber(key->id)) ? 1.0f : 0.3f);
    }

    if (!s.dirty && step == s.lastPlayStep) return;
    s.lastPlayStep = step;
    const bool wasDirty = s.dirty;
    s.dirty = false;
    s.display.repaint();
    s.stepBank.repaint();
    ++s.repaints.display;
    ++s.repaints.stepBank;
    if (wasDirty) {
        repaint();
        ++s.repaints.editor;
    }
}
