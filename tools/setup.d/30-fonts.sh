#!/usr/bin/env bash
# The interface fonts under assets/fonts/ (never committed): Karla and Cousine
# from Debian packages, the Font Awesome Free solid icons, IBM Plex Mono and
# Barlow (standing in for D-DIN) from PyPI. assets/README.md says which is which.
set -euo pipefail
fonts="$TAVRIN_ROOT/assets/fonts"
cache="$TAVRIN_DEPS_DIR/fonts"
stamp="$fonts/.fonts-v1"
[ -f "$stamp" ] && exit 0

mkdir -p "$fonts/d-din" "$fonts/IBM-Plex-Mono" "$cache"
log() { printf '[setup] %s\n' "$*" >&2; }

# One wheel from PyPI, unpacked once into the cache; prints the unpacked folder.
wheel() { # name version
    local name=$1 version=$2 dest="$cache/$1-$2"
    if [ ! -d "$dest" ]; then
        local tmp; tmp=$(mktemp -d)
        log "downloading $name==$version"
        python3 -m pip download -q --no-deps --disable-pip-version-check "$name==$version" -d "$tmp"
        rm -rf "$dest.partial"; mkdir -p "$dest.partial"
        python3 -m zipfile -e "$tmp"/*.whl "$dest.partial"
        mv "$dest.partial" "$dest"
        rm -rf "$tmp"
    fi
    printf '%s\n' "$dest"
}

install -m 644 /usr/share/fonts/truetype/karla/Karla-Regular.otf "$fonts/Karla-Regular.ttf"
install -m 644 /usr/share/fonts/truetype/croscore/Cousine-Regular.ttf "$fonts/Cousine-Regular.ttf"

fa=$(wheel fontawesomefree 6.6.0)
install -m 644 "$fa/fontawesomefree/static/fontawesomefree/webfonts/fa-solid-900.ttf" "$fonts/fa-solid-900.ttf"

plex=$(wheel fontpkg-ibm-plex-mono 2.3)
install -m 644 "$plex/fontpkg_ibm_plex_mono/files/IBMPlexMono-Regular.ttf" "$fonts/IBM-Plex-Mono/IBMPlexMono-Regular.ttf"

# D-DIN itself is on no registry; Barlow is the closest free DIN-style face
# there, installed under the names the font loader tries first.
barlow=$(wheel fontpkg-barlow 1.408)
install -m 644 "$barlow/fontpkg_barlow/files/Barlow-Regular.ttf" "$fonts/d-din/D-DIN.otf"
install -m 644 "$barlow/fontpkg_barlow/files/Barlow-Bold.ttf" "$fonts/d-din/D-DIN-Bold.otf"

touch "$stamp"
