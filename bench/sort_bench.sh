#!/usr/bin/env bash
# Speed of -SHORT.
#
#   bench/sort_bench.sh [COUNT] [REDIRECTED_COUNT] [ROUNDS]
#                                   (defaults: 100000, 3000, 3 rounds)
#
# Times `kartuvo -SHORT` on a shuffled database of COUNT records
#  - at a terminal (a pseudo-terminal made by script(1)), all names distinct;
#  - at a terminal, with only COUNT / 100 distinct names (many equal keys);
#  - with standard output redirected to /dev/null, on REDIRECTED_COUNT records,
#    where every one of the n (n + 1) / 2 progress lines is written.
# Each result is checked (records in name order, every signature once) and
# the best time of the rounds is printed. KARTUVO=path picks the program
# (default: a Release build in build-bench/).
set -euo pipefail
cd "$(dirname "$0")/.."

count=${1:-100000}
redirected=${2:-3000}
rounds=${3:-3}

if [ -z "${KARTUVO:-}" ]; then
  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKARTUVO_TESTS=OFF >/dev/null
  cmake --build build-bench -j4 --target kartuvo >/dev/null
  KARTUVO=$PWD/build-bench/kartuvo
fi
command -v script >/dev/null || { echo "script(1) is needed for the terminal runs" >&2; exit 1; }

work=$(mktemp -d /tmp/kartuvo-sort-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
${CXX:-c++} -O2 -std=c++20 -o "$work/sort_bench" bench/sort_bench.cpp

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.6f", b - a }'; }
less() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }

# bench LABEL COUNT NAMES terminal|redirected
bench() {
  local label=$1 n=$2 names=$3 where=$4 best="" t start end
  rm -rf "$work/template"
  "$work/sort_bench" make "$work/template" "$n" "$names"
  for round in $(seq 1 "$rounds"); do
    rm -rf "$work/run"
    cp -a "$work/template" "$work/run"
    sync
    start=$(now)
    if [ "$where" = terminal ]; then
      (cd "$work/run" && script -qec "$KARTUVO -SHORT" /dev/null </dev/null >/dev/null)
    else
      (cd "$work/run" && "$KARTUVO" -SHORT </dev/null >/dev/null)
    fi
    end=$(now)
    t=$(elapsed "$start" "$end")
    "$work/sort_bench" check "$work/run" "$n" || { echo "$label: wrong result" >&2; exit 1; }
    if [ -z "$best" ] || less "$t" "$best"; then best=$t; fi
  done
  printf '%-52s %.3f s\n' "$label:" "$best"
}

bench "$count records, distinct names, at a terminal" "$count" "$count" terminal
bench "$count records, $((count / 100)) names, at a terminal" "$count" $((count / 100)) terminal
lines=$((redirected * (redirected + 1) / 2))
bench "$redirected records redirected ($lines lines)" "$redirected" "$redirected" redirected
