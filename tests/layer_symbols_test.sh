#!/bin/sh
# Each layer's library needs at link time only what it defines itself or
# what the layers below it define: a symbol that a library leaves undefined
# and that some other layer of the program defines must come from one of the
# layers it sits on. (What no layer defines is the C and C++ libraries'.)
#   tests/layer_symbols_test.sh <nm> <manifest>
# The manifest (tests/layering.cmake) has one line per layer:
#   <layer> <its library> <the layers it links directly>...
set -eu
nm=$1
manifest=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/kartuvo-symbols-XXXXXX")
trap 'rm -rf "$work"' EXIT

while read -r layer library below; do
  "$nm" --defined-only -g "$library" 2>/dev/null | awk 'NF >= 3 && $2 != "U" && $2 != "w" && $2 != "v" { print $3 }' |
    sort -u >"$work/$layer.defined"
  "$nm" -u "$library" 2>/dev/null | awk '{ print $NF }' | sort -u >"$work/$layer.undefined"
  echo "$below" >"$work/$layer.below"
done <"$manifest"

# The layers below a layer, all the way down.
below() {
  for direct in $(cat "$work/$1.below"); do
    [ -f "$work/$direct.defined" ] || continue
    echo "$direct"
    below "$direct"
  done
}

cat "$work"/*.defined | sort -u >"$work/all.defined"
status=0
while read -r layer library rest; do
  : >"$work/$layer.reach"
  for lower in $(below "$layer" | sort -u); do cat "$work/$lower.defined" >>"$work/$layer.reach"; done
  cat "$work/$layer.defined" >>"$work/$layer.reach"
  sort -u -o "$work/$layer.reach" "$work/$layer.reach"
  # Undefined here, defined by some layer, but by none within reach.
  comm -12 "$work/$layer.undefined" "$work/all.defined" | comm -23 - "$work/$layer.reach" >"$work/$layer.missing"
  if [ -s "$work/$layer.missing" ]; then
    echo "FAIL: $layer needs $(wc -l <"$work/$layer.missing") symbols that only layers above or beside it define:" >&2
    sed 's/^/  /' "$work/$layer.missing" | c++filt >&2 2>/dev/null || sed 's/^/  /' "$work/$layer.missing" >&2
    status=1
  else
    echo "$layer needs nothing from above"
  fi
done <"$manifest"
exit $status
