// Composing: the default song and a 64-bar 1/32 song, with fixed seeds.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/gen/generate.h"

namespace {

// Builds the empty song each benchmark composes into: the given bar count, and the same grid on
// every part.
std::unique_ptr<vk::Song> makeSong(int bars, int grid) {
    auto song = std::make_unique<vk::Song>();
    song->bars = bars;
    for (auto& p : song->parts) p.grid = grid;
    return song;
}

// range(0) is the bar count and range(1) the grid, so {64, 4} composes the 64-bar 1/32 song.
void BM_GenerateSong(benchmark::State& state) {
    auto song = makeSong(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    uint32_t seed = 20261114u;
    for (auto _ : state) {
        // The seed advances each iteration, so every pass composes a different song from the same
        // fixed start, repeatable across runs.
        vk::generateSong(*song, seed++, nullptr, 0.0);
        benchmark::DoNotOptimize(song->parts[0].steps[0]);
    }
}
BENCHMARK(BM_GenerateSong)->Args({16, 2})->Args({64, 4})->Unit(benchmark::kMicrosecond);

void BM_GeneratePart(benchmark::State& state) {
    auto song = makeSong(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    // Composed once, outside the timed loop, so only the one part's rewrite is measured.
    vk::generateSong(*song, 20261114u, nullptr, 0.0);
    const int part = static_cast<int>(state.range(2));
    vk::GenRequest rq;  // a CHARACTER change: rewrite from the stored seeds
    for (auto _ : state) {
        vk::generatePart(*song, part, rq);
        benchmark::DoNotOptimize(song->parts[part].steps[0]);
    }
}
// Each of the three parts on both song sizes: six runs.
BENCHMARK(BM_GeneratePart)
    ->Args({16, 2, 0})->Args({16, 2, 1})->Args({16, 2, 2})
    ->Args({64, 4, 0})->Args({64, 4, 1})->Args({64, 4, 2})
    ->Unit(benchmark::kMicrosecond);

// Each style on the largest song: 64 bars of "1/32", rewritten from its stored seeds.
void BM_GeneratePartStyle(benchmark::State& state) {
    auto song = makeSong(64, 4);
    vk::generateSong(*song, 20261114u, nullptr, 0.0);
    const int part = static_cast<int>(state.range(0));
    vk::GenRequest rq;
    // range(1) picks the style the rewrite is forced to.
    rq.forcedStyle = static_cast<int32_t>(state.range(1));
    for (auto _ : state) {
        vk::generatePart(*song, part, rq);
        benchmark::DoNotOptimize(song->parts[part].steps[0]);
    }
}
// Part 0 runs styles 0 to 6 and parts 1 and 2 run styles 0 to 5: 19 runs in all.
BENCHMARK(BM_GeneratePartStyle)
    ->ArgNames({"part", "style"})
    ->ArgsProduct({{0}, {0, 1, 2, 3, 4, 5, 6}})
    ->ArgsProduct({{1}, {0, 1, 2, 3, 4, 5}})
    ->ArgsProduct({{2}, {0, 1, 2, 3, 4, 5}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
