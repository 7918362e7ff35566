#!/bin/sh
# Makes the Debian package of a build with cpack, checks its metadata and
# its files, unpacks it into a scratch folder and runs the packaged program
# there in a fresh catalogue folder. Skipped (exit status 77) without dpkg-deb.
#   tests/debian_package_test.sh <cpack> <build folder> <source folder> <version> <maintainer>
set -eu
cpack=$1
build=$2
source=$3
version=$4
maintainer=$5

if ! command -v dpkg-deb >/dev/null 2>&1; then
  echo "skipped: dpkg-deb is not installed" >&2
  exit 77
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kartuvo-deb-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
expect_equal() {  # what, expected, actual
  [ "$2" = "$3" ] || fail "$1: expected '$2', got '$3'"
}

if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  echo "FAIL: cpack -G DEB failed" >&2
  exit 1
fi

architecture=
if command -v dpkg >/dev/null 2>&1; then
  architecture=$(dpkg --print-architecture)
fi
set -- "$scratch"/out/*.deb
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  ls -l "$scratch/out" >&2
  echo "FAIL: cpack did not make exactly one .deb" >&2
  exit 1
fi
deb=$1
if [ -n "$architecture" ]; then
  expect_equal "package file name" "kartuvo_${version}_${architecture}.deb" "$(basename "$deb")"
fi

# Metadata.
field() { dpkg-deb -f "$deb" "$1"; }
expect_equal Package kartuvo "$(field Package)"
expect_equal Version "$version" "$(field Version)"
if [ -n "$architecture" ]; then
  expect_equal Architecture "$architecture" "$(field Architecture)"
fi
expect_equal Section utils "$(field Section)"
expect_equal Priority optional "$(field Priority)"
# The MSX software database that names the images it knows.
expect_equal Suggests openmsx-data "$(field Suggests)"
# The name the build was given: the project's name alone, no made-up
# address, unless -DKARTUVO_MAINTAINER names someone.
expect_equal Maintainer "$maintainer" "$(field Maintainer)"
description=$(field Description)
expect_equal "Description, short text" "catalogue keeper for MSX cartridge ROM images" \
  "$(printf '%s\n' "$description" | sed -n 1p)"
long_lines=$(printf '%s\n' "$description" | sed 1d | grep -c '^ [^ ]' || true)
[ "$long_lines" -ge 3 ] || fail "Description has no long text: '$description'"
if printf '%s\n' "$description" | sed 1d | grep -qF " $(printf '%s\n' "$description" | sed -n 1p)"; then
  fail "the long text of Description repeats the short text"
fi
if printf '%s\n' "$description" | sed 1d | grep -q '^[^ ]'; then
  fail "Description has a long-text line that does not start with a blank"
fi
if command -v dpkg-shlibdeps >/dev/null 2>&1; then
  case $(field Depends) in
    *libc6*) ;;
    *) fail "Depends does not name the C library: '$(field Depends)'" ;;
  esac
fi

# The files, their modes and owners.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort >"$scratch/files"
cat >"$scratch/files.expected" <<'LIST'
-rw-r--r-- root/root ./usr/share/doc/kartuvo/README.md
-rw-r--r-- root/root ./usr/share/doc/kartuvo/copyright
-rw-r--r-- root/root ./usr/share/man/man1/kartuvo.1.gz
-rwxr-xr-x root/root ./usr/bin/kartuvo
LIST
sort -o "$scratch/files.expected" "$scratch/files.expected"
if ! cmp -s "$scratch/files.expected" "$scratch/files"; then
  fail "the package's files differ from what is expected:"
  diff "$scratch/files.expected" "$scratch/files" >&2 || true
fi

# Their contents; the program without its symbols.
root=$scratch/root
dpkg-deb -x "$deb" "$root"
if command -v readelf >/dev/null 2>&1 && readelf -S "$root/usr/bin/kartuvo" | grep -qE '\.symtab|\.debug'; then
  fail "usr/bin/kartuvo is not stripped"
fi
# The hashing and XML libraries the program is linked with are named in
# Depends, so that installing the package brings them along.
if command -v dpkg-shlibdeps >/dev/null 2>&1 && command -v readelf >/dev/null 2>&1; then
  needed=$(readelf -d "$root/usr/bin/kartuvo" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  for pair in libgcrypt.so.20:libgcrypt20 libz.so.1:zlib1g libexpat.so.1:libexpat1; do
    library=${pair%%:*}
    package=${pair#*:}
    if printf '%s\n' "$needed" | grep -qxF "$library"; then
      case ", $(field Depends)" in
        *", $package "* | *", $package,"* | *", $package") ;;
        *) fail "the program needs $library but Depends does not name $package: '$(field Depends)'" ;;
      esac
    fi
  done
fi
cmp -s "$source/README.md" "$root/usr/share/doc/kartuvo/README.md" || fail "README.md differs"
cmp -s "$source/LICENSE" "$root/usr/share/doc/kartuvo/copyright" || fail "copyright is not LICENSE"
if ! gzip -dc "$root/usr/share/man/man1/kartuvo.1.gz" | cmp -s "$source/doc/kartuvo.1" -; then
  fail "kartuvo.1.gz does not hold doc/kartuvo.1"
fi

# The packaged program in a fresh catalogue folder: -ENGLISH, then -?.
catalogue=$scratch/catalogue
mkdir -p "$catalogue/system" "$catalogue/inbox" "$catalogue/know"
summary='\r\n\r\n\r\nKartuvo 1.4.b.   (11/12/2000)\r\nMSX cartridge ROM catalogue keeper\r\nFree software under the MIT licence\r\nKartuvo developers\r\n\r\nROMS on database: 0 \r\n'
run() {  # name, expected standard output (backslash escapes), arguments...
  name=$1
  expected=$2
  shift 2
  status=0
  (cd "$catalogue" && "$root/usr/bin/kartuvo" "$@" <"/dev/null" >"$scratch/$name.out" 2>"$scratch/$name.err") || status=$?
  expect_equal "exit status of kartuvo $*" 0 "$status"
  printf '%b' "$expected" >"$scratch/$name.expected"
  if ! cmp -s "$scratch/$name.expected" "$scratch/$name.out"; then
    fail "standard output of kartuvo $* differs:"
    od -c "$scratch/$name.out" | head -40 >&2
  fi
  if [ -s "$scratch/$name.err" ]; then
    fail "kartuvo $* wrote on standard error:"
    cat "$scratch/$name.err" >&2
  fi
}
run english "KARTUVO is now in English mode\r\n$summary" -ENGLISH
run help "\
-?               Shows help\r\n\
-ADD             ADD ROMS to data base\r\n\
-RENAME          Rename all ROMS of INBOX folder\r\n\
-EDIT            Edit a ROM name of database\r\n\
-LIST            Make a list of ROMS on database\r\n\
-SHORT           Short database\r\n\
-SPANISH         Set language to Spanish\r\n\
-ENGLISH         Set language to English\r\n\
-CHECK           Check the ROMS of KNOW folder\r\n\
-AUTO            ADD the ROMS the software database knows\r\n$summary" "-?"
expect_equal "system/lang.dat" "ENGLISH" "$(tr -d '\r' <"$catalogue/system/lang.dat")"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed on $deb" >&2
  exit 1
fi
echo "$(basename "$deb"): metadata, files and the packaged program are right"
