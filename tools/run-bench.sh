#!/bin/sh
# Runs every benchmark of a build folder and prints its figures. The start-up
# benchmark (bench_startup) shows real windows: it gives its programs the X
# display, or a virtual X server of its own when there is none.
set -eu
build=${1:-build}
export QT_QPA_PLATFORM=offscreen
status=0
for b in "$build"/bench/bench_*; do
    [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    "$b" || status=1
done
exit $status
