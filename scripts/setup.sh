#!/usr/bin/env bash
# Installs every build and run-time dependency of Lanterrow from Debian packages, then builds
# OpenShadingLanguage from its release source into a cache shared by the machine's clones
# (scripts/openshadinglanguage.sh). A quick no-op when everything is already installed.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    build-essential cmake ninja-build pkg-config python3 python3-dev
    libboost-dev libboost-filesystem-dev libboost-thread-dev libboost-regex-dev
    libboost-date-time-dev libboost-system-dev libboost-chrono-dev libboost-python-dev
    libxerces-c-dev zlib1g-dev libminizip-dev liblz4-dev libstb-dev libeigen3-dev
    libopenimageio-dev openimageio-tools libopenexr-dev libimath-dev libopencolorio-dev
    libembree-dev libkseexpr-dev qtbase5-dev qtbase5-dev-tools libqt5opengl5-dev
    fonts-roboto-unhinted adwaita-icon-theme
    llvm-15-dev libclang-15-dev clang-15 libpugixml-dev flex bison
    xvfb xauth x11-utils libgl1-mesa-dri
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -ne 0 ]; then
    echo "installing: ${missing[*]}"
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

scripts/openshadinglanguage.sh
