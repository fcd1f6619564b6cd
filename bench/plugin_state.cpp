// Loading the largest state the plug-in writes (a 64-bar song with every part on 1/32 and a
// clip of as many notes as a state keeps) through setStateInformation, and the check of its
// XML text's shape on its own: the check should be a small share of the load.
#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string_view>

#include "engine/random/rng.h"
#include "plugin/processor.h"
#include "plugin/state.h"
#include "plugin/state_text.h"

namespace {

void fillLargest(VelkoraProcessor& p) {
    vk::Song& song = *p.liveSong;
    vk::Rng rng(0x5eed);
    song.bars = 64;
    for (int part = 0; part < vk::kPartCount; ++part) {
        song.parts[part].grid = 4;
        for (int i = 0; i < 32 * 64; ++i) {
            vk::Step& s = song.parts[part].steps[i];
            s.note = static_cast<int8_t>(rng.randInt(-28, 28));
            s.on = static_cast<uint8_t>(rng.randInt(0, 1));
            s.ratchet = static_cast<uint8_t>(rng.randInt(1, 4));
            s.velocity = static_cast<float>(rng.randInt(0, 1000)) / 1000.0f;
            s.length = 0.1f + static_cast<float>(rng.randInt(0, 2559)) / 10.0f;
            s.timing = static_cast<float>(rng.randInt(-500, 500)) / 1000.0f;
        }
    }
    ++p.songVersion;
    for (int i = 0; i < vk::kMaxClipNotes; ++i)
        p.clip.push_back({i * 0.25, 0.01 + rng.randInt(1, 400) / 100.0, rng.randInt(0, 127),
                          static_cast<float>(rng.randInt(1, 1000)) / 1000.0f});
    p.clipBeats = 2048.0;
    p.clipName = "largest";
}

struct Largest {
    std::unique_ptr<VelkoraProcessor> proc = std::make_unique<VelkoraProcessor>();
    juce::MemoryBlock block;

    Largest() {
        auto source = std::make_unique<VelkoraProcessor>();
        fillLargest(*source);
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
