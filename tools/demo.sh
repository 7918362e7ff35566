#!/usr/bin/env bash
# Builds Kartuvo and runs a whole round on a fresh demo catalogue in ./demo:
# a few generated ROM images are named with -ADD (answers piped in), moved
# into know/ with -RENAME, then the catalogue is listed and sorted.
set -euo pipefail
cd "$(dirname "$0")/.."
"tools/prerequisites.sh"
cmake -S . -B build-demo -DKARTUVO_TESTS=OFF >/dev/null
cmake --build build-demo -j"$(nproc)" --target kartuvo >/dev/null
kartuvo=$PWD/build-demo/kartuvo

rm -rf demo
# Only the images' folder: -ENGLISH makes system/ and know/ beside it.
mkdir -p demo/inbox
cd demo
# Each image holds its own numbered text, so the four sampled places differ.
for game in "Zanac" "Knightmare" "Penguin Adventure"; do
  seq -f "${game// /_} %08g" 1 1200 >"inbox/$game.rom"
done
cp "inbox/Zanac.rom" "inbox/zanac copy.rom"

step() { printf '\n\033[1m$ %s\033[0m\n' "$*"; }
step kartuvo -ENGLISH;  "$kartuvo" -ENGLISH
step kartuvo -?;        "$kartuvo" -?
step "printf 'Knightmare\nPenguin Adventure~MSX2~\nZanac\n' | kartuvo -ADD"
printf 'Knightmare\nPenguin Adventure~MSX2~\nZanac\n' | "$kartuvo" -ADD
step kartuvo -RENAME;   "$kartuvo" -RENAME
step kartuvo -SHORT;    "$kartuvo" -SHORT
step kartuvo -LIST;     "$kartuvo" -LIST
step ls know;           ls know
step cat list.txt;      cat list.txt
printf '\nThe demo catalogue is in %s\n' "$PWD"
