// The audio block on a dense song: every part on 1/32 with ratchets, five-tone pad
// chords; at 32, 64 and 512 samples, and the block that copies a new song.
// "rt%" is the block's cost as a share of its real-time length at 48 kHz.
#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>
#include <memory>

#include "bench/dense_song.h"
#include "plugin/processor.h"

namespace {

constexpr double kRate = 48000.0;

struct Head : juce::AudioPlayHead {
    PositionInfo info;
    juce::Optional<PositionInfo> getPosition() const override { return info; }
};


struct Bench {
    std::unique_ptr<VelkoraProcessor> proc = std::make_unique<VelkoraProcessor>();
    Head head;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    int64_t samples = 0;
    int n;

    explicit Bench(int blockSize) : audio(2, blockSize), n(blockSize) {
        vk::bench::makeDense(*proc->liveSong);
        ++proc->songVersion;
        head.info.setIsPlaying(true);
        head.info.setBpm(120.0);
        proc->setPlayHead(&head);
        proc->prepareToPlay(kRate, n);
        proc->apvts.getRawParameterValue("swing")->store(0.5f);
        block();
    }

    void block() {
        head.info.setPpqPosition(static_cast<double>(samples) * 2.0 / kRate);
        proc->processBlock(audio, midi);
        samples += n;
    }
};

void report(benchmark::State& state, int n) {
    // Inverted rate: seconds of work per second of audio, in percent.
    state.counters["rt%"] = benchmark::Counter(static_cast<double>(state.iterations()) * n / kRate / 100.0,
                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ProcessBlock(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Bench b(n);
    int64_t events = 0;
    for (auto _ : state) {
        b.block();
        events += b.midi.getNumEvents();
    }
    state.counters["events/block"] = static_cast<double>(events) / static_cast<double>(state.iterations());
    report(state, n);
}
BENCHMARK(BM_ProcessBlock)->Arg(32)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);

void BM_ProcessBlockCopyingASong(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Bench b(n);
    for (auto _ : state) {
        ++b.proc->songVersion;  // an edit committed since the last block
        b.block();
    }
    report(state, n);
}
BENCHMARK(BM_ProcessBlockCopyingASong)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace

