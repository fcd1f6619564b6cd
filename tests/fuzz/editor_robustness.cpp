// The whole panel under random mouse input, with a host rendering blocks on one thread and
// loading saved states on another. Built with AddressSanitizer and UBSan. Afterwards every
// part of the live song lies inside what a song record allows, and the processor still saves
// and restores byte for byte. A fixed seed makes a failure repeatable; VK_ROBUST_SEED and
// VK_ROBUST_EVENTS change the run.
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "editor/editor.h"
#include "editor/impl.h"
#include "editor/ui/knob.h"
#include "plugin/processor.h"
#include "tests/common/playing_head.h"
#include "tests/editor/quiet_x_errors.h"

namespace {

int failures = 0;

void expect(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "editor robustness: %s\n", what);
    ++failures;
}

// True only for a finite value inside the closed range, so NaN or an infinity fails just as a
// value past either bound does.
bool within(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }

// Each field is checked against its own range, and every breach is counted rather than stopping
// the run. Bars must be one of five lengths, so 12 fails even though it lies between 8 and 64.
void checkSong(const vk::Song& s) {
    expect(s.key >= 0 && s.key <= 11, "key out of range");
    expect(s.scale >= 0 && s.scale <= 9, "scale out of range");
    expect(s.bars == 8 || s.bars == 16 || s.bars == 24 || s.bars == 32 || s.bars == 64, "bars not a length");
    for (const auto& p : s.parts) {
        expect(p.grid >= 0 && p.grid <= 4, "grid out of range");
        expect(p.follow >= 0 && p.follow <= 4, "follow out of range");
        for (float t : p.traits) expect(within(t, 0.0f, 1.0f), "CHARACTER value out of range");
        for (const auto& st : p.steps) {
            expect(st.note >= -28 && st.note <= 28, "note out of range");
            expect(st.on <= 1 && st.accent <= 1 && st.slide <= 1 && st.lock <= 1, "flag not 0 or 1");
            expect(st.ratchet >= 1 && st.ratchet <= 4, "ratchet out of range");
            expect(st.voicing <= 11 && st.invert <= 3 && st.spread <= 2, "pad field out of range");
            expect(within(st.velocity, 0.0f, 1.0f) && within(st.chance, 0.0f, 1.0f), "velocity or chance");
            expect(within(st.length, 0.1f, 256.0f), "length out of range");
            expect(within(st.timing, -0.5f, 0.5f), "timing out of range");
        }
    }
}

// Builds an event as the main mouse source would deliver it. The target is both event component
// and originator, so pos is already in its local coordinates. down is the press point that drags
// and releases report, and one current time serves for event and press alike.
juce::MouseEvent event(juce::Component& c, juce::Point<float> pos, juce::Point<float> down, juce::ModifierKeys mods,
                       int clicks, bool dragged) {
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, down, now,
                            clicks, dragged);
}

// Random presses, drags, releases, double-clicks, wheel turns and moves at random points
// of the panel, each delivered to the component under the point as the framework would.
class MouseMonkey {
public:
    // Seeding from the given value makes the whole event sequence repeat for the same seed.
    MouseMonkey(VelkoraEditor& e, uint32_t seed) : editor(e), random(static_cast<juce::int64>(seed)) {}

    // One event per call at a point anywhere in a 1400 by 900 area. While a press is held, each
    // step continues it: ops 0 to 6 (7 of 12) drag, and the other five release. A release has a
    // chance of 5/12 per step, so a press lasts about 2.4 further steps on average.
    void step() {
        const juce::Point<float> p{random.nextFloat() * 1400.0f, random.nextFloat() * 900.0f};
        // A quarter of the events carry shift.
        juce::ModifierKeys mods = random.nextInt(4) == 0 ? juce::ModifierKeys::shiftModifier : 0;
        const int op = random.nextInt(12);
        if (pressed != nullptr) {
            const auto local = pressed->getLocalPoint(&editor, p);
            // Drags report the left button as held. The release below passes the bare modifiers,
            // since the button is up by then.
            const auto down = mods.withFlags(juce::ModifierKeys::leftButtonModifier);
            if (op < 7) {
                pressed->mouseDrag(event(*pressed, local, downAt, down, 1, true));
            } else {
                pressed->mouseUp(event(*pressed, local, downAt, mods, 1, true));
                pressed = nullptr;
            }
            return;
        }
        // Points outside every child find nothing, and the step then does nothing. Hit-testing
        // skips invisible components, which is why run makes the editor visible.
        juce::Component* target = editor.getComponentAt(p.toInt());
        if (target == nullptr) return;
        const auto local = target->getLocalPoint(&editor, p);
        // With no press held, ops 0 to 2 press (3 of 12), 3 double-clicks, 4 and 5 turn the wheel,
        // 6 enters, 7 exits and 8 to 11 move.
        switch (op) {
            case 0:
            case 1:
            case 2:
                target->mouseDown(event(*target, local, local, mods.withFlags(juce::ModifierKeys::leftButtonModifier),
                                        1, false));
                // Remembered so that the following steps drag or release this component, whatever
                // lies under their points.
                pressed = target;
                downAt = local;
                break;
            case 3:
                target->mouseDoubleClick(
                    event(*target, local, local, mods.withFlags(juce::ModifierKeys::leftButtonModifier), 2, false));
                break;
            case 4:
            case 5: {
                juce::MouseWheelDetails w{};
                // A horizontal turn comes in a third of the wheel events, within plus or minus
                // 0.5.
                w.deltaX = random.nextInt(3) == 0 ? random.nextFloat() - 0.5f : 0.0f;
                // Zero in a quarter of the turns. Otherwise (f minus 0.5) times 4 gives coarse
                // turns from -2 up to 2, and times 0.4 gives fine ones from -0.2 up to 0.2.
                w.deltaY = random.nextInt(4) == 0 ? 0.0f : (random.nextFloat() - 0.5f) * (random.nextBool() ? 4.0f : 0.4f);
                target->mouseWheelMove(event(*target, local, local, mods, 1, false), w);
                break;
            }
            case 6:
                target->mouseEnter(event(*target, local, local, mods, 1, false));
                break;
            case 7:
                target->mouseExit(event(*target, local, local, mods, 1, false));
                break;
            default:
                target->mouseMove(event(*target, local, local, mods, 1, false));
                break;
        }
        // A press on the clip zone opens its menu; nobody is there to choose from it.
        juce::PopupMenu::dismissAllActiveMenus();
    }

private:
    VelkoraEditor& editor;
    juce::Random random;
    // Null whenever no button is down; set by a press and cleared by its release.
    juce::Component* pressed = nullptr;
    // The press point in the pressed component's coordinates, reported as the mouse-down position
    // by each later drag and release.
    juce::Point<float> downAt;
};

// An unset or empty variable gives the fallback; text atoi cannot read yields 0.
int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != 0 ? std::atoi(v) : fallback;
}

void run() {
    const uint32_t seed = static_cast<uint32_t>(envInt("VK_ROBUST_SEED", 20261216));
    // Split evenly over three rounds, dropping the remainder: 20000 gives 6666 events per round.
    const int events = envInt("VK_ROBUST_EVENTS", 20000);

    // Saved states for the loader thread: a few songs of other instances and damaged copies.
    std::vector<juce::MemoryBlock> states;
    {
        // A separate processor yields states unlike the live one. Each of four turns saves a full
        // state and a copy cut to half its size, eight blocks in all.
        VelkoraProcessor other;
        for (int i = 0; i < 4; ++i) {
            other.regenerateSong();
            other.setBars(i % 2 == 0 ? 64 : 8);
            other.setGrid(i % 3, i);
            juce::MemoryBlock b;
            other.getStateInformation(b);
            states.push_back(b);
            juce::MemoryBlock cut(b.getData(), b.getSize() / 2);
            states.push_back(cut);
        }
    }

    auto proc = std::make_unique<VelkoraProcessor>();
    vk::test::PlayingHead head(140.0);
    proc->setPlayHead(&head);
    // The audio thread below renders blocks of this same size, 96 samples.
    proc->prepareToPlay(48000.0, 96);
    std::atomic<bool> done{false};
    // Renders block after block, moving the play head one block on each time, while the editor
    // takes events and the loader swaps states.
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, 96);
        juce::MidiBuffer midi;
        while (!done.load()) {
            midi.clear();
            proc->processBlock(buffer, midi);
            head.advance(96);
        }
    });
    // Seeded one above the mouse seed so the loader's choices also repeat. It sleeps from 20 to 59
    // ms between loads, since nextInt(40) gives 0 to 39.
    std::thread loader([&] {
        juce::Random r(static_cast<juce::int64>(seed) + 1);
        while (!done.load()) {
            const auto& s = states[static_cast<size_t>(r.nextInt(static_cast<int>(states.size())))];
            proc->setStateInformation(s.getData(), static_cast<int>(s.getSize()));
            std::this_thread::sleep_for(std::chrono::milliseconds(20 + r.nextInt(40)));
        }
    });

    // Each round builds a fresh editor with seed plus round and destroys it at the end of the loop
    // body.
    for (int round = 0; round < 3; ++round) {
        std::unique_ptr<juce::AudioProcessorEditor> base(proc->createEditor());
        auto& editor = *static_cast<VelkoraEditor*>(base.get());
        editor.setVisible(true);  // as in the host's window: hit-testing finds only what is visible
        MouseMonkey monkey(editor, seed + static_cast<uint32_t>(round));
        // Half the 1400 by 900 event area; the 0.5 scale below maps that area onto this canvas.
        juce::Image canvas(juce::Image::RGB, 700, 450, true);
        for (int i = 0; i < events / 3; ++i) {
            monkey.step();
            // No message loop runs here, so the editor's timer is driven by hand every eighth
            // event.
            if (i % 8 == 0) editor.timerCallback();
            // Fourteen paints in a round of 6666 events, at i = 0, 500, up to 6500.
            if (i % 500 == 0) {
                juce::Graphics g(canvas);
                g.addTransform(juce::AffineTransform::scale(0.5f));
                editor.paintEntireComponent(g, true);
            }
        }
        // Closed in the middle of whatever the last event left open.
    }

    // Opened and closed again and again while blocks render: whatever an editor leaves
    // behind, LeakSanitizer reports at exit.
    for (int i = 0; i < envInt("VK_ROBUST_REOPENS", 200); ++i) {
        // Each editor is created, ticked once and destroyed when the iteration ends.
        std::unique_ptr<juce::AudioProcessorEditor> base(proc->createEditor());
        static_cast<VelkoraEditor*>(base.get())->timerCallback();
    }

    // A menu answered after the host closed the editor changes nothing.
    {
        std::unique_ptr<juce::AudioProcessorEditor> base(proc->createEditor());
        auto& editor = *static_cast<VelkoraEditor*>(base.get());
        auto& impl = editor.state();
        // The answer is taken while the editor lives. The editor is then destroyed before either
        // answer is given.
        impl.knobs[0]->onHover();
        auto answer = impl.clipMenuCallback();
        base.reset();
        // The snapshot and both answers run under the state lock, so nothing else that takes this
        // lock can change the version or the clip in between.
        const juce::ScopedLock state(proc->stateLock);
        const int32_t version = proc->songVersion.load();
        const auto clipNotes = proc->clip.size();
        // Two different answers, 2 then 1, must both leave the version and the clip's note count
        // as they were.
        answer(2);
        answer(1);
        expect(proc->songVersion.load() == version && proc->clip.size() == clipNotes,
               "a menu answered after the editor closed changed something");
    }

    // Both threads are stopped and joined so no block or load runs during the final checks.
    done = true;
    audio.join();
    loader.join();
    // head is declared after proc, so it is destroyed first when run returns; the processor must
    // not keep pointing at it.
    proc->setPlayHead(nullptr);

    std::printf("editor robustness: %d events, song version %d\n", events, proc->songVersion.load());
    // Whatever loads and edits happened, the live song must end within every bound.
    checkSong(*proc->liveSong);
    juce::MemoryBlock saved, again;
    // Saved, loaded into a fresh processor and saved again; both the blocks and the raw bytes of
    // the two songs must match.
    proc->getStateInformation(saved);
    VelkoraProcessor restored;
    restored.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    restored.getStateInformation(again);
    expect(saved == again, "the state did not restore byte for byte");
    expect(std::memcmp(restored.liveSong.get(), proc->liveSong.get(), sizeof(vk::Song)) == 0,
           "the restored song differs");
}

}  // namespace

int main() {
    {
        // The framework is set up for the GUI calls in run and shut down when this block ends,
        // before the summary prints.
        juce::ScopedJuceInitialiser_GUI juce;
        vk::test::ignoreXErrors();
        run();
    }
    std::printf("editor robustness: %s\n", failures == 0 ? "every check held" : "FAILED");
    return failures == 0 ? 0 : 1;
}
