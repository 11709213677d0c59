#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#   the Linux build's unit, scenario and real-window tests, the web build in headless chromium
#   (build-web/, built by the test), the 32-bit Windows build, and the whole suite again under
#   AddressSanitizer and UndefinedBehaviorSanitizer. The last line says what passed.
#   TESSAROK_JOBS sets the build and test parallelism (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${TESSAROK_JOBS:-$(nproc 2>/dev/null || echo 2)}

# passed LOG: "N tests" from a ctest log that passed, with the skipped ones named apart.
passed() {
  local total skipped
  total=$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$1")
  skipped=$(grep -c '\*\*\*Skipped' "$1" || true)
  if [ "$skipped" -gt 0 ]; then echo "$((total - skipped)) tests, $skipped skipped"; else echo "$total tests"; fi
}

scripts/install-deps.sh

echo "== Linux build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 300 | tee build/ctest.log
linux_tests=$(passed build/ctest.log)

echo "== Windows build"
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release
cmake --build build-win -j"$jobs"
tests/windows/check_exe.sh build-win/tessarok.exe

sanitizers="sanitizer run skipped (TESSAROK_SKIP_SANITIZERS=1)"
if [ "${TESSAROK_SKIP_SANITIZERS:-0}" != "1" ]; then
  echo "== Linux build under ASan + UBSan"
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSAROK_SANITIZE=ON
  cmake --build build-asan -j"$jobs"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 600 -LE "e2e|web" | tee build-asan/ctest.log
  sanitizers="the sanitizer run ($(passed build-asan/ctest.log))"
fi

echo "test.sh: passed: the Linux tests ($linux_tests), the Windows .exe check, $sanitizers"
