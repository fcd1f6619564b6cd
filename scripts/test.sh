#!/usr/bin/env bash
# Installs what is missing, builds everything the tests need and runs the whole suite:
# the plug-in and all tests, then the engine tests again under AddressSanitizer and UBSan,
# the fuzz targets and the editor's robustness run in the sanitized build, then the Windows
# module and its tests, cross-built and run under Wine.
# VK_JOBS sets the builds' parallelism (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs="${VK_JOBS:-$(nproc)}"

cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Release -DVK_BENCH=OFF
cmake --build build/test --parallel "$jobs"

CC=clang CXX=clang++ cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DVK_ENGINE_ONLY=ON -DVK_SANITIZE=ON -DVK_BENCH=OFF
cmake --build build/sanitize --parallel "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The state loader under libFuzzer with ASan and UBSan for a bounded time, starting from
# valid states the fuzz target writes itself and from the state's XML tokens. An input that
# takes more than a few seconds fails the step rather than stalling it.
CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVK_FUZZ=ON -DVK_TESTS=OFF -DVK_BENCH=OFF
cmake --build build/fuzz --parallel "$jobs" --target vk_state_fuzz
VK_FUZZ_SEEDS=build/fuzz/corpus build/fuzz/tests/fuzz/vk_state_fuzz
build/fuzz/tests/fuzz/vk_state_fuzz -max_total_time=60 -timeout=5 -rss_limit_mb=2048 -dict=tests/fuzz/state.dict -artifact_prefix=build/fuzz/ build/fuzz/corpus
# The hostile states of the plug-in tests, each as a state block a host hands over (mode 0).
mkdir -p build/fuzz/hostile
for state in tests/data/hostile-states/*.state; do
    { printf '\0'; cat "$state"; } > "build/fuzz/hostile/$(basename "$state")"
done
build/fuzz/tests/fuzz/vk_state_fuzz -timeout=5 -rss_limit_mb=2048 build/fuzz/hostile/*.state
# Reference clips from arbitrary bytes in place of a MIDI file, the same way.
cmake --build build/fuzz --parallel "$jobs" --target vk_clip_fuzz
VK_FUZZ_SEEDS=build/fuzz/clip-corpus build/fuzz/tests/fuzz/vk_clip_fuzz
build/fuzz/tests/fuzz/vk_clip_fuzz -max_total_time=60 -timeout=5 -rss_limit_mb=2048 -artifact_prefix=build/fuzz/ build/fuzz/clip-corpus

# The whole panel under random mouse input while blocks render and states load, in the
# same sanitized build (the framework is not compiled once more for it).
cmake --build build/fuzz --parallel "$jobs" --target vk_editor_robustness
xvfb-run -a build/fuzz/tests/fuzz/vk_editor_robustness

ctest --test-dir build/sanitize --output-on-failure --parallel "$jobs"
# The editor tests make components and windows: everything runs on a virtual display.
xvfb-run -a ctest --test-dir build/test --output-on-failure --parallel "$jobs"

# The Windows module embeds the panel images the Linux build drew: a cross build cannot run
# the drawing program.
if [ -d build/test/resources/panel ]; then export VK_PANEL_IMAGES="$PWD/build/test/resources/panel"; fi
VK_JOBS="$jobs" scripts/test-windows.sh
