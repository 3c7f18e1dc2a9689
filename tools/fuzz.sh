#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/*/*_fuzz.cpp) with clang into build-fuzz/ and runs each one
# under AddressSanitizer and UndefinedBehaviorSanitizer: first over its committed seeds in
# tests/fuzz/corpus/<target>/ (every input that ever made a reader fail stays there), then mutating
# them for a few seconds. A target without a corpus folder starts from nothing. The targets run side by
# side, as many at once as there are jobs; each is one process, so each gets its seconds whole.
#   tools/fuzz.sh [--build-only | --run-only] [seconds-per-target]      (default 8; tools/test.sh
#   builds beside its other passes, then runs)
# A longer run of one target, on a copy of its seeds:
#   cp -r tests/fuzz/corpus/NAME /tmp/NAME && build-fuzz/bin/NAME -max_total_time=600 -rss_limit_mb=2048 /tmp/NAME
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
step=all
case "${1:-}" in
    --build-only) step=build; shift ;;
    --run-only) step=run; shift ;;
esac
seconds=${1:-8}
build="$here/build-fuzz"
jobs=${TAVRIN_JOBS:-$(nproc)}

# A run without clang fails: passing without fuzzing would look like a clean pass (tools/packages.txt
# lists clang, so tools/setup.sh installs it).
if ! command -v clang++ >/dev/null; then
    echo "[fuzz] clang++ not found: install it (tools/setup.sh installs tools/packages.txt)" >&2
    exit 1
fi
if ! ls "$here"/tests/*/*_fuzz.cpp >/dev/null 2>&1; then exit 0; fi
# tools/test.sh points HOME at a scratch folder before this runs: take the deps folder that the
# main build was configured with.
deps=${TAVRIN_DEPS_DIR:-}
if [ -z "$deps" ] && [ -f "$here/build/CMakeCache.txt" ]; then
    deps=$(sed -n 's/^TAVRIN_DEPS_DIR:PATH=//p' "$here/build/CMakeCache.txt")
fi
deps=${deps:-$HOME/.cache/tavrin-deps}
targets=()
for source in "$here"/tests/*/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
if [ "$step" != run ]; then
    # Line tables only and -O1, as for the sanitized tests; assertions stay on, since a fuzzer should
    # trip them.
    cmake -S "$here" -B "$build" -G Ninja -DTAVRIN_FUZZ=ON -DTAVRIN_BENCH=OFF \
        -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DTAVRIN_DEPS_DIR="$deps" \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" >/dev/null
    cmake --build "$build" -j "$jobs" --target "${targets[@]}"
fi
[ "$step" != build ] || exit 0

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

# One target over a copy of its seeds; what it says lands in $results/<target>.out, and a failure
# leaves $results/<target>.failed.
fuzz_target() { # target
    local target=$1 work seeds artifacts out="$results/$1.out"
    # The fuzzer adds what it finds to its corpus folder: it works on a copy, and the readers' own
    # temporary files go to the same scratch folder, in memory where there is one (rewriting a file
    # on a disk file system costs milliseconds, a hundred times the parse).
    work=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
    mkdir -p "$work/corpus" "$work/tmp"
    seeds="$here/tests/fuzz/corpus/$target"
    [ -d "$seeds" ] && cp "$seeds"/* "$work/corpus/" 2>/dev/null || true
    artifacts="$build/artifacts/$target"
    mkdir -p "$artifacts"
    echo "== fuzz $target ($(ls "$work/corpus" | wc -l) seeds, ${seconds}s)" >"$out"
    # Readers log every refused input; only the fuzzer's own summary matters here.
    if TMPDIR="$work/tmp" "$build/bin/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 \
        -artifact_prefix="$artifacts/" "$work/corpus" >"$work/log" 2>&1; then
        grep -a -E '^Done [0-9]+ runs' "$work/log" >>"$out" || true
    else
        grep -a -A40 -E 'ERROR: (AddressSanitizer|libFuzzer|UndefinedBehaviorSanitizer|LeakSanitizer)|runtime error' \
            "$work/log" | head -60 >>"$out"
        grep -a -E 'Test unit written to' "$work/log" >>"$out" || true
        touch "$results/$target.failed"
    fi
    rm -rf "$work"
}

running=()
for target in "${targets[@]}"; do
    fuzz_target "$target" &
    running+=($!)
    if ((${#running[@]} >= jobs)); then
        wait "${running[0]}" || true
        running=("${running[@]:1}")
    fi
done
for pid in "${running[@]}"; do wait "$pid" || true; done
status=0
for target in "${targets[@]}"; do
    cat "$results/$target.out"
    [ ! -e "$results/$target.failed" ] || status=1
done
exit $status
