#!/bin/sh
# "make run": lays out the sample device in BUILD/sample and starts the emulator
# on it against the stand-in engine. Without a display it runs under a virtual X
# server, saves a picture of the screen once the guest is up, stops the
# emulator and says where the picture is.
#
#   run.sh BUILD [NAME]
set -eu

build=$(cd "${1:?usage: run.sh BUILD [NAME]}" && pwd)
name=${2:-SamplePhone}
here=$(cd "$(dirname "$0")" && pwd)
sample="$build/sample"
app="$build/app"
shot="$sample/screenshot.png"

# A fresh sample every time: its logs and records tell of this run only.
rm -rf "$sample"
"$here/layout.sh" "$sample" "$name" "$app/tools/kup" >/dev/null

# The user's X authority still applies once HOME points into the sample.
if [ -z "${XAUTHORITY:-}" ] && [ -f "${HOME:-/nonexistent}/.Xauthority" ]; then
    export XAUTHORITY="$HOME/.Xauthority"
fi
set -a
. "$sample/env"
set +a
unset OrvaneOS_OVM_HOME

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$app/emulator" -ovm "$name" -path "$sample/home"
fi

xvfb_log="$sample/xvfb.log"
fdfile="$sample/display"
rm -f "$fdfile" "$shot"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$fdfile" 2>"$xvfb_log" &
xvfb=$!
cleanup() {
    [ -n "${emu:-}" ] && kill "$emu" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT INT TERM

tries=0
while [ ! -s "$fdfile" ]; do
    tries=$((tries + 1))
    if [ $tries -gt 100 ] || ! kill -0 "$xvfb" 2>/dev/null; then
        echo "run: the virtual X server did not start (see $xvfb_log)" >&2
        exit 1
    fi
    sleep 0.1
done
export DISPLAY=":$(cat "$fdfile")"
echo "Virtual display $DISPLAY; starting $name"

log="$sample/home/$name/Emulator.log"
"$app/emulator" -ovm "$name" -path "$sample/home" &
emu=$!

# Until the guest reports it is up, or at most 30 s.
up=0
for _ in $(seq 1 300); do
    if [ -f "$log" ] && grep -q "OsStartIsOk" "$log"; then
        up=1
        break
    fi
    kill -0 "$emu" 2>/dev/null || break
    sleep 0.1
done
[ $up = 1 ] || sleep 4
sleep 1
"$build/bin/xgrab" "$shot"

if kill -0 "$emu" 2>/dev/null; then
    "$app/emulator" stop "$name" >/dev/null 2>&1 || true
    for _ in $(seq 1 100); do
        kill -0 "$emu" 2>/dev/null || break
        sleep 0.1
    done
    kill "$emu" 2>/dev/null || true
fi
wait "$emu" 2>/dev/null || true
emu=
echo "Screenshot of the emulator: $shot"
echo "Device log: $log"
