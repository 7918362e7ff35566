#!/usr/bin/env bash
# Builds Kartuvo with its tests (they need GoogleTest) and runs the whole suite.
#   tools/test.sh [build-folder] [extra cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
"tools/prerequisites.sh" --tests
build=${1:-build}
shift || true
# Warnings stop only the builds that ask for it (.ci/run: -DKARTUVO_WERROR=ON).
cmake -S . -B "$build" -DKARTUVO_TESTS=ON -DKARTUVO_WERROR=OFF "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
