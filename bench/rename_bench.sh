#!/usr/bin/env bash
# Speed of -RENAME on a whole collection against the bare file work.
#
#   bench/rename_bench.sh [COUNT] [ROUNDS]        (defaults: 10000 images, 3 rounds)
#
# Builds a catalogue folder of COUNT images with a record for each, then, on
# fresh copies of it, times `kartuvo -RENAME` and the bare work of the same
# move (open each image, read its four 16-byte samples, rename it into know/).
# Prints the best time of each and their ratio. KARTUVO=path picks the program
# (default: a Release build in build-bench/); IMAGE_SIZE=bytes sets the image
# size (default 16384).
set -euo pipefail
cd "$(dirname "$0")/.."

count=${1:-10000}
rounds=${2:-3}
size=${IMAGE_SIZE:-16384}

if [ -z "${KARTUVO:-}" ]; then
  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKARTUVO_TESTS=OFF >/dev/null
  cmake --build build-bench -j4 --target kartuvo >/dev/null
  KARTUVO=$PWD/build-bench/kartuvo
fi

work=$(mktemp -d /tmp/kartuvo-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
${CXX:-c++} -O2 -std=c++20 -o "$work/rename_bench" bench/rename_bench.cpp
"$work/rename_bench" make "$work/template" "$count" "$size"

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.6f", b - a }'; }
less() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }
best_kartuvo=""
best_bare=""
for round in $(seq 1 "$rounds"); do
  cp -a "$work/template" "$work/run"
  sync
  start=$(now)
  (cd "$work/run" && "$KARTUVO" -RENAME </dev/null >/dev/null)
  end=$(now)
  t=$(elapsed "$start" "$end")
  moved=$(find "$work/run/know" -type f | wc -l)
  if [ "$moved" -ne "$count" ]; then
    echo "kartuvo -RENAME moved $moved of $count images" >&2
    exit 1
  fi
  rm -rf "$work/run"

  cp -a "$work/template" "$work/bare"
  sync
  start=$(now)
  "$work/rename_bench" bare "$work/bare" 2>/dev/null
  end=$(now)
  b=$(elapsed "$start" "$end")
  rm -rf "$work/bare"

  printf 'round %d: kartuvo -RENAME %.3f s, bare file work %.3f s\n' "$round" "$t" "$b"
  if [ -z "$best_kartuvo" ] || less "$t" "$best_kartuvo"; then best_kartuvo=$t; fi
  if [ -z "$best_bare" ] || less "$b" "$best_bare"; then best_bare=$b; fi
done

printf '%d images, %d records, %d bytes each\n' "$count" "$count" "$size"
printf 'kartuvo -RENAME:  %.3f s\n' "$best_kartuvo"
printf 'bare file work:   %.3f s\n' "$best_bare"
printf 'ratio:            %s\n' "$(awk -v a="$best_kartuvo" -v b="$best_bare" 'BEGIN { printf "%.2f", a / b }')"
