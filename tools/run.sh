#!/usr/bin/env bash
# Builds Tavrin OVL and starts it.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$here/tools/setup.sh" "$here/build" >&2
cmake --build "$here/build" -j "$(nproc)" --target tavrin
exec "$here/build/bin/tavrin"
