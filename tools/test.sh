#!/usr/bin/env bash
# Builds Kartuvo and runs the whole test suite.
#   tools/test.sh [build-folder] [extra cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
"tools/prerequisites.sh"
build=${1:-build}
shift || true
cmake -S . -B "$build" -DKARTUVO_TESTS=ON "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
