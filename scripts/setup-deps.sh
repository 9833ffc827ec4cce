#!/usr/bin/env bash
# Installs every Debian package needed to build, run and test TARVO.
# Quick and quiet when everything is already present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qtbase5-dev qtbase5-dev-tools qttools5-dev-tools qttools5-dev
  libqt5websockets5-dev libqt5svg5-dev qt5-image-formats-plugins
  libopencv-dev libtbb-dev libcfitsio-dev fitsverify
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  nlohmann-json3-dev
  python3-astropy python3-numpy python3-pil
  xvfb xauth imagemagick xdotool
  fonts-dejavu-core fonts-liberation fonts-noto-cjk fonts-wine
  clang-format-14 ccache
  ffmpeg
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
