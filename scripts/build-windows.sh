#!/usr/bin/env bash
# Builds the 64-bit Windows Velkora.vst3 on Debian with MinGW-w64, installing what is missing:
#   build/windows/plugin/Velkora_artefacts/Release/VST3/Velkora.vst3
# With --tests it also builds the Windows test programs (and installs Wine to run them).
#
# VK_PANEL_IMAGES may name a folder that already holds the drawn panel PNGs (a Linux build's
# <build>/resources/panel): the drawing program cannot run on the build machine in a cross
# build. Without it the program is built natively in build/release and draws them there.
# VK_JOBS sets the build's parallelism (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

tests=OFF
if [ "${1:-}" = "--tests" ]; then tests=ON; fi
if [ "$tests" = ON ]; then scripts/deps-windows.sh --wine; else scripts/deps-windows.sh; fi

jobs="${VK_JOBS:-$(nproc)}"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
libs="$root/build/windows-libs"
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# Debian ships no MinGW libpng or libjpeg, and the framework uses the system's: both are
# built once, static, from Debian's own source packages into build/windows-libs.
fetch_source() {  # source package -> its unpacked folder under $libs/src
    local pkg="$1" dir
    mkdir -p "$libs/src"
    dir="$(find "$libs/src" -maxdepth 1 -type d -name "$pkg-*" | head -n 1)"
    if [ -z "$dir" ]; then
        # The newest version may be missing from a mirror: try each one listed.
        local v
        for v in $(apt-cache showsrc "$pkg" | sed -n 's/^Version: //p'); do
            (cd "$libs/src" && apt-get source -q "$pkg=$v" >/dev/null) && break
        done
        dir="$(find "$libs/src" -maxdepth 1 -type d -name "$pkg-*" | head -n 1)"
    fi
    [ -n "$dir" ] || { echo "no source package $pkg" >&2; exit 1; }
    echo "$dir"
}

build_library() {  # source package, then its CMake options
    local pkg="$1"
    shift
    [ -f "$libs/prefix/.$pkg" ] && return
    local src
    src="$(fetch_source "$pkg")"
    cmake -S "$src" -B "$libs/build/$pkg" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_INSTALL_PREFIX="$libs/prefix" "${launcher[@]}" "$@"
    cmake --build "$libs/build/$pkg" --parallel "$jobs"
    cmake --install "$libs/build/$pkg"
    touch "$libs/prefix/.$pkg"
}

build_library libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF
if [ ! -f "$libs/prefix/.libjpeg-turbo" ]; then
    build_library libjpeg-turbo -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
    # The framework includes jpeglib.h inside its own namespace after windows.h, whose
    # rpcndr.h already declares `boolean`: declare it here whatever came before, so the
    # framework finds it in that namespace. It also includes the library's internals.
    sed -i -e '/^#ifndef __RPCNDR_H__/d' -e '/^typedef unsigned char boolean;/{n;/^#endif/d}' \
        "$libs/prefix/include/jconfig.h"
    grep -q '^typedef unsigned char boolean;' "$libs/prefix/include/jconfig.h"
    cp "$(fetch_source libjpeg-turbo)/jpegint.h" "$libs/prefix/include/"
fi

# The panel images: the given folder, else drawn by a native build of the drawing program.
panel=()
if [ -n "${VK_PANEL_IMAGES:-}" ]; then
    panel=(-DVK_PANEL_IMAGES="$(realpath "$VK_PANEL_IMAGES")")
elif [ -f resources/CMakeLists.txt ]; then
    scripts/deps.sh
    cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DVK_TESTS=OFF -DVK_BENCH=OFF
    cmake --build build/release --parallel "$jobs" --target vk_panel_images
    ls build/release/resources/panel/*.png >/dev/null 2>&1 || { echo "the panel images were not drawn" >&2; exit 1; }
    panel=(-DVK_PANEL_IMAGES="$root/build/release/resources/panel")
fi

cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DVK_WINDOWS_PREFIX="$libs/prefix" \
      -DCMAKE_BUILD_TYPE=Release -DVK_BENCH=OFF -DVK_TESTS="$tests" "${launcher[@]}" "${panel[@]}"
cmake --build build/windows --parallel "$jobs"

module=build/windows/plugin/Velkora_artefacts/Release/VST3/Velkora.vst3/Contents/x86_64-win/Velkora.vst3
# The module must load on a Windows without MinGW: only system DLLs may be imported.
runtime="$(x86_64-w64-mingw32-objdump -p "$module" | sed -n 's/^\s*DLL Name: //p' |
           grep -iE '^(lib.*|zlib.*)\.dll$' || true)"
if [ -n "$runtime" ]; then
    echo "$module needs MinGW runtime DLLs: $runtime" >&2
    exit 1
fi
echo "Built $module"
