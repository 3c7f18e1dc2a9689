#!/usr/bin/env bash
# A decimal-comma locale (de_DE.UTF-8) for the tests that check that number text in files is read
# the same whatever the process locale is. Without root the tests that need it are skipped.
set -euo pipefail
if locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then exit 0; fi
if [ "$(id -u)" -ne 0 ]; then
    echo "[setup] de_DE.UTF-8 not generated (needs root); its tests will be skipped" >&2
    exit 0
fi
localedef -i de_DE -f UTF-8 de_DE.UTF-8
