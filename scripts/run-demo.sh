#!/usr/bin/env bash
# Installs what is missing, builds the viewer and the demo scene, and starts the viewer in the
# demo folder (its working directory). Needs a display (DISPLAY set, e.g. an X server or Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
# The viewer and its demo scene only: the tests and tools are scripts/test.sh's business.
cmake --build build -j"$(nproc 2>/dev/null || echo 2)" --target tessarok demo
cd build/demo
exec ../tessarok
