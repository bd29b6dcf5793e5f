#!/usr/bin/env bash
# Compiles every product header on its own, with the flags of its folder's
# library as the build recorded them (compile_commands.json). The batched build
# compiles a header after whatever its batch included first, so a missing
# include or declaration can hide there; here it fails.
# Usage: tools/check-headers.sh [build folder [header...]]  (after a build of
# it); without headers, all of them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
db=$build/compile_commands.json
if [ ! -f "$db" ]; then
    echo "$db is missing: build first" >&2
    exit 2
fi

layers="platform app uikit engine panels window main"
for layer in $layers; do
    # Any source of the layer's library gives the library's flags.
    filter='first(.[] | select(.command | contains("/emu_'$layer'.dir/")))'
    dir=$(jq -r "$filter | .directory" "$db")
    command=$(jq -r "$filter | .command" "$db")
    if [ -z "$command" ]; then
        echo "$db names no source of emu_$layer" >&2
        exit 2
    fi
    # Less the compiler launcher, the output, the input and the dependency file.
    command=$(sed -E 's/^[^ ]*ccache //; s/ -o [^ ]+//; s/ -c [^ ]+$//;
                      s/ -MD//; s/ -MT [^ ]+//; s/ -MF [^ ]+//' <<<"$command")
    export "DIR_$layer=$dir" "COMMAND_$layer=$command"
done

check() {
    local header=$1 layer=${1%%/*}
    local dir="DIR_$layer" command="COMMAND_$layer" errors
    # Included into an empty unit: compiled as a header, it is its own main
    # file, which #pragma once warns of.
    if ! errors=$(cd "${!dir}" && sh -c "${!command} -fsyntax-only -include '$ROOT/$header' -x c++ /dev/null" 2>&1); then
        printf '%s does not compile on its own:\n%s\n' "$header" "$errors" >&2
        return 1
    fi
}
export -f check
export ROOT=$root

cd "$root"
pathspecs=()
for layer in $layers; do
    pathspecs+=("$layer/*.h")
done
if [ $# -gt 1 ]; then
    headers=$(printf '%s\n' "${@:2}")
else
    headers=$(git ls-files -- "${pathspecs[@]}")
fi
count=$(wc -l <<<"$headers")
if xargs -P "$(nproc)" -n 1 bash -c 'check "$1"' _ <<<"$headers"; then
    echo "$count headers compile on their own"
else
    echo "headers that do not compile on their own: see above" >&2
    exit 1
fi
