// Loading the largest state the plug-in writes (a 64-bar song with every part on 1/32 and a
// clip of as many notes as a state keeps) through setStateInformation, and the check of its
// XML text's shape on its own: the check should be a small share of the load.
#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string_view>

#include "plugin/processor.h"
#include "plugin/state_text.h"
#include "tests/common/largest_state.h"

namespace {

struct Largest {
    std::unique_ptr<VelkoraProcessor> proc = std::make_unique<VelkoraProcessor>();
    juce::MemoryBlock block;

    Largest() {
        auto source = std::make_unique<VelkoraProcessor>();
        vk::test::fillLargestState(*source);
        source->getStateInformation(block);
    }
    std::string_view text() const { return {static_cast<const char*>(block.getData()) + 8, block.getSize() - 9}; }
};

void BM_SetStateLargest(benchmark::State& state) {
    static juce::ScopedJuceInitialiser_GUI juce;
    Largest l;
    for (auto _ : state) l.proc->setStateInformation(l.block.getData(), static_cast<int>(l.block.getSize()));
    state.counters["state bytes"] = static_cast<double>(l.block.getSize());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(l.block.getSize()));
}
BENCHMARK(BM_SetStateLargest)->Unit(benchmark::kMillisecond);

void BM_StateShapeCheckLargest(benchmark::State& state) {
    static juce::ScopedJuceInitialiser_GUI juce;
    const Largest l;
    for (auto _ : state) benchmark::DoNotOptimize(vk::isStateShapedXml(l.text()));
    state.counters["state bytes"] = static_cast<double>(l.block.getSize());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(l.block.getSize()));
}
BENCHMARK(BM_StateShapeCheckLargest)->Unit(benchmark::kMicrosecond);

}  // namespace
