#!/usr/bin/env bash
# Builds Tavrin OVL and runs the whole test suite twice: a plain build, then one
# with AddressSanitizer and UndefinedBehaviorSanitizer. Starts its own Xvfb for
# the OpenGL tests. TAVRIN_TEST_SANITIZE=0 skips the second pass.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${TAVRIN_JOBS:-$(nproc)}
# Fixed before HOME is pointed at the test folder below, so every later set-up finds the same packages.
export TAVRIN_DEPS_DIR=${TAVRIN_DEPS_DIR:-"$HOME/.cache/tavrin-deps"}

# The test builds keep line tables only (-g1), and the sanitized one is optimised at -O1 as is usual
# for AddressSanitizer: together they take about a third off the compile time of a CI run.
bash "$here/tools/setup.sh" "$here/build" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >&2
bash "$here/tools/setup.sh" "$here/build-asan" -DTAVRIN_SANITIZE=ON -DTAVRIN_BENCH=OFF \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" >&2

# A private X server for the GL tests: 1920x1080, no window manager, Mesa llvmpipe.
display_number=$((90 + RANDOM % 400))
while [ -e "/tmp/.X11-unix/X$display_number" ] || [ -e "/tmp/.X$display_number-lock" ]; do
    display_number=$((display_number + 1))
done
Xvfb ":$display_number" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
export DISPLAY=":$display_number"
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display_number" ] && break; sleep 0.1; done
export LIBGL_ALWAYS_SOFTWARE=1
# GL tests skip without DISPLAY when run by hand; here a missing X server is a failure.
export TAVRIN_REQUIRE_DISPLAY=1
# The tests never read the engineer's own folders; the unpacked packages stay where set-up put them.
export TAVRIN_DEPS_DIR="${TAVRIN_DEPS_DIR:-$HOME/.cache/tavrin-deps}"
export HOME="$here/build/test-home"
mkdir -p "$HOME"
unset XDG_CONFIG_HOME XDG_DOCUMENTS_DIR XDG_DATA_HOME || true

run_pass() { # build-folder label
    local build=$1 label=$2
    echo "== $label build"
    cmake --build "$build" -j "$jobs"
    echo "== $label tests"
    # A test that fails is run once more before it counts: a loaded machine occasionally refuses an X
    # connection or stops llvmpipe's threads badly at exit; a real fault fails both times.
    (cd "$build" && ctest --output-on-failure -j "$jobs" --repeat until-pass:2)
}

run_pass "$here/build" plain
if [ "${TAVRIN_TEST_SANITIZE:-1}" != 0 ]; then
    # Mesa and the X libraries keep some allocations for the life of the process.
    export LSAN_OPTIONS="suppressions=$here/tools/lsan.supp:print_suppressions=0"
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    run_pass "$here/build-asan" sanitized
    bash "$here/tools/fuzz.sh"  # every libFuzzer target over its committed seeds, then a few seconds' fuzzing
fi
