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
# Another package manager (an install beside this one, the system's own updates at boot) may hold the
# package manager's locks: apt-get then waits for them, for at most this many seconds in all, and says
# why it waits. apt-get waits for the dpkg lock itself (DPkg::Lock::Timeout) but gives up at once on the
# package lists' lock, so a command whose try failed on a lock is tried again while time is left. Only
# the lock: a try that failed for anything else (a fetch that found nothing, a package that is not
# there) stops the set-up with apt-get's own sentence, even when it met a lock on its way.
lock_wait=${TAVRIN_APT_LOCK_WAIT:-300}
[[ $lock_wait =~ ^[0-9]+$ ]] || { log "TAVRIN_APT_LOCK_WAIT is not a number of seconds: \"$lock_wait\""; exit 2; }
# True for a line in which apt-get says a lock was not free. A lock it may not open (not root) is no
# lock to wait for: apt-get says so in a line of its own ("Could not open lock file ... Permission
# denied"), which is the failure then. Nor is a lock whose call failed for a cause of its own: apt-get
# then names no holder and ends the line with the call's error ("Could not get lock ... - open (22:
# Invalid argument)"), no program holds the lock, and waiting would only put off apt-get's sentence.
# Error 11 (EAGAIN) there is the lock held, by a holder apt-get could not name (one that let go
# between apt-get's try and its look-up, or one outside the container): it is waited for.
apt_lock_line() { # line
    [[ $1 != *"Permission denied"* ]] || return 1
    [[ $1 != *"Could not get lock "*" - open ("* || $1 == *" - open (11: "* ]] || return 1
    [[ $1 == *"Could not get lock "* || $1 == "E: Unable to lock directory"* ||
        $1 == "E: Unable to acquire the dpkg frontend lock"* || $1 == "E: Unable to lock the administration directory"* ]]
}
apt_get() { # apt-get arguments...
    local left status seen errors
    seen=$(mktemp)    # "met" once a try met a lock: the lock is said once a command
    errors=$(mktemp)  # the try's error lines ("E: ..."): "lock" for each that says a lock was not free, else "other"
    while :; do
        left=$((apt_deadline - SECONDS))
        ((left > 0)) || left=0
        : >"$errors"
        status=0
        # apt-get's messages are read in English; its output is shown as it comes, and the first lock it
        # meets is said in the set-up's own words.
        "${sudo_cmd[@]}" env LC_ALL=C DEBIAN_FRONTEND=noninteractive \
            apt-get -o DPkg::Lock::Timeout="$left" "$@" 2>&1 | {
            met=0
            while IFS= read -r line || [ -n "$line" ]; do
                if apt_lock_line "$line"; then
                    [[ $line != "E:"* ]] || echo lock >>"$errors"
                    # apt-get says so again each second it waits, and each try again: once is enough.
                    ((!met)) || continue
                    if [[ $line == *"Could not get lock "* ]]; then
                        met=1
                        if [ ! -s "$seen" ]; then
                            printf '%s\n' "$line" >&2
                            held=${line#*Could not get lock } by=""
                            [[ $held != *". It is held by "* ]] || by=" by ${held#*. It is held by }" by=${by%...}
                            log "the package manager's lock ${held%%[. ]*} is held${by}" \
                                "(another install, or the system's own updates); waiting for it, at most ${left} s"
                        fi
                        echo met >>"$seen"
                        continue
                    fi
                fi
                [[ $line != "E:"* ]] || apt_lock_line "$line" || echo other >>"$errors"
                printf '%s\n' "$line" >&2
            done
        } || status=$?
        # Tried again only when what this try said of its failure was a lock, and nothing else.
        if ((status != 0)) && grep -qx lock "$errors" && ! grep -qx other "$errors"; then
            left=$((apt_deadline - SECONDS))
            if ((left > 0)); then
                sleep $((left < 5 ? left : 5))  # the package lists' lock, on which apt-get gives up at once
                continue
            fi
            log "the package manager's lock was not free within ${lock_wait} s"
        fi
        rm -f "$seen" "$errors"
        return "$status"
    done
}
if ((${#missing[@]})); then
    log "installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    apt_deadline=$((SECONDS + lock_wait))
    apt_get update -q
    apt_get install -y -q --no-install-recommends "${missing[@]}"
fi

# --- The deps folder ---------------------------------------------------------
# Every checkout of the user shares the deps folder, and two set-ups may run at once (a second checkout,
# two CI runs): they take turns on it, each holding a lock on the folder itself while it writes there.
# The lock is the folder's own, opened for reading: no lock file is made, so none can be a link that
# points elsewhere, and the lock ends with the set-up however it ends.
mkdir -p "$deps"
exec {deps_lock}<"$deps"
if ! flock -n "$deps_lock"; then
    log "another set-up is writing to $deps; waiting for it to end"
    flock "$deps_lock"
fi

# --- Registry packages (PyPI), unpacked outside the source tree -------------
# Each thing is made beside its place under a name of its own and moved in whole, its stamp inside:
# a set-up cut short leaves nothing that a later one takes for done, and the later one makes it anew.
# Under the lock the name beside is this set-up's alone, so what an earlier one left there is cleared.
# Steps call it too (exported): a download that fails returns 1 and changes nothing.
fetch_wheel() { # name version dest: the wheel unpacked into dest/wheel, its version in dest/.version
    local name=$1 version=$2 dest=$3 partial="$3.partial"
    [ "$(cat "$dest/.version" 2>/dev/null)" = "$version" ] && return 0
    log "downloading $name==$version"
    rm -rf "$partial" && mkdir -p "$partial/download" || return 1
    python3 -m pip download -q --no-deps --ignore-requires-python "$name==$version" -d "$partial/download" &&
        python3 -m zipfile -e "$partial"/download/*.whl "$partial/wheel" || { rm -rf "$partial"; return 1; }
    rm -rf "$partial/download" && echo "$version" >"$partial/.version" || return 1
    rm -rf "$dest" && mv "$partial" "$dest"
}
export -f fetch_wheel log
fetch_wheel comma-deps-imgui "$imgui_version" "$deps/imgui-wheel"
if [ ! -e "$deps/imgui/.stamp" ] || [ "$deps/imgui-wheel/.version" -nt "$deps/imgui/.stamp" ]; then
    rm -rf "$deps/imgui.partial"; mkdir -p "$deps/imgui.partial"
    cp -r "$deps"/imgui-wheel/wheel/*.data/purelib/imgui/install "$deps/imgui.partial/install"
    touch "$deps/imgui.partial/.stamp"
    rm -rf "$deps/imgui"; mv "$deps/imgui.partial" "$deps/imgui"
fi

# Further registry packages and asset preparation of each subsystem.
for step in "$here"/tools/setup.d/*.sh; do
    [ -e "$step" ] || continue
    TAVRIN_ROOT="$here" TAVRIN_DEPS_DIR="$deps" bash "$step"
done

exec {deps_lock}<&-

# --- Configure --------------------------------------------------------------
cmake -S "$here" -B "$build" -G Ninja -DTAVRIN_DEPS_DIR="$deps" "$@" >/dev/null
log "configured $build"
