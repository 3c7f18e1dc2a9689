#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/*/*_fuzz.cpp) with clang into build-fuzz/ and runs each one
# for a short while under AddressSanitizer and UndefinedBehaviorSanitizer.
#   tools/fuzz.sh [seconds-per-target]      (default 8; tools/test.sh runs it this way)
# A longer run of one target: build-fuzz/bin/NAME_fuzz -max_total_time=600 CORPUS-FOLDER
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-8}
build="$here/build-fuzz"
jobs=${TAVRIN_JOBS:-$(nproc)}

if ! command -v clang++ >/dev/null; then
    echo "[fuzz] clang++ not found; skipping the fuzz pass" >&2
    exit 0
fi
if ! ls "$here"/tests/*/*_fuzz.cpp >/dev/null 2>&1; then exit 0; fi
# tools/test.sh points HOME at a scratch folder before this runs: take the deps folder that the
# main build was configured with.
deps=${TAVRIN_DEPS_DIR:-}
if [ -z "$deps" ] && [ -f "$here/build/CMakeCache.txt" ]; then
    deps=$(sed -n 's/^TAVRIN_DEPS_DIR:PATH=//p' "$here/build/CMakeCache.txt")
fi
deps=${deps:-$HOME/.cache/tavrin-deps}
cmake -S "$here" -B "$build" -G Ninja -DTAVRIN_FUZZ=ON -DTAVRIN_BENCH=OFF \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DTAVRIN_DEPS_DIR="$deps" >/dev/null
targets=()
for source in "$here"/tests/*/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

# Seeds: files of the matching kind from the generated assets, when present.
seeds_for() { # target -> list of files
    case "$1" in
        glb_fuzz) find "$here/assets/models" -name '*.glb' 2>/dev/null ;;
        stl_fuzz) find "$here/assets/models" -name '*.stl' 2>/dev/null ;;
        manifest_fuzz) find "$here/assets/models" -name '*.vqmodel' 2>/dev/null ;;
        tle_import_fuzz) find "$here/data" -name '*.TLE' -o -name 'iss_*.tle' 2>/dev/null ;;
        gravity_field_fuzz) find "$here/data/gravity" -name '*.txt' 2>/dev/null ;;
        json_fuzz) find "$here/tests/files/golden" -name '*.json' 2>/dev/null ;;
        session_fuzz) find "$here/tests/files/golden" -name '*.session.json' 2>/dev/null ;;
        scenario_fuzz) find "$here/tests/files/golden" -name '*.scenario.json' 2>/dev/null ;;
    esac
}
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
for target in "${targets[@]}"; do
    corpus=$(mktemp -d)
    while IFS= read -r seed; do [ -n "$seed" ] && cp "$seed" "$corpus/"; done < <(seeds_for "$target")
    log=$(mktemp)
    echo "== fuzz $target (${seconds}s)"
    # Readers log every refused input; only the fuzzer's own summary matters here.
    if "$build/bin/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 "$corpus" >"$log" 2>&1; then
        grep -a -E '^Done [0-9]+ runs' "$log" || true
    else
        grep -a -A40 -E 'ERROR: (AddressSanitizer|libFuzzer|UndefinedBehaviorSanitizer)|runtime error' "$log" | head -60
        status=1
    fi
    rm -rf "$corpus" "$log"
done
exit $status
