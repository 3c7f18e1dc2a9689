#!/usr/bin/env bash
# A private Python environment for the test oracles, outside the source tree.
set -euo pipefail
venv="$TAVRIN_DEPS_DIR/venv"
req="$TAVRIN_ROOT/tools/python-requirements.txt"
stamp="$venv/.requirements"
if [ ! -x "$venv/bin/python" ]; then
    python3 -m venv "$venv"
fi
if ! cmp -s "$req" "$stamp"; then
    "$venv/bin/python" -m pip install -q --disable-pip-version-check -r "$req"
    cp "$req" "$stamp"
fi
