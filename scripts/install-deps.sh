#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and runs with. Safe to run again.
set -euo pipefail

packages=(
  g++ cmake make pkg-config file
  libsdl2-dev libstb-dev zlib1g-dev libisal-dev libfast-float-dev
  googletest libgtest-dev libbenchmark-dev
  clang libclang-rt-dev
  libassimp-dev
  # The GL device: the GLES 3 and EGL headers, EGL on Mesa for the headless host (libegl-mesa0
  # does not pull the driver itself), GLX for the SDL window.
  libegl-dev libgl-dev libgles-dev
  libegl1 libegl-mesa0 libgl1-mesa-dri libgbm1 libgl1 libglx0 libglx-mesa0
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  xvfb xauth xfonts-base xdotool x11-utils imagemagick python3 python3-xlib
  # The web build (scripts/web-demo.sh) and its test in a real browser.
  emscripten dpkg-dev chromium python3-websocket python3-pil
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
