// The display's paint on the densest song (64 bars, every part on 1/32, every step on), as
// it repaints for a moving playing step and after an edit (all three note lists rebuilt),
// and one editor tick while playing: the timer's poll, then the display and the step bank
// painted as the repaint it asks for.
// "tick%" is the cost as a share of the editor's 33 ms poll.
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "editor/editor.h"
#include "editor/impl.h"
#include "bench/dense_song.h"
#include "plugin/processor.h"

namespace {

constexpr double kTickSeconds = VelkoraEditor::kPollMs / 1000.0;


struct Panel {
    std::unique_ptr<VelkoraProcessor> proc = std::make_unique<VelkoraProcessor>();
    std::unique_ptr<VelkoraEditor> editor;

    Panel() {
        proc->editSong([](vk::Song& s) {
            s.bars = 64;
            vk::bench::makeDense(s);
        });
        editor.reset(static_cast<VelkoraEditor*>(proc->createEditor()));
        editor->timerCallback();  // the first tick repaints everything; start from a quiet editor
    }
    VelkoraEditor::Impl& impl() { return editor->state(); }
};

void paintInto(juce::Component& c, juce::Image& image) {
    juce::Graphics g(image);
    c.paint(g);
}

void report(benchmark::State& state) {
    state.counters["tick%"] = benchmark::Counter(static_cast<double>(state.iterations()) * kTickSeconds / 100.0,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_DisplayPaint(benchmark::State& state) {
    Panel panel;
    auto& display = panel.impl().display;
    juce::Image image(juce::Image::ARGB, display.getWidth(), display.getHeight(), true, juce::SoftwareImageType());
    for (auto _ : state) paintInto(display, image);
    report(state);
}
BENCHMARK(BM_DisplayPaint)->Unit(benchmark::kMicrosecond);

// The paint after an edit: the three note lists are rebuilt and every note drawn again.
void BM_DisplayPaintAfterEdit(benchmark::State& state) {
    Panel panel;
    auto& display = panel.impl().display;
    juce::Image image(juce::Image::ARGB, display.getWidth(), display.getHeight(), true, juce::SoftwareImageType());
    for (auto _ : state) {
        ++panel.proc->songVersion;  // an edit committed since the last paint
        paintInto(display, image);
    }
    report(state);
}
BENCHMARK(BM_DisplayPaintAfterEdit)->Unit(benchmark::kMicrosecond);

void BM_PlayingTick(benchmark::State& state) {
    Panel panel;
    auto& s = panel.impl();
    juce::Image displayImage(juce::Image::ARGB, s.display.getWidth(), s.display.getHeight(), true,
                             juce::SoftwareImageType());
    juce::Image bankImage(juce::Image::ARGB, s.stepBank.getWidth(), s.stepBank.getHeight(), true,
                          juce::SoftwareImageType());
    int32_t step = 0;
    const int before = s.repaints.display;
    for (auto _ : state) {
        // The playing step moves every tick: 1/32 steps at 120 BPM pass faster than 33 ms.
        step = (step + 1) % 2048;
        s.processor.player.playStep[s.selectedPart()].store(step, std::memory_order_relaxed);
        panel.editor->timerCallback();
        paintInto(s.display, displayImage);
        paintInto(s.stepBank, bankImage);
    }
    state.counters["repaints/tick"] =
        static_cast<double>(s.repaints.display - before) / static_cast<double>(state.iterations());
    report(state);
}
BENCHMARK(BM_PlayingTick)->Unit(benchmark::kMicrosecond);

}  // namespace
