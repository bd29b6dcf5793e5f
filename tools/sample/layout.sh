#!/bin/sh
# Lays out the sample device in DEST, self-contained: a device home with one
# device, an SDK with the system image and the connector, a fixture device dir
# for the accelerator, a user home with the connector key, and the file "env"
# naming the environment that points the emulator at all of it.
#
#   layout.sh [--bare] DEST [NAME] [CONNECTOR]
#
# NAME defaults to SamplePhone; CONNECTOR is the stand-in connector program to
# place in the SDK (left out when not given or not built yet). With --bare the
# device folder is left empty, for callers that bring their own settings.
set -eu

bare=
if [ "${1:-}" = --bare ]; then
    bare=1
    shift
fi
dest=${1:?usage: layout.sh [--bare] DEST [NAME] [CONNECTOR]}
name=${2:-SamplePhone}
connector=${3:-}
here=$(cd "$(dirname "$0")" && pwd)

mkdir -p "$dest"
dest=$(cd "$dest" && pwd)

device="$dest/home/$name"
sdk="$dest/data/Marlek/Sdk"
mkdir -p "$device" "$sdk/system-image/Phone_x86/2.0.0.0" "$sdk/toolchains" \
         "$dest/devices" "$dest/user/.android" "$dest/localappdata/Temp" "$dest/tmp" \
         "$dest/user/Pictures" "$dest/standin"
chmod 700 "$dest/tmp"

if [ -z "$bare" ]; then
    cp "$here/device/config.ini" "$here/device/config.bak" "$device/"
    [ -f "$device/marlek-settings.cfg" ] || cp "$here/device/marlek-settings.cfg" "$device/"
    # The guest's disk: sparse, so laying it out costs nothing.
    [ -f "$device/userdata.img" ] || truncate -s 64M "$device/userdata.img"
    printf 'orvaneos.sdk.root = %s\n' "$sdk" > "$device/hardware-qemu.ini"
fi

printf 'sample kernel\n' > "$sdk/system-image/Phone_x86/2.0.0.0/kernel-ranchu"
if [ -n "$connector" ] && [ -x "$connector" ]; then
    cp "$connector" "$sdk/toolchains/kup"
fi

# The accelerator's device file: present, readable and writable.
: > "$dest/devices/kvm"
chmod 600 "$dest/devices/kvm"
printf 'sample connector key\n' > "$dest/user/.android/adbkey"

cat > "$dest/env" <<ENV
HOME=$dest/user
XDG_DATA_HOME=$dest/data
XDG_CONFIG_HOME=$dest/user/.config
XDG_CACHE_HOME=$dest/user/.cache
XDG_RUNTIME_DIR=$dest/tmp
LOCALAPPDATA=$dest/localappdata
TMPDIR=$dest/tmp
OVM_HOST_DEVICE_DIR=$dest/devices
STANDIN_STATE_DIR=$dest/standin
ENV
echo "$device"
