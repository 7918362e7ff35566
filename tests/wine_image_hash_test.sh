#!/bin/sh
# The Windows build's whole-file SHA-1 and CRC-32 under Wine: the hash
# program built for Windows (kartuvo_hash_speed.exe, the program's own
# hashFile) against the standard test vectors and against sha1sum and gzip's
# CRC-32 of files around the size of one read.
#   tests/wine_image_hash_test.sh <wine loader> <kartuvo_hash_speed.exe>
set -eu
wine=$1
exe=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kartuvo-wine-hash-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0

check() {  # file, expected "sha1 crc32 size"
  actual=$("$wine" "$exe" "$1" 0 </dev/null 2>"$scratch/err" | tr -d '\r') || true
  if [ "$actual" != "$2" ]; then
    echo "FAIL: $(basename "$1"): expected '$2', got '$actual'" >&2
    cat "$scratch/err" >&2
    failures=$((failures + 1))
  fi
}

printf '' >"$scratch/empty"
check "$scratch/empty" "da39a3ee5e6b4b0d3255bfef95601890afd80709 00000000 0"
printf 'abc' >"$scratch/abc"
check "$scratch/abc" "a9993e364706816aba3e25717850c26c9cd0d89d 352441c2 3"
printf '123456789' >"$scratch/check"
check "$scratch/check" "f7c3bc1d808e04732adf679965ccc34ca7ae3441 cbf43926 9"
head -c 1000000 /dev/zero | tr '\0' a >"$scratch/million"
check "$scratch/million" "34aa973cd4c4daa4f61eeb2bdbad27316534016f dc25bfbc 1000000"

# Varied bytes: one read's size, one byte less and more, several reads.
head -c 1048593 /dev/urandom >"$scratch/random"
for size in 262143 262144 262145 1048593; do
  head -c "$size" "$scratch/random" >"$scratch/part$size"
  sha1=$(sha1sum "$scratch/part$size" | cut -d' ' -f1)
  # The last 8 bytes of gzip's output: the CRC-32 and the size, little-endian.
  crc=$(gzip -c "$scratch/part$size" | tail -c 8 | head -c 4 | od -An -tx1 |
        awk '{ printf "%s%s%s%s", $4, $3, $2, $1 }')
  check "$scratch/part$size" "$sha1 $crc $size"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures file(s) hashed wrong under Wine" >&2
  exit 1
fi
echo "kartuvo_hash_speed.exe: the digests of every file are right under Wine"
