// What each panel key lights for and does when pressed: selection of part, lane and flag,
// composing, step pages, locks, and dragging parts out as MIDI files.
#include "editor/impl.h"
#include "editor/layout.h"
#include "editor/ui/key.h"
#include "plugin/processor.h"

namespace {

using Impl = VelkoraEditor::Impl;

// The number a key's id carries: the part of "part" and "drag" keys (-1: all three parts),
// the lane or flag index of "lane" and "flag" keys.
int keyNumber(const juce::String& id) {
    if (id.startsWith("part") || id.startsWith("drag")) return vk::layout::keyPart(id);
    return vk::layout::idNumber(id);
}

struct KeyRule {
    const char* id;  // the id, or the start of the ids the row serves
    bool prefix;
    bool (*lit)(const Impl&, int n);  // none: unlit, unless the key is always lit
    void (*click)(Impl&, int n);      // none: the key does nothing on a press
    bool dragOut;                     // the key drags its part out as a MIDI file
};

constexpr KeyRule keyRules[] = {
    {"part", true, [](const Impl& s, int n) { return s.selectedPart() == n; },
     [](Impl& s, int n) {
         s.processor.selPart = n;
         s.dirty = true;
     },
     false},
    {"lane", true,
     [](const Impl& s, int n) { return n == s.currentLane(); },
     [](Impl& s, int n) {
         if (!s.laneAvailable(n)) return;
         s.processor.lane = n;
         s.dirty = true;
     },
     false},
    {"flag", true, [](const Impl& s, int n) { return s.processor.flagMode == n; },
     [](Impl& s, int n) {
         s.processor.flagMode = n;
         s.dirty = true;
     },
     false},
    {"diceAll", false, nullptr,
     [](Impl& s, int) {
         s.processor.regenerateSong();
         s.dirty = true;
     },
     false},
    {"dice", false, nullptr,
     [](Impl& s, int) {
         s.processor.regeneratePart(s.selectedPart(), true, true);  // a new idea
         s.dirty = true;
     },
     false},
    {"vary", false, nullptr,
     [](Impl& s, int) {
         s.processor.regeneratePart(s.selectedPart(), false, true);  // the same idea, developed anew
         s.dirty = true;
     },
     false},
    {"pagePrev", false, nullptr, [](Impl& s, int) { s.stepBank.pagePrev(); }, false},
    {"pageNext", false, nullptr, [](Impl& s, int) { s.stepBank.pageNext(); }, false},
    {"lockBar", false, nullptr, [](Impl& s, int) { s.stepBank.lockPage(); }, false},
    {"clearBar", false, nullptr, [](Impl& s, int) { s.stepBank.clearPage(); }, false},
    {"unlockAll", false, nullptr, [](Impl& s, int) { s.stepBank.unlockAll(); }, false},
    {"drag", true, nullptr, nullptr, true},
};

const KeyRule* ruleFor(const juce::String& id) {
    for (const auto& rule : keyRules)
        if (rule.prefix ? id.startsWith(rule.id) : id == rule.id) return &rule;
    return nullptr;
}

// The page keys carry arrows instead of labels; their help names the direction.
juce::String hoverCaption(const vk::ui::Key& key) {
    if (key.id == "pagePrev") return "PREVIOUS";
    if (key.id == "pageNext") return "NEXT";
    return key.label;
}

}  // namespace

void Impl::wireKey(vk::ui::Key& key) {
    const juce::String id = key.id;
    key.onHover = [this, id, caption = hoverCaption(key)] { setHelp(id, caption, {}); };
    const KeyRule* rule = ruleFor(id);
    if (rule == nullptr) return;
    const int n = keyNumber(id);
    if (rule->lit != nullptr) key.isLit = [this, lit = rule->lit, n] { return lit(*this, n); };
    if (rule->click != nullptr)
        key.onClick = [this, click = rule->click, n] {
            // A host may load a state, selection included, from its own thread.
            const juce::ScopedLock state(processor.stateLock);
            click(*this, n);
        };
    if (rule->dragOut) key.onDragOut = makeDragOut(n);
}
