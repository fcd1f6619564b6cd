// The whole panel painted on the software renderer, at 1x and on a display scaled by 2,
// and one CHARACTER knob drag event end to end on a 64-bar 1/32 song: the commit, the
// recomposed part and the editor's next full repaint. "tick%" is the cost as a share of
// the editor's 33 ms poll, "frame%" of a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

#include "editor/editor.h"
#include "editor/impl.h"
#include "editor/ui/knob.h"
#include "plugin/processor.h"

namespace {

struct Panel {
    std::unique_ptr<VelkoraProcessor> proc = std::make_unique<VelkoraProcessor>();
    std::unique_ptr<juce::AudioProcessorEditor> editor{proc->createEditor()};

    void paint(juce::Image& into, float scale) {
        juce::Graphics g(into);
        g.addTransform(juce::AffineTransform::scale(scale));
        editor->paintEntireComponent(g, true);
    }
};

void report(benchmark::State& state, const char* name, double budgetSeconds) {
    // elapsed / (iterations x budget / 100): the share of the budget one iteration takes.
    state.counters[name] = benchmark::Counter(static_cast<double>(state.iterations()) * budgetSeconds / 100.0,
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PanelPaint(benchmark::State& state) {
    const float scale = static_cast<float>(state.range(0));
    Panel panel;
    juce::Image image(juce::Image::RGB, static_cast<int>(1400 * scale), static_cast<int>(900 * scale), true);
    for (auto _ : state) panel.paint(image, scale);
    report(state, "tick%", 0.033);
}
BENCHMARK(BM_PanelPaint)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_CharacterDragEvent(benchmark::State& state) {
    Panel panel;
    panel.proc->setBars(64);
    for (int p = 0; p < vk::kPartCount; ++p) panel.proc->setGrid(p, 4);
    panel.proc->selPart = static_cast<int32_t>(state.range(0));
    auto& impl = static_cast<VelkoraEditor*>(panel.editor.get())->state();
    vk::ui::Knob* density = nullptr;
    for (auto* k : impl.knobs)
        if (k->id == "trait0") density = k;
    juce::Image image(juce::Image::RGB, 1400, 900, true);
    float v = 0.3f;
    for (auto _ : state) {
        v = v > 0.7f ? 0.3f : v + 0.01f;
        density->applyValue(v);
        static_cast<VelkoraEditor*>(panel.editor.get())->timerCallback();
        panel.paint(image, 1.0f);
    }
    report(state, "frame%", 1.0 / 60.0);
}
BENCHMARK(BM_CharacterDragEvent)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
