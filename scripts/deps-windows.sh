#!/usr/bin/env bash
# Installs what the Windows cross build needs, where missing: Debian's MinGW-w64 compiler
# (posix threads), its tools and static zlib, the googletest sources, and the source
# archive entries from which libpng and libjpeg are built for the target.
# With --wine it also installs Wine and a virtual display, to run the Windows test programs.
set -euo pipefail
packages=(build-essential cmake dpkg-dev juce-modules-source googletest
          g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev)
[ "${1:-}" = "--wine" ] && packages+=(wine wine64 xvfb xauth)

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

# apt-get source needs a deb-src entry for each archive the binary packages come from.
update=0
if ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed -E 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
            "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
    else
        grep -hE '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
            "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/debian-src.list >/dev/null
    fi
    update=1
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ] || [ "$update" -eq 1 ]; then
    "${sudo_cmd[@]}" apt-get update
fi
if [ ${#missing[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
