#!/usr/bin/env bash
# Builds Tavrin OVL and runs the whole test suite twice: a plain build, then one
# with AddressSanitizer and UndefinedBehaviorSanitizer; then the tests of the threaded
# code (the assistant, the HTTP client) once more under ThreadSanitizer. Starts its own
# Xvfb for the OpenGL tests. TAVRIN_TEST_SANITIZE=0 skips the sanitizer passes.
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
bash "$here/tools/setup.sh" "$here/build-tsan" -DTAVRIN_TSAN=ON -DTAVRIN_BENCH=OFF \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" >&2

# A private X server for the GL tests: 1920x1080, no window manager, Mesa llvmpipe. Xvfb picks a free
# display number itself and writes it to the file only once it accepts connections, so no test starts
# before the server is up and two runs on one machine never take the same number.
xvfb_ready=$(mktemp)
# -noreset: an X server resets itself when its last client leaves and refuses connections meanwhile, so
# a window opened just after another test closed the last one would fail now and then.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$xvfb_ready" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true; rm -f "$xvfb_ready"' EXIT
# The line is complete once its newline is there.
for _ in $(seq 300); do
    [ "$(wc -l <"$xvfb_ready")" -ge 1 ] && break
    kill -0 $xvfb_pid 2>/dev/null || break
    sleep 0.1
done
display_number=$(head -n 1 "$xvfb_ready")
[[ $display_number =~ ^[0-9]+$ ]] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display_number"
export LIBGL_ALWAYS_SOFTWARE=1
# GL tests skip without DISPLAY when run by hand; here a missing X server is a failure (and a skip
# would fail the run all the same).
export TAVRIN_REQUIRE_DISPLAY=1
# The tests never read the engineer's own folders; the unpacked packages stay where set-up put them.
export TAVRIN_DEPS_DIR="${TAVRIN_DEPS_DIR:-$HOME/.cache/tavrin-deps}"
export HOME="$here/build/test-home"
mkdir -p "$HOME"
unset XDG_CONFIG_HOME XDG_DOCUMENTS_DIR XDG_DATA_HOME || true

# The tests that cannot run on this machine are named in one place, with the reason (see the file).
mapfile -t left_out < <(sed -e 's/#.*//' -e 's/[[:space:]].*//' -e '/^$/d' -e 's/[].[*+?()|^$\\]/\\&/g' \
    "$here/tools/ci_left_out.txt")
mapfile -t left_out_names < <(sed -e 's/#.*//' -e 's/[[:space:]].*//' -e '/^$/d' "$here/tools/ci_left_out.txt")
left_out_args=()
if ((${#left_out[@]})); then left_out_args=(-E "^($(IFS='|'; echo "${left_out[*]}"))\$"); fi

# ctest in a build folder (arguments after the folder go to ctest; a leading command such as setarch
# may come first). A pattern that selects no test is an error, so a renamed suite cannot drop out of a
# pass unseen; and every selected test must run: ctest passes a skipped test, this does not.
run_ctest() { # build-folder [command...] ctest [ctest arguments...]
    local build=$1 log
    shift
    log=$(mktemp)
    (cd "$build" && "$@" --output-on-failure --no-tests=error -j "$jobs") | tee "$log"
    if grep -E '\((Skipped|Disabled)\)$' "$log" >/dev/null; then
        echo "Tests were skipped (listed above): a test that cannot run here fails the run." \
             "One that cannot run on this machine is named in tools/ci_left_out.txt with the reason." >&2
        rm -f "$log"
        return 1
    fi
    rm -f "$log"
}

run_pass() { # build-folder label
    local build=$1 label=$2
    echo "== $label build"
    cmake --build "$build" -j "$jobs"
    echo "== $label tests"
    # No second try for a failing test: a test that fails now and then is a fault to find.
    run_ctest "$build" ctest "${left_out_args[@]}"
}

# Every test program of a build folder run whole, once, each in one process (as many at once as there
# are jobs): a test that leaves something behind for the next one in its process (a variable of the
# environment, a GLFW or interface context, a file) fails here, where ctest, which runs every test in a
# process of its own, never sees it. The left-out tests stay out, and a skipped test fails here too.
run_whole_programs() { # build-folder
    local build=$1 program name log failed=0 finished i
    local filter=() pids=()
    if ((${#left_out_names[@]})); then filter=("--gtest_filter=-$(IFS=':'; echo "${left_out_names[*]}")"); fi
    local logs
    logs=$(mktemp -d)
    echo "== whole test programs"
    for program in "$build"/bin/test_*; do
        [ -x "$program" ] || continue
        name=$(basename "$program")
        (cd "$here" && { "$program" "${filter[@]}" >"$logs/$name.log" 2>&1 && echo 0 || echo $?; } >"$logs/$name.status") &
        pids+=($!)
        # Only these jobs are waited for: the X server runs in the background of this shell as well.
        if ((${#pids[@]} >= jobs)); then
            wait -n -p finished "${pids[@]}" || true
            for i in "${!pids[@]}"; do [ "${pids[$i]}" != "$finished" ] || unset 'pids[i]'; done
            pids=("${pids[@]}")
        fi
    done
    for finished in "${pids[@]}"; do wait "$finished" || true; done
    for log in "$logs"/*.log; do
        name=$(basename "$log" .log)
        if [ "$(cat "$logs/$name.status")" != 0 ] || grep -E '^\[  SKIPPED \]' "$log" >/dev/null; then
            echo "$name, run whole, failed or skipped a test:" >&2
            grep -E '^\[  (FAILED|SKIPPED) +\]|Failure$' "$log" >&2 || tail -n 40 "$log" >&2
            failed=1
        else
            echo "$name: $(grep -E '^\[  PASSED  \]' "$log")"
        fi
    done
    rm -rf "$logs"
    return $failed
}

run_pass "$here/build" plain
run_whole_programs "$here/build"
if [ "${TAVRIN_TEST_SANITIZE:-1}" != 0 ]; then
    # Mesa and the X libraries keep some allocations for the life of the process. The executables of
    # this build also carry defaults of their own (cmake/sanitizer_defaults.cpp).
    export LSAN_OPTIONS="suppressions=$here/tools/lsan.supp:print_suppressions=0"
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    run_pass "$here/build-asan" sanitized
    bash "$here/tools/fuzz.sh"  # every libFuzzer target over its committed seeds, then a few seconds' fuzzing
    unset LSAN_OPTIONS ASAN_OPTIONS UBSAN_OPTIONS

    # ThreadSanitizer on the code that runs threads: the assistant's worker, remote agent and pump, the
    # HTTP client with the loopback server of its tests, the look-ahead worker beside the frame, the
    # read and the writes of a mission's runs file beside it, the reads of a scenario file beside it
    # (the launcher's and the Composer's), and the settings file read again beside the frame.
    # Only those test programs are built.
    echo "== thread build"
    cmake --build "$here/build-tsan" -j "$jobs" --target test_platform test_assist test_app test_screens test_ui
    echo "== thread tests"
    export TSAN_OPTIONS="suppressions=$here/tools/tsan.supp:halt_on_error=1:second_deadlock_stack=1"
    # ThreadSanitizer needs the address layout it was built for: on kernels that randomise more address
    # bits it stops with "unexpected memory mapping", so its tests run without address randomisation.
    # The GL window tests stay out: the driver's threads are not instrumented and they need no check here.
    run_ctest "$here/build-tsan" setarch "$(uname -m)" -R ctest -L '^(assist|platform)$' -E '^(AssistWindowGl|GlBringUp)\.'
    run_ctest "$here/build-tsan" setarch "$(uname -m)" -R ctest -R '^(LookAheadWorker\.|RunsReporting\.TheRunsFileIsReadBesideTheFrame$|RunsBesideFrame\.|LauncherTest\.AScenarioReadLandsOnALaterFrame$|ComposerFrame\.AFileReadBesideTheFramesLandsOnALaterFrame$|SettingsReadBesideFrame\.)'
fi
