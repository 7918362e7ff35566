#!/bin/sh
# Lints the man page: mandoc -T lint where mandoc is installed, else the
# warnings of man (man-db) or of groff itself. Any warning fails the test;
# with none of these tools the test is skipped (exit status 77). Where groff
# is installed, the page is also set for terminals of 40 and 60 columns.
#   tests/man_page_lint.sh doc/kartuvo.1
set -u
page=$1
[ -r "$page" ] || { echo "no man page at $page" >&2; exit 1; }

if command -v mandoc >/dev/null 2>&1; then
  tool="mandoc -T lint"
  warnings=$(mandoc -T lint "$page" 2>&1)
elif command -v man >/dev/null 2>&1 && command -v groff >/dev/null 2>&1; then
  tool="man --warnings"
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
             man --warnings=w -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
elif command -v groff >/dev/null 2>&1; then
  tool="groff -ww"
  warnings=$(groff -man -ww -z -Tutf8 "$page" 2>&1)
else
  echo "skipped: neither mandoc nor groff is installed" >&2
  exit 77
fi

if [ -n "$warnings" ]; then
  echo "$tool reports on $page:" >&2
  printf '%s\n' "$warnings" >&2
  exit 1
fi
echo "$tool: no warnings on $page"

# On a narrow terminal too (man sets the line length from its width), every
# line must break where it should: a synopsis that cannot break runs off the
# screen.
if command -v groff >/dev/null 2>&1; then
  for columns in 40 60; do
    warnings=$(groff -man -ww -z -Tutf8 -rLL="${columns}n" "$page" 2>&1)
    if [ -n "$warnings" ]; then
      echo "groff -ww at $columns columns reports on $page:" >&2
      printf '%s\n' "$warnings" >&2
      exit 1
    fi
  done
  echo "groff -ww: no warnings on $page at 40 and 60 columns"
fi
