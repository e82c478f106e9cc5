#!/usr/bin/env bash
# Starts a private Xvfb on a free display number and prints "DISPLAY PID".
# The caller stops it with: kill PID
set -euo pipefail
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 4 -screen 0 1280x1024x24 -noreset -nolisten tcp 4>"$fifo" >/dev/null 2>&1 &
pid=$!
read -r number < "$fifo"
rm -f "$fifo"
echo ":$number $pid"
