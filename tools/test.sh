#!/usr/bin/env bash
# Builds Kartuvo with its tests (they need GoogleTest) and runs the whole suite.
#   tools/test.sh [build-folder] [extra cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
"tools/prerequisites.sh" --tests
build=${1:-build}
shift || true
cmake -S . -B "$build" -DKARTUVO_TESTS=ON "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
