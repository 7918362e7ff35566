#!/usr/bin/env bash
# The Windows build and its end-to-end tests under Wine: installs MinGW-w64
# and Wine where they are missing (tools/prerequisites.sh --windows), builds
# kartuvo.exe and its zip with the test suite, and runs the cases of CTest
# label "wine".
#   tools/wine_tests.sh [build-folder]
# A machine that cannot run Windows programs (not x86-64 Linux) skips this
# and says why; on one that can, a failed install fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ "$(uname -s)" != Linux ] || [ "$(uname -m)" != x86_64 ]; then
  echo "wine_tests: skipped: Wine runs the 64-bit Windows build on x86-64 Linux only, this is $(uname -s) $(uname -m)"
  exit 0
fi
if ! command -v apt-get >/dev/null 2>&1 && ! command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1; then
  echo "wine_tests: skipped: no apt-get to install MinGW-w64 and Wine with, and they are not installed"
  exit 0
fi
tools/prerequisites.sh --tests
tools/prerequisites.sh --windows
cmake -S . -B "$build" -DKARTUVO_TESTS=ON -DKARTUVO_WINE_TESTS=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" -L wine --output-on-failure -j"$(nproc)"
