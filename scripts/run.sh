#!/usr/bin/env bash
# Builds parlox and runs it on the example pair in examples/. On $DISPLAY it
# opens the window; with no display set it runs under a private Xvfb, saves
# a screenshot and says where. Extra arguments go to parlox (before the files).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

if [ -n "${DISPLAY:-}" ]; then
  scripts/install-deps.sh
else
  scripts/install-deps.sh --with-screenshot
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target parlox parlox_manpage >/dev/null

# Find the defaults file and the manual page in the source and build trees.
export XUSERFILESEARCHPATH="$root/app-defaults/%N"
export MANPATH="$root/build/man:"

if [ -n "${DISPLAY:-}" ]; then
  exec build/parlox "$@" examples/before.c examples/after.c
fi

read -r display xvfb < <(scripts/start-xvfb.sh)
DISPLAY=$display build/parlox "$@" examples/before.c examples/after.c &
app=$!
trap 'kill $app 2>/dev/null || true; kill $xvfb 2>/dev/null || true' EXIT
window=$(DISPLAY=$display timeout 20 xdotool search --sync --onlyvisible --name '^Parlox$' | head -n 1)
sleep 1
mkdir -p out
DISPLAY=$display import -window "$window" out/parlox-screenshot.png
echo "parlox ran under a private X server ($display); screenshot saved to $root/out/parlox-screenshot.png"
