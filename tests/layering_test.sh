#!/bin/sh
# One layer's probes (tests/layering.cmake): <probe>_forbidden includes a
# header of a layer not below it and must fail for that header alone;
# <probe>_allowed includes one below it and must build.
#   tests/layering_test.sh <cmake> <build folder> <probe> <forbidden header>
# Or: every include of the program's sources names a header without a folder,
# so that only the include path decides what a layer sees. (The tests'
# helpers of tests/support sit outside the layers and keep their folder.)
#   tests/layering_test.sh --flat-includes <src folder>
set -eu
if [ "$1" = --flat-includes ]; then
  if grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*/' "$2" | grep -v '"support/'; then
    echo "FAIL: the includes above name a folder; a layer's headers are found by its include path" >&2
    exit 1
  fi
  echo "every include names its header alone"
  exit 0
fi
cmake=$1
build=$2
probe=$3
header=$4
log=$(mktemp "${TMPDIR:-/tmp}/kartuvo-layering-XXXXXX")
trap 'rm -f "$log"' EXIT

if ! "$cmake" --build "$build" --target "${probe}_allowed" >"$log" 2>&1; then
  cat "$log" >&2
  echo "FAIL: ${probe}_allowed does not build: the probe itself is broken" >&2
  exit 1
fi
if "$cmake" --build "$build" --target "${probe}_forbidden" >"$log" 2>&1; then
  echo "FAIL: ${probe}_forbidden built: $header is visible to a layer below it" >&2
  exit 1
fi
if ! grep -q "$header: No such file or directory\|'$header' file not found" "$log"; then
  cat "$log" >&2
  echo "FAIL: ${probe}_forbidden failed, but not for want of $header" >&2
  exit 1
fi
echo "$header is out of ${probe#layer_probe_}'s reach"
