#!/bin/sh
# Installs a build with `cmake --install --strip` into a scratch prefix,
# checks the files it installs, that the program lost its symbols and debug
# information, and runs the installed program in a fresh catalogue folder.
# Skipped (exit status 77) without readelf, which tells a stripped program.
#   tests/install_strip_test.sh <cmake> <build folder> <source folder>
set -eu
cmake=$1
build=$2
source=$3

if ! command -v readelf >/dev/null 2>&1; then
  echo "skipped: readelf is not installed" >&2
  exit 77
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kartuvo-install-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

prefix=$scratch/prefix
if ! "$cmake" --install "$build" --prefix "$prefix" --strip >"$scratch/install.log" 2>&1; then
  cat "$scratch/install.log" >&2
  echo "FAIL: cmake --install --strip failed" >&2
  exit 1
fi

(cd "$prefix" && find . -type f | sort) >"$scratch/files"
sort >"$scratch/files.expected" <<'LIST'
./bin/kartuvo
./share/doc/kartuvo/README.md
./share/doc/kartuvo/copyright
./share/man/man1/kartuvo.1.gz
LIST
if ! cmp -s "$scratch/files.expected" "$scratch/files"; then
  fail "the installed files differ from what is expected:"
  diff "$scratch/files.expected" "$scratch/files" >&2 || true
fi

program=$prefix/bin/kartuvo
[ -x "$program" ] || fail "bin/kartuvo is not an executable file"
if readelf -S "$program" | grep -E '\.symtab|\.debug' >"$scratch/sections"; then
  fail "bin/kartuvo keeps sections a stripped program has not: $(tr -s ' \n' ' ' <"$scratch/sections")"
fi
cmp -s "$source/README.md" "$prefix/share/doc/kartuvo/README.md" || fail "README.md differs"

# The stripped program still runs: -ENGLISH in a fresh catalogue folder.
catalogue=$scratch/catalogue
mkdir -p "$catalogue/system" "$catalogue/inbox" "$catalogue/know"
status=0
(cd "$catalogue" && "$program" -ENGLISH </dev/null >"$scratch/out" 2>"$scratch/err") || status=$?
[ "$status" -eq 0 ] || fail "kartuvo -ENGLISH: exit status $status"
printf 'KARTUVO is now in English mode\r\n' >"$scratch/first.expected"
head -n 1 "$scratch/out" | cmp -s "$scratch/first.expected" - || fail "kartuvo -ENGLISH printed: $(head -n 1 "$scratch/out")"
printf 'ENGLISH\r\n' | cmp -s - "$catalogue/system/lang.dat" || fail "system/lang.dat is not ENGLISH CR LF"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed on the installation of $build" >&2
  exit 1
fi
echo "cmake --install --strip: files, a stripped program, and it runs"
