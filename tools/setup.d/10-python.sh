#!/usr/bin/env bash
# A private Python environment for the test oracles, outside the source tree.
set -euo pipefail
venv="$TAVRIN_DEPS_DIR/venv"
req="$TAVRIN_ROOT/tools/python-requirements.txt"
stamp="$venv/.requirements"
# An environment records its own path (its scripts' first lines), so it is made where it stays and
# stamped once whole (.made, or the requirements' stamp of one made before that stamp was). One
# without a stamp was cut short, perhaps before it had pip: it is made anew.
if [ ! -f "$venv/.made" ] && [ ! -f "$stamp" ]; then
    rm -rf "$venv"
    python3 -m venv "$venv"
    touch "$venv/.made"
fi
# An install cut short leaves packages whose metadata is in place but whose scripts (f2py) and records
# are not, and pip takes each of those for installed: until the stamp says the install ended, every
# package is installed again in full.
if ! cmp -s "$req" "$stamp"; then
    "$venv/bin/python" -m pip install -q --disable-pip-version-check --force-reinstall -r "$req"
    cp "$req" "$stamp"
fi
