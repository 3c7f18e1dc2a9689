#!/usr/bin/env bash
# Builds Tavrin OVL and runs the whole test suite twice: each test program whole (every test in one
# process) in a plain build, then each test in a process of its own in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer; then the libFuzzer targets, and the tests of the threaded code (the
# assistant, the HTTP client) once more under ThreadSanitizer. Without the sanitizer passes, the plain
# build runs the tests both ways. Starts its own
# Xvfb for the OpenGL tests. TAVRIN_TEST_SANITIZE=0 skips the sanitizer passes.
# The sanitizer builds run beside the plain pass at a lower priority, so that the cores the plain
# tests leave idle (a test waiting for a window, a lock or a child) compile them meanwhile; each phase
# says how long it took, and the run ends with a line of them all.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${TAVRIN_JOBS:-$(nproc)}
# Fixed before HOME is pointed at the test folder below, so every later set-up finds the same packages.
export TAVRIN_DEPS_DIR=${TAVRIN_DEPS_DIR:-"$HOME/.cache/tavrin-deps"}

sanitize=${TAVRIN_TEST_SANITIZE:-1}
phases=()
phase_start=$SECONDS
# Ends a phase begun at $phase_start: says its length and keeps it for the closing line.
end_phase() { # label [seconds]
    local seconds=${2:-$((SECONDS - phase_start))}
    echo "== $1: $seconds s"
    phases+=("$1 $seconds s")
    phase_start=$SECONDS
}

# The test builds keep line tables only (-g1), and the sanitized one is optimised at -O1 as is usual
# for AddressSanitizer: together they take about a third off the compile time of a CI run.
bash "$here/tools/setup.sh" "$here/build" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >&2
if [ "$sanitize" != 0 ]; then
    bash "$here/tools/setup.sh" "$here/build-asan" -DTAVRIN_SANITIZE=ON -DTAVRIN_BENCH=OFF \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" >&2
    bash "$here/tools/setup.sh" "$here/build-tsan" -DTAVRIN_TSAN=ON -DTAVRIN_BENCH=OFF \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" >&2
fi
end_phase set-up

# The builds of the sanitizer passes, one after another beside everything else, at nice 10: the plain
# build and the plain tests keep the cores they need, and these take the rest. Each build's output and
# its status (exit code and seconds) land in the folder below; wait_build shows them when its pass
# comes. They run in a process group of their own, so that an early exit ends them all.
background_logs=$(mktemp -d)
background_pid=
if [ "$sanitize" != 0 ]; then
    set -m
    (
        build_step() { # name command...
            local name=$1 started=$SECONDS code=0
            shift
            nice -n 10 "$@" >"$background_logs/$name.log" 2>&1 || code=$?
            echo "$code $((SECONDS - started))" >"$background_logs/$name.status"
        }
        build_step sanitized cmake --build "$here/build-asan" -j "$jobs"
        # ThreadSanitizer runs the tests of the threaded code only, so only their programs are built
        # (and of the app, screens and ui programs only the files that hold them: see CMakeLists.txt).
        # It is built before the fuzz targets, so that its tests run while those are built.
        build_step thread cmake --build "$here/build-tsan" -j "$jobs" \
            --target test_platform test_assist test_app test_screens test_ui
        build_step fuzz bash "$here/tools/fuzz.sh" --build-only
    ) &
    background_pid=$!
    set +m
fi

# Waits for a background build, shows its output, and fails when it failed.
wait_build() { # name label
    local name=$1 label=$2 code seconds
    while [ ! -f "$background_logs/$name.status" ]; do
        kill -0 "$background_pid" 2>/dev/null || break
        sleep 1
    done
    echo "== $label build (beside the earlier phases)"
    cat "$background_logs/$name.log" 2>/dev/null || true
    read -r code seconds <"$background_logs/$name.status" 2>/dev/null || { code=1; seconds=0; }
    phases+=("$label build $seconds s (beside)")
    echo "== $label build: $seconds s, beside the earlier phases"
    [ "$code" = 0 ] || { echo "The $label build failed (exit $code)." >&2; return 1; }
    phase_start=$SECONDS
}

# A private X server for the GL tests: 1920x1080, no window manager, Mesa llvmpipe. Xvfb picks a free
# display number itself and writes it to the file only once it accepts connections, so no test starts
# before the server is up and two runs on one machine never take the same number.
xvfb_ready=$(mktemp)
# -noreset: an X server resets itself when its last client leaves and refuses connections meanwhile, so
# a window opened just after another test closed the last one would fail now and then.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$xvfb_ready" >/dev/null 2>&1 &
xvfb_pid=$!
stop_background() {
    if [ -n "$background_pid" ]; then kill -- "-$background_pid" 2>/dev/null || true; fi
    kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$xvfb_ready" "$background_logs"
}
trap stop_background EXIT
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
# The caches live in the tests' home, as the engineer's do in theirs: the GL driver finds its shader
# cache from XDG_CACHE_HOME (else from the password database's home, which no test watches), and the
# strict mode of the window's thread sees what it does there.
export XDG_CACHE_HOME="$HOME/.cache"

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

run_tests() { # build-folder label
    local build=$1 label=$2
    echo "== $label tests"
    # No second try for a failing test: a test that fails now and then is a fault to find.
    run_ctest "$build" ctest "${left_out_args[@]}"
    end_phase "$label tests"
}

# Every test program of a build folder run whole, once, each in one process (as many at once as there
# are jobs): a test that leaves something behind for the next one in its process (a variable of the
# environment, a GLFW or interface context, a file) fails here, where ctest, which runs every test in a
# process of its own, never sees it. The left-out tests stay out, and a skipped test fails here too.
# The programs named below take minutes run whole, far longer than any other: each is split into as
# many processes, every test in one of them (every n-th test of its list), each still running its
# share one after another as a whole run does, so that the phase is not one program's length. (Not
# gtest's own shards: they are set in the environment, which the tests' child programs inherit.)
declare -A whole_program_parts=([test_app]=4)
# The filter of part `index` of `parts` of a program's tests (after the left-out ones are left out).
part_filter() { # index parts program [filter]
    local index=$1 parts=$2 program=$3 list name joined= n=0
    shift 3
    list=$("$program" "$@" --gtest_list_tests) || return 1
    while read -r name; do
        ((n++ % parts == index)) && joined+="${joined:+:}$name"
    done < <(awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }' <<<"$list")
    echo "--gtest_filter=${joined:--*}"  # a part with no test runs none
}
run_whole_programs() { # build-folder
    local build=$1 program name part index parts log failed=0 finished i
    local filter=() pids=() selected=()
    if ((${#left_out_names[@]})); then filter=("--gtest_filter=-$(IFS=':'; echo "${left_out_names[*]}")"); fi
    local logs
    logs=$(mktemp -d)
    echo "== whole test programs"
    for program in "$build"/bin/test_*; do
        [ -x "$program" ] || continue
        name=$(basename "$program")
        parts=${whole_program_parts[$name]:-1}
        for ((index = 0; index < parts; index++)); do
            part=$name
            selected=("${filter[@]}")
            if ((parts > 1)); then
                part="$name, part $((index + 1)) of $parts"
                selected=("$(part_filter "$index" "$parts" "$program" "${filter[@]}")") ||
                    { echo "$name could not list its tests." >&2; return 1; }
            fi
            (cd "$here" && { "$program" "${selected[@]}" >"$logs/$part.log" 2>&1 && echo 0 || echo $?; } \
                >"$logs/$part.status") &
            pids+=($!)
            # Only these jobs are waited for: the X server runs in the background of this shell as well.
            if ((${#pids[@]} >= jobs)); then
                wait -n -p finished "${pids[@]}" || true
                for i in "${!pids[@]}"; do [ "${pids[$i]}" != "$finished" ] || unset 'pids[i]'; done
                pids=("${pids[@]}")
            fi
        done
    done
    for finished in "${pids[@]}"; do wait "$finished" || true; done
    # How long each test took, in the form ctest keeps its own: a later ctest pass starts the longest first.
    mkdir -p "$build/Testing/Temporary"
    { sed -n -E 's/^\[       OK \] ([^ ]+) \(([0-9]+) ms\)$/\1 1 \2/p' "$logs"/*.log |
          awk '{ printf "%s 1 %.3f\n", $1, $3 / 1000 }'; echo "---"; } >"$build/Testing/Temporary/WholeRunCostData.txt"
    for log in "$logs"/*.log; do
        name=$(basename "$log" .log)
        if [ "$(cat "$logs/$name.status")" != 0 ] || grep -E '^\[  SKIPPED \]' "$log" >/dev/null; then
            echo "$name, run whole, failed or skipped a test:" >&2
            # Each failure whole (its message and the trace of the rows it was in, up to the next line
            # that opens with "[": gtest's own, or the program's log), and the names; at most 400
            # lines of them for a program.
            awk '/^\[  (FAILED|SKIPPED) +\]/ { print; inside = 0; next }
                 /Failure$/ { inside = 1 }
                 /^\[/ { inside = 0 }
                 inside' "$log" | head -n 400 >&2
            grep -E '^\[  (FAILED|SKIPPED) +\]|Failure$' "$log" >/dev/null || tail -n 40 "$log" >&2
            failed=1
        else
            echo "$name: $(grep -E '^\[  PASSED  \]' "$log")"
        fi
    done
    rm -rf "$logs"
    return $failed
}

echo "== plain build"
cmake --build "$here/build" -j "$jobs"
end_phase "plain build"
# With the sanitizer passes, every test runs twice: each in a process of its own (ctest) in the sanitized
# build, and each program whole in the plain build. Without them, the plain build does both.
if [ "$sanitize" = 0 ]; then run_tests "$here/build" plain; fi
run_whole_programs "$here/build"
end_phase "whole test programs"
if [ "$sanitize" != 0 ]; then
    # Mesa and the X libraries keep some allocations for the life of the process. The executables of
    # this build also carry defaults of their own (cmake/sanitizer_defaults.cpp).
    export LSAN_OPTIONS="suppressions=$here/tools/lsan.supp:print_suppressions=0"
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    wait_build sanitized sanitized
    # The whole run's test times order this pass: the longest tests start first, so that none of them is
    # left to run alone at the end.
    mkdir -p "$here/build-asan/Testing/Temporary"
    cp "$here/build/Testing/Temporary/WholeRunCostData.txt" "$here/build-asan/Testing/Temporary/CTestCostData.txt" \
        2>/dev/null || true
    run_tests "$here/build-asan" sanitized

    # ThreadSanitizer on the code that runs threads: the assistant's worker, remote agent and pump, the
    # HTTP client with the loopback server of its tests, the look-ahead worker beside the frame, the
    # read and the writes of a mission's runs file beside it, the reads of a scenario file beside it
    # (the launcher's and the Composer's), and the settings file read again beside the frame.
    # Its tests run beside the fuzz runs: one of them takes far longer than the others under
    # ThreadSanitizer, and the fuzz targets take the cores it leaves. Both passes' tests start longest
    # first, by the whole run's times.
    wait_build thread thread
    thread_start=$SECONDS
    echo "== thread tests and fuzz runs"
    export TSAN_OPTIONS="suppressions=$here/tools/tsan.supp:halt_on_error=1:second_deadlock_stack=1"
    mkdir -p "$here/build-tsan/Testing/Temporary"
    cp "$here/build/Testing/Temporary/WholeRunCostData.txt" "$here/build-tsan/Testing/Temporary/CTestCostData.txt" \
        2>/dev/null || true
    thread_logs=$(mktemp -d)
    # The two ctest runs below share the build folder. Each lists the programs' tests as it starts,
    # writing the lists anew where a program is newer than its list, so one could read a list the
    # other is still writing: the lists are written once here, before both.
    (cd "$here/build-tsan" && setarch "$(uname -m)" -R ctest -N >/dev/null)
    # ThreadSanitizer needs the address layout it was built for: on kernels that randomise more address
    # bits it stops with "unexpected memory mapping", so its tests run without address randomisation.
    # The GL window tests stay out: the driver's threads are not instrumented and they need no check here.
    run_ctest "$here/build-tsan" setarch "$(uname -m)" -R ctest -L '^(assist|platform)$' -E '^(AssistWindowGl|GlBringUp)\.' \
        >"$thread_logs/programs.log" 2>&1 &
    thread_programs=$!
    run_ctest "$here/build-tsan" setarch "$(uname -m)" -R ctest -R '^(LookAheadWorker\.|RunsReporting\.TheRunsFileIsReadBesideTheFrame$|RunsBesideFrame\.|LauncherTest\.AScenarioReadLandsOnALaterFrame$|ComposerFrame\.AFileReadBesideTheFramesLandsOnALaterFrame$|ComposerFrame\.ASaveBesideTheFramesLandsOnALaterFrame$|SettingsReadBesideFrame\.|SettingsSaveBesideFrame\.|SettingsSaveLock\.|SettingsSlowWriter\.)' \
        >"$thread_logs/frame.log" 2>&1 &
    thread_frame=$!
    thread_failed=0
    fuzz_failed=0
    wait_build fuzz fuzz || fuzz_failed=1
    # Every libFuzzer target over its committed seeds, then a few seconds' fuzzing.
    if [ "$fuzz_failed" = 0 ]; then bash "$here/tools/fuzz.sh" --run-only || fuzz_failed=1; fi
    wait "$thread_programs" || thread_failed=1
    wait "$thread_frame" || thread_failed=1
    echo "== thread tests"
    cat "$thread_logs/programs.log" "$thread_logs/frame.log"
    rm -rf "$thread_logs"
    end_phase "thread tests and fuzz runs" $((SECONDS - thread_start))
    [ "$thread_failed" = 0 ] || { echo "The thread tests failed (above)." >&2; exit 1; }
    [ "$fuzz_failed" = 0 ] || { echo "The fuzz pass failed (above)." >&2; exit 1; }
fi
echo "== phases: $(printf '%s; ' "${phases[@]}")in all $SECONDS s"
