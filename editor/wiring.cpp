// Builds the panel's controls from the layout tables and gives every knob and rocker its
// behaviour. Controls only call back; every change goes through the processor.
#include <cmath>

#include "editor/format.h"
#include "editor/impl.h"
#include "editor/layout.h"
#include "editor/ui/images.h"
#include "editor/ui/key.h"
#include "editor/ui/knob.h"
#include "editor/ui/rocker.h"
#include "engine/theory/scales.h"
#include "plugin/processor.h"

namespace {

using Impl = VelkoraEditor::Impl;
namespace layout = vk::layout;

// The CHARACTER values a double-click restores: MELODY's defaults, whichever part is shown.
float defaultTrait(int i) {
    // Built once, on first use; the index is clamped into 0..kTraitCount-1, so an out-of-range i
    // reads the nearest end trait instead of leaving the array.
    static const vk::Part part{};
    return part.traits[juce::jlimit(0, vk::kTraitCount - 1, i)];
}

// Linear search over the five bar choices; a bar count that matches none of them reports index 1,
// which is also the length knob's default index below.
int barsIndex(int32_t bars) {
    for (int i = 0; i < 5; ++i)
        if (layout::barChoices[i] == bars) return i;
    return 1;
}

// The framework's integer parameters say they are not discrete; their steps follow from the range.
int parameterSteps(const juce::RangedAudioParameter& p) {
    // The number of steps for discrete or integer parameters, and 0 for every other parameter.
    if (p.isDiscrete() || dynamic_cast<const juce::AudioParameterInt*>(&p) != nullptr) return p.getNumSteps();
    return 0;
}

}  // namespace

// Each callback calls lookup again, so a lookup that depends on the selected part reaches that
// part's parameter at the moment of use, not the one present at build time.
void Impl::attachParameter(vk::ui::Knob& knob, std::function<juce::RangedAudioParameter*()> lookup,
                           std::function<juce::String()> valueText) {
    knob.getValue = [lookup] { return lookup()->getValue(); };
    knob.setValue = [lookup](float v) { lookup()->setValueNotifyingHost(v); };
    knob.beginGesture = [lookup] { lookup()->beginChangeGesture(); };
    knob.endGesture = [lookup] { lookup()->endChangeGesture(); };
    // Steps and default value are read once, from whatever parameter lookup returns now, and stay
    // fixed on the knob afterwards.
    auto* param = lookup();
    knob.numSteps = parameterSteps(*param);
    knob.defaultValue = param->getDefaultValue();
    // A knob with no layout row still gets hover help, with an empty caption.
    const auto* row = layout::findKnobRow(knob.id);
    const juce::String caption = row != nullptr ? row->caption : "";
    knob.onHover = [this, id = knob.id, caption, valueText] { setHelp(id, caption, valueText); };
}

void Impl::attachStepped(vk::ui::Knob& knob, int n, std::function<int()> get, std::function<void(int)> set,
                         std::function<juce::String()> valueText, int defaultIndex) {
    const float span = static_cast<float>(n - 1);
    knob.numSteps = n;
    knob.getValue = [get, span] { return static_cast<float>(get()) / span; };
    // The index passed to set is only rounded here; any range clamp is left to the setter.
    knob.setValue = [set, span](float v) { set(static_cast<int>(std::lroundf(span * v))); };
    knob.defaultValue = static_cast<float>(defaultIndex) / span;
    const auto* row = layout::findKnobRow(knob.id);
    const juce::String caption = row != nullptr ? row->caption : "";
    knob.onHover = [this, id = knob.id, caption, valueText] { setHelp(id, caption, valueText); };
}

// Order matters: the display and step bank are added first, then each row of the knob table
// becomes a rocker or a knob, then each row of the key table becomes a key, and the label layer is
// rendered once every control exists.
void Impl::buildControls() {
    auto& proc = processor;
    faceImage = vk::ui::loadImage("face");
    editor->addAndMakeVisible(display);
    display.setBounds(layout::kDisplayArea.rect());
    editor->addAndMakeVisible(stepBank);
    stepBank.setBounds(layout::kStepBankArea.rect());

    // Each of these helpers reads processor or selection state when it is called, not when it is
    // captured, so the callbacks follow the current song and the selected part.
    auto song = [&proc]() -> const vk::Song& { return *proc.liveSong; };
    auto part = [this] { return selectedPart(); };
    auto param = [&proc](const juce::String& id) { return proc.apvts.getParameter(id); };
    // The raw value is in the parameter's own units, not 0..1. That is why switches compare it
    // with 0.5 and integer parameters are cast straight to int.
    auto plain = [&proc](const juce::String& id) { return proc.apvts.getRawParameterValue(id)->load(); };
    // For example, suffix "on" combines with the selected part's prefix. The part is looked up
    // anew on every call.
    auto partParam = [part](const char* suffix) { return juce::String(layout::paramPrefixes[part()]) + suffix; };
    // The song is read under the state lock: a host may load a state from its own thread.
    auto locked = [&proc](auto fn) {
        return [&proc, fn] {
            const juce::ScopedLock state(proc.stateLock);
            return fn();
        };
    };
    // Song edits go through the processor, and the dirty flag records that the panel has changed
    // something.
    auto commit = [this, &proc](std::function<void(vk::Song&)> edit) {
        proc.editSong(edit);
        dirty = true;
    };

    for (const auto& row : layout::knobTable) {
        const juce::String id = row.id;
        // The rocker with id "link" drives the global "link" parameter. Any other rocker drives
        // the selected part's "on" parameter, resolved afresh each time it is used.
        if (row.kind == layout::kRocker) {
            auto* rocker = rockers.add(new vk::ui::Rocker());
            rocker->id = id;
            rocker->setBounds(layout::controlBounds(row));
            auto paramId = id == "link" ? std::function<juce::String()>([] { return juce::String("link"); })
                                        : std::function<juce::String()>([partParam] { return partParam("on"); });
            rocker->getState = [plain, paramId] { return plain(paramId()) > 0.5f; };
            rocker->setState = [param, paramId](bool on) {
                auto* p = param(paramId());
                // The begin and end gesture calls bracket the single value change, so the host
                // sees one complete edit.
                p->beginChangeGesture();
                p->setValueNotifyingHost(on ? 1.0f : 0.0f);
                p->endChangeGesture();
            };
            const bool isLink = id == "link";
            // The hover text shows ON, or OFF for the link rocker and MUTED for a part's rocker,
            // and is titled LINK or the selected part's name.
            rocker->onHover = [this, plain, paramId, part, isLink] {
                const juce::String off = isLink ? "OFF" : "MUTED";
                setHelp(isLink ? "link" : "mute", isLink ? "LINK" : layout::partNames[part()],
                        [plain, paramId, off] { return plain(paramId()) > 0.5f ? juce::String("ON") : off; });
            };
            rocker->onExit = [this] { clearHelp(); };
            editor->addAndMakeVisible(rocker);
            continue;
        }

        auto* knob = knobs.add(new vk::ui::Knob(row.kind, row.sweepDegrees));
        knob->id = id;
        knob->setBounds(layout::controlBounds(row));
        knob->onExit = [this] { clearHelp(); };
        editor->addAndMakeVisible(knob);

        // Twelve keys are held as indices 0..11, clamped on read. The default index is 9.
        if (id == "key") {
            attachStepped(*knob, 12, locked([song] { return vk::clampInt(song().key, 0, 11); }),
                          [commit](int i) { commit([i](vk::Song& s) { s.key = i; }); },
                          locked([song] { return juce::String(layout::keyNames[vk::clampInt(song().key, 0, 11)]); }),
                          9);
        } else if (id == "scale") {
            attachStepped(*knob, vk::kScaleCount, locked([song] { return vk::clampInt(song().scale, 0, 9); }),
                          [commit](int i) { commit([i](vk::Song& s) { s.scale = i; }); },
                          locked([song] { return juce::String(vk::scaleAt(song().scale).name).toUpperCase(); }), 1);
        } else if (id == "length") {
            // Length goes through the processor's setBars with one of the five bar choices rather
            // than through commit, but still marks the panel dirty.
            attachStepped(*knob, 5, locked([song] { return barsIndex(song().bars); }),
                          [this, &proc](int i) {
                              proc.setBars(layout::barChoices[vk::clampInt(i, 0, 4)]);
                              dirty = true;
                          },
                          locked([song] { return juce::String(song().bars) + " BARS"; }), 1);
        } else if (id == "grid") {
            // The grid is changed through the processor for the selected part, which is resolved
            // when the knob moves.
            attachStepped(*knob, vk::kGridCount,
                          locked([song, part] { return vk::clampInt(song().parts[part()].grid, 0, 4); }),
                          [this, &proc, part](int i) {
                              proc.setGrid(part(), i);
                              dirty = true;
                          },
                          locked([song, part] {
                              return juce::String(layout::gridNames[vk::clampInt(song().parts[part()].grid, 0, 4)]);
                          }),
                          2);
        } else if (id == "follow") {
            attachStepped(*knob, 5, locked([song, part] { return vk::clampInt(song().parts[part()].follow, 0, 4); }),
                          [commit, part](int i) {
                              const int p = part();
                              commit([p, i](vk::Song& s) { s.parts[p].follow = i; });
                          },
                          locked([song, part] {
                              return juce::String(layout::followNames[vk::clampInt(song().parts[part()].follow, 0, 4)]);
                          }),
                          0);
        } else if (id.startsWith("trait")) {
            // The trait index comes from the number in the id, clamped to a valid trait.
            const int i = juce::jlimit(0, vk::kTraitCount - 1, layout::idNumber(id));
            // Trait knobs have no host parameter and no gestures. They read and write the selected
            // part's trait in the song directly, as a plain 0..1 value.
            auto trait = locked([song, part, i] { return song().parts[part()].traits[i]; });
            knob->getValue = trait;
            knob->setValue = [this, &proc, part, i](float v) {
                // Only finite values inside 0..1 reach the song: the composer trusts them.
                const float value = std::isfinite(v) ? juce::jlimit(0.0f, 1.0f, v) : defaultTrait(i);
                const int p = part();
                proc.editSong([p, i, value](vk::Song& s) { s.parts[p].traits[i] = value; });
                // After the edit, the part is regenerated so that its notes reflect the new trait.
                proc.regeneratePart(p, false, false);
                dirty = true;
            };
            knob->defaultValue = defaultTrait(i);
            const juce::String caption = row.caption;
            knob->onHover = [this, id, caption, trait] {
                setHelp(id, caption, [trait] { return vk::formatPercent(trait()); });
            };
        } else if (id == "out" || id == "swing" || id == "transpose" || id == "shift") {
            // These four are global parameters, so their ids are used as they are and their text
            // reads the parameter's plain value.
            std::function<juce::String()> text;
            if (id == "out")
                text = [plain] { return juce::String(layout::outNames[juce::jlimit(0, 3, static_cast<int>(plain("out")))]); };
            else if (id == "swing")
                text = [plain] { return vk::formatPercent(plain("swing")); };
            else if (id == "transpose")
                text = [plain] { return vk::formatSigned(static_cast<int>(plain("transpose"))) + " SEMITONES"; };
            else
                text = [plain] { return vk::formatSigned(static_cast<int>(plain("shift"))) + " SCALE STEPS"; };
            attachParameter(*knob, [param, id] { return param(id); }, text);
        } else {
            // Every other knob is a per-part parameter whose id serves as the suffix after the
            // selected part's prefix.
            const juce::String suffix = id;
            auto partText = [part](const juce::String& value) {
                return juce::String(layout::partNames[part()]) + "  " + value;
            };
            std::function<juce::String()> text;
            if (id == "oct")
                text = [plain, partParam, partText] {
                    return partText(vk::formatSigned(static_cast<int>(plain(partParam("oct")))));
                };
            else if (id == "gate")
                text = [plain, partParam, partText] {
                    // Shown with two decimals, so a gate of 0.5 reads "x 0.50", after the part's
                    // name.
                    return partText("x " + juce::String(plain(partParam("gate")), 2));
                };
            else
                text = [plain, partParam, partText, suffix] {
                    return partText(vk::formatPercent(plain(partParam(suffix.toRawUTF8()))));
                };
            attachParameter(*knob, [param, partParam, suffix] { return param(partParam(suffix.toRawUTF8())); }, text);
        }
    }

    for (const auto& row : layout::keyTable) {
        const juce::String id = row.id;
        auto* key = keys.add(new vk::ui::Key(layout::keyKind(id), layout::keyLabel(id)));
        key->id = id;
        key->setBounds(layout::keyBounds(row));
        key->onExit = [this] { clearHelp(); };
        // Size rules are applied in order: diceAll gets 11.5, while dice, vary and every id
        // starting with "part" get 10.4.
        if (id == "diceAll") key->labelSize = 11.5f;
        if (id == "dice" || id == "vary" || id.startsWith("part")) key->labelSize = 10.4f;
        if (id == "diceAll" || id == "dice") key->alwaysLit = true;
        if (id == "pagePrev") key->arrow = -2;
        if (id == "pageNext") key->arrow = 2;
        // The key is wired before it is added and shown.
        wireKey(*key);
        editor->addAndMakeVisible(key);
    }

    renderLabelLayer();
}
