#!/usr/bin/env bash
# Installs what is missing, builds everything the tests need and runs the whole suite:
# the plug-in and all tests, then the engine tests again under AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs="$(nproc)"

cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Release -DVK_BENCH=OFF
cmake --build build/test --parallel "$jobs"

CC=clang CXX=clang++ cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DVK_ENGINE_ONLY=ON -DVK_SANITIZE=ON -DVK_BENCH=OFF
cmake --build build/sanitize --parallel "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/sanitize --output-on-failure --parallel "$jobs"
ctest --test-dir build/test --output-on-failure --parallel "$jobs"
