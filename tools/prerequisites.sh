#!/usr/bin/env bash
# Checks what building Kartuvo needs (a C++20 compiler, CMake 3.20+, GoogleTest)
# and, on Debian or Ubuntu, installs what is missing with apt-get.
set -euo pipefail

missing=()
command -v g++ >/dev/null 2>&1 || missing+=(g++)
command -v make >/dev/null 2>&1 || missing+=(make)
command -v cmake >/dev/null 2>&1 || missing+=(cmake)
if [ ! -f /usr/include/gtest/gtest.h ] && [ ! -f /usr/local/include/gtest/gtest.h ]; then
  missing+=(libgtest-dev)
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
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
elif command -v sudo >/dev/null 2>&1; then
  sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
else
  echo "Run as root: apt-get install ${missing[*]}" >&2
  exit 1
fi
