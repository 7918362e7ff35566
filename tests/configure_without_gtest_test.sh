#!/bin/sh
# Configures the project in a scratch folder as if GoogleTest were not
# installed: the default configuration (the program alone, built as Release,
# the Debian package's Maintainer without a made-up address) must work, and
# one that asks for the tests must stop and say what to install.
#   tests/configure_without_gtest_test.sh <cmake> <source folder>
set -eu
cmake=$1
source=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kartuvo-configure-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
status=0

# No build type from the environment either (CMake 3.22 and later read one).
if ! env -u CMAKE_BUILD_TYPE "$cmake" -S "$source" -B "$scratch/plain" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
     >"$scratch/plain.log" 2>&1; then
  cat "$scratch/plain.log" >&2
  echo "FAIL: the default configuration needs GoogleTest" >&2
  status=1
else
  for setting in CMAKE_BUILD_TYPE:STRING=Release KARTUVO_MAINTAINER:STRING=Kartuvo; do
    if ! grep -qx "$setting" "$scratch/plain/CMakeCache.txt"; then
      echo "FAIL: the default configuration has not $setting but $(grep "^${setting%%=*}=" "$scratch/plain/CMakeCache.txt")" >&2
      status=1
    fi
  done
fi

if "$cmake" -S "$source" -B "$scratch/tests" -DKARTUVO_TESTS=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
   >"$scratch/tests.log" 2>&1; then
  echo "FAIL: KARTUVO_TESTS=ON was configured without GoogleTest" >&2
  status=1
elif ! tr -s ' \n' '  ' <"$scratch/tests.log" | grep -q "need GoogleTest: install libgtest-dev"; then
  cat "$scratch/tests.log" >&2
  echo "FAIL: KARTUVO_TESTS=ON without GoogleTest does not say what to install" >&2
  status=1
fi
[ "$status" -ne 0 ] || echo "the program configures without GoogleTest, as Release; the tests ask for it"
exit "$status"
