#!/usr/bin/env bash
# Installs the system packages, builds everything in Release and installs Quirvale.clap
# into ~/.clap. Run from anywhere; the build goes to ./build of the project.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi

PACKAGES=(
    build-essential cmake ninja-build pkg-config ccache git
    libgtest-dev libgmock-dev libbenchmark-dev
    juce-modules-source dpf-source fonts-open-sans
    libfreetype-dev libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev
    libgl-dev libasound2-dev libpng-dev libjpeg-dev libvorbis-dev libogg-dev
    libzita-convolver-dev
    xvfb xauth x11-utils
    clang libclang-rt-14-dev
)
missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$PWD"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"
cmake --install build
