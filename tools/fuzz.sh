#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time.
#   tools/fuzz.sh [build-folder] [seconds-per-target] [extra cmake options...]
# Without clang++ or libFuzzer it prints the reason and exits 0.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${2:-15}
shift 2 2>/dev/null || shift $#
compiler=${KARTUVO_FUZZ_CXX:-clang++}
if ! command -v "$compiler" >/dev/null 2>&1; then
  echo "fuzz: skipped: $compiler not found (install clang and libclang-rt-dev)"
  exit 0
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf '%s\n' '#include <cstdint>' '#include <cstddef>' \
  'extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }' >"$probe/probe.cpp"
if ! "$compiler" -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" >"$probe/log" 2>&1; then
  echo "fuzz: skipped: $compiler cannot link -fsanitize=fuzzer (libFuzzer missing):"
  sed 's/^/  /' "$probe/log" | head -5
  exit 0
fi
# With debug information, so that a sanitizer's report names the lines.
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKARTUVO_TESTS=OFF \
  -DKARTUVO_FUZZ=ON -DKARTUVO_FUZZ_SECONDS="$seconds" "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
# -V keeps each target's final figures (stat::number_of_executed_units).
status=0
ctest --test-dir "$build" -L fuzz -j"$(nproc)" -V >"$build/fuzz.log" 2>&1 || status=$?
grep -E 'stat::number_of_executed_units|Test +#|tests passed|property broken|ERROR:|SUMMARY' "$build/fuzz.log" || true
grep -E 'stat::number_of_executed_units' "$build/fuzz.log" |
  awk '{ total += $NF } END { print "fuzz: " total " inputs executed in all" }'
if [ "$status" -ne 0 ]; then
  echo "fuzz: a target failed; its input is in $build/tests/fuzz/crash-*; the whole log is $build/fuzz.log"
fi
exit "$status"
