// Opening and closing the editor: nothing of it outlives it, and closing in the middle of
// a hover or a drag is clean.
#include <atomic>
#include <thread>

#include "common/playing_head.h"
#include "editor/ui/knob.h"
#include "editor_fixture.h"

namespace vk::test {

namespace {

// Renders blocks on its own thread, as a host's audio callback would, until destroyed.
class AudioThread {
public:
    explicit AudioThread(VelkoraProcessor& p) : proc(p) {
        proc.setPlayHead(&head);
        proc.prepareToPlay(48000.0, 128);
        thread = std::thread([this] {
            juce::AudioBuffer<float> audio(2, 128);
            juce::MidiBuffer midi;
            while (!done.load()) {
                midi.clear();
                proc.processBlock(audio, midi);
                head.advance(128);
                ++blocks;
            }
        });
    }
    ~AudioThread() {
        done = true;
        thread.join();
        proc.setPlayHead(nullptr);
    }
    std::atomic<int> blocks{0};

private:
    VelkoraProcessor& proc;
    PlayingHead head;
    std::atomic<bool> done{false};
    std::thread thread;
};

}  // namespace

TEST(EditorLifecycle, OpensAndClosesTwoHundredTimesWhileBlocksRender) {
    auto proc = std::make_unique<VelkoraProcessor>();
    {
        AudioThread audio(*proc);
        for (int i = 0; i < 200; ++i) {
            std::unique_ptr<juce::AudioProcessorEditor> editor(proc->createEditor());
            auto* ed = static_cast<VelkoraEditor*>(editor.get());
            ed->timerCallback();
            if (i % 20 == 0) {
                juce::Image image(juce::Image::RGB, 700, 450, true);
                juce::Graphics g(image);
                g.addTransform(juce::AffineTransform::scale(0.5f));
                ed->paintEntireComponent(g, true);
            }
        }
        while (audio.blocks.load() < 10) std::this_thread::yield();
    }
    // The selection lives in the processor: a new editor shows the old one's part and page.
    proc->selPart = 2;
    proc->knobPage[2] = 3;
    std::unique_ptr<juce::AudioProcessorEditor> editor(proc->createEditor());
    EXPECT_EQ(static_cast<VelkoraEditor*>(editor.get())->state().selectedPart(), 2);
    EXPECT_EQ(proc->knobPage[2], 3);
}

namespace {

struct GestureCounter : juce::AudioProcessorParameter::Listener {
    int begins = 0, ends = 0;
    void parameterValueChanged(int, float) override {}
    void parameterGestureChanged(int, bool starting) override { ++(starting ? begins : ends); }
};

}  // namespace

using EditorClose = EditorFixture;

TEST_F(EditorClose, InTheMiddleOfADragEndsTheHostGesture) {
    auto* swing = find<vk::ui::Knob>("swing");
    ASSERT_NE(swing, nullptr);
    GestureCounter counter;
    auto* param = proc->apvts.getParameter("swing");
    param->addListener(&counter);
    const juce::Point<float> at{29, 29};
    swing->mouseEnter(mouseEvent(*swing, at, at));
    swing->mouseDown(mouseEvent(*swing, at, at, juce::ModifierKeys::leftButtonModifier));
    swing->mouseDrag(mouseEvent(*swing, {29, 10}, at, juce::ModifierKeys::leftButtonModifier, 1, true));
    ASSERT_EQ(counter.begins, 1);
    ASSERT_TRUE(impl().helpValueText);
    editor.reset();  // the host closes the window mid-drag, the pointer still on the knob
    param->removeListener(&counter);
    EXPECT_EQ(counter.ends, 1);
}

TEST_F(EditorClose, WithTheHelpShowingAValueLeavesNothingBehind) {
    for (auto* knob : impl().knobs) {
        knob->onHover();
        EXPECT_TRUE(impl().helpValueText) << knob->id;
    }
    tick();
    editor.reset();
    // The processor goes on, and a new editor starts afresh.
    editor.reset(static_cast<VelkoraEditor*>(proc->createEditor()));
    EXPECT_TRUE(impl().helpKey.isEmpty());
    EXPECT_TRUE(impl().dirty);
}

}  // namespace vk::test
