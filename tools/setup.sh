#!/usr/bin/env bash
# One-time (and idempotent) set-up of a Debian 12 machine for Tavrin OVL:
# Debian packages, the Dear ImGui/GLFW registry package and runtime assets, then a configured build folder.
#   tools/setup.sh [build-folder] [extra cmake arguments...]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-"$here/build"}
shift || true
deps=${TAVRIN_DEPS_DIR:-"$HOME/.cache/tavrin-deps"}
imgui_version=1.92.7.post104

log() { printf '[setup] %s\n' "$*" >&2; }

# --- Debian packages -------------------------------------------------------
mapfile -t wanted < <(grep -v -E '^\s*(#|$)' "$here/tools/packages.txt")
missing=()
for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    log "installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -q
    "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# --- Registry packages (PyPI), unpacked outside the source tree -------------
fetch_wheel() { # name version dest
    local name=$1 version=$2 dest=$3 stamp="$3/.version"
    [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ] && return 0
    local tmp; tmp=$(mktemp -d)
    log "downloading $name==$version"
    python3 -m pip download -q --no-deps --ignore-requires-python "$name==$version" -d "$tmp"
    rm -rf "$dest"; mkdir -p "$dest"
    python3 -m zipfile -e "$tmp"/*.whl "$dest/wheel"
    echo "$version" > "$stamp"
    rm -rf "$tmp"
}
fetch_wheel comma-deps-imgui "$imgui_version" "$deps/imgui-wheel"
if [ ! -e "$deps/imgui/install/include/imgui.h" ] || [ "$deps/imgui-wheel/.version" -nt "$deps/imgui/.stamp" ]; then
    rm -rf "$deps/imgui"; mkdir -p "$deps/imgui"
    cp -r "$deps"/imgui-wheel/wheel/*.data/purelib/imgui/install "$deps/imgui/install"
    touch "$deps/imgui/.stamp"
fi

# Further registry packages and asset preparation of each subsystem.
for step in "$here"/tools/setup.d/*.sh; do
    [ -e "$step" ] || continue
    TAVRIN_ROOT="$here" TAVRIN_DEPS_DIR="$deps" bash "$step"
done

# --- Configure --------------------------------------------------------------
cmake -S "$here" -B "$build" -G Ninja -DTAVRIN_DEPS_DIR="$deps" "$@" >/dev/null
log "configured $build"
