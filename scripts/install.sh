#!/usr/bin/env bash
# Installs what is missing, builds the Release plug-in and installs Velkora.vst3 into ~/.vst3.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DVK_TESTS=OFF -DVK_BENCH=OFF
cmake --build build/release --parallel "$(nproc)" --target install-vst3
echo "Installed $HOME/.vst3/Velkora.vst3"
