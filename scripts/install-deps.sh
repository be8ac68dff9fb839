#!/usr/bin/env bash
# Installs every Debian package the project needs, when missing. Idempotent, no prompts.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config
    libgtest-dev libbenchmark-dev
    qt6-base-dev qt6-serialport-dev qt6-svg-dev libgl-dev
    libtelnet-dev libvterm-dev libsimpleini-dev libfontconfig-dev
    fonts-nanum-coding fonts-nanum
    socat ser2net
    clang libclang-rt-14-dev clang-format
    xvfb xauth
    dbus at-spi2-core gir1.2-atspi-2.0 python3-gi
    desktop-file-utils appstream man-db groff-base dpkg-dev file
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
