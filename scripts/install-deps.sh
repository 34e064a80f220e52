#!/usr/bin/env bash
# Installs the Debian packages the client, its tests and its demo need; skips what is present.
set -euo pipefail

VYRO_PACKAGES=(
    cmake ninja-build pkg-config g++ lld
    qt6-base-dev qt6-base-dev-tools qt6-base-private-dev qt6-svg-dev libqt6svg6 libqt6opengl6-dev qt6-qpa-plugins
    libplist-dev libsecret-1-dev libsecret-1-0 gnome-keyring dbus
    libmpv-dev libpulse-dev libssl-dev openssl zlib1g-dev
    libbenchmark-dev
    xvfb xauth libxtst-dev libgl1-mesa-dri fonts-noto-cjk fontconfig xdg-utils
    ffmpeg binutils iproute2 python3 pulseaudio
    clang libclang-rt-14-dev
    desktop-file-utils appstream
)

missing=()
for p in "${VYRO_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
