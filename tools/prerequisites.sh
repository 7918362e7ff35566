#!/usr/bin/env bash
# Checks what building Kartuvo needs and, on Debian or Ubuntu, installs what
# is missing with apt-get (as root, or through sudo).
#   tools/prerequisites.sh           the program: a C++20 compiler, make, CMake 3.20+,
#                                    libgcrypt and zlib (whole-image SHA-1 and CRC-32),
#                                    expat (reading the MSX software database)
#   tools/prerequisites.sh --tests   the test suite as well: GoogleTest, and openMSX's
#                                    software database (openmsx-data), which a test reads
#   tools/prerequisites.sh --windows the Windows build and its tests: MinGW-w64
#                                    (posix threads), libgcrypt and zlib built
#                                    for it, and Wine, on x86-64 Debian
set -euo pipefail

tests=no
windows=no
case ${1:-} in
  --tests) tests=yes ;;
  --windows) windows=yes ;;
  "") ;;
  *) echo "usage: $0 [--tests | --windows]" >&2; exit 2 ;;
esac

missing=()
command -v g++ >/dev/null 2>&1 || command -v c++ >/dev/null 2>&1 || missing+=(g++)
command -v make >/dev/null 2>&1 || missing+=(make)
if command -v cmake >/dev/null 2>&1; then
  version=$(cmake --version | sed -n '1s/^cmake version \([0-9][0-9]*\)\.\([0-9][0-9]*\).*/\1 \2/p')
  read -r major minor <<<"${version:-0 0}"
  if [ "$major" -lt 3 ] || { [ "$major" -eq 3 ] && [ "$minor" -lt 20 ]; }; then
    echo "Kartuvo needs CMake 3.20 or newer; this one is $(cmake --version | head -n 1)." >&2
    exit 1
  fi
else
  missing+=(cmake)
fi
# A header found under one of the prefixes (the multiarch folder included).
have_header() {  # header, prefixes...
  local header=$1 prefix
  shift
  for prefix in "$@"; do
    if [ -n "$prefix" ] && { [ -f "$prefix/include/$header" ] ||
         compgen -G "$prefix/include/*-linux-gnu*/$header" >/dev/null; }; then
      return 0
    fi
  done
  return 1
}
IFS=: read -r -a prefixes <<<"/usr:/usr/local:${CMAKE_PREFIX_PATH:-}"
have_header gcrypt.h "${prefixes[@]}" || missing+=(libgcrypt20-dev)
have_header zlib.h "${prefixes[@]}" || missing+=(zlib1g-dev)
have_header expat.h "${prefixes[@]}" || missing+=(libexpat1-dev)
if [ "$tests" = yes ]; then
  gtest=no
  for prefix in "${prefixes[@]}"; do
    if [ -n "$prefix" ] && [ -f "$prefix/include/gtest/gtest.h" ]; then gtest=yes; fi
  done
  [ "$gtest" = yes ] || missing+=(libgtest-dev)
  # The data alone; --no-install-recommends below keeps the emulator out.
  [ -f /usr/share/openmsx/softwaredb.xml ] || missing+=(openmsx-data)
fi

if [ "$windows" = yes ]; then
  command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 || missing+=(g++-mingw-w64-x86-64-posix)
  # Linked statically into kartuvo.exe.
  mingw=/usr/x86_64-w64-mingw32/lib
  [ -f "$mingw/libgcrypt.a" ] || missing+=(libgcrypt-mingw-w64-dev)
  [ -f "$mingw/libgpg-error.a" ] || missing+=(libgpg-error-mingw-w64-dev)
  [ -f "$mingw/libz.a" ] || missing+=(libz-mingw-w64-dev)
  # Debian puts the 64-bit loader beside the libraries, not on the PATH.
  [ -x /usr/lib/wine/wine64 ] || command -v wine64 >/dev/null 2>&1 || missing+=(wine64)
fi

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Kartuvo needs: ${missing[*]}" >&2
if ! command -v apt-get >/dev/null 2>&1; then
  echo "Install them with your system's package manager, then run this again." >&2
  exit 1
fi
if [ "$(id -u)" -eq 0 ]; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
elif command -v sudo >/dev/null 2>&1; then
  sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "There is no sudo here and you are not root: ask the machine's administrator to run" >&2
  echo "  apt-get install ${missing[*]}" >&2
  echo "(as root), then run this again." >&2
  exit 1
fi
