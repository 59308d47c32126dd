#!/usr/bin/env bash
# Installs every Debian package the build, tests, benchmarks and fuzzers need.
# Safe to run again: packages already present are left alone.
set -euo pipefail

PACKAGES=(
    build-essential g++ cmake ninja-build pkg-config git ccache
    clang llvm libclang-rt-14-dev clang-format
    libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-l10n-tools libgl-dev
    libtinyxml-dev
    gsoap libgsoap-dev libssl-dev openssl
    libcurl4-openssl-dev
    libzip-dev
    libboost-dev
    libopencv-dev
    iproute2 util-linux procps
    locales
    xvfb xauth xdotool imagemagick openbox x11-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: all packages present"
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
