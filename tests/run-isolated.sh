#!/bin/sh
# Runs one test process in its own fresh home, data folder and working
# folder, so no test reads or writes the user's files or another test's.
dir=$(mktemp -d "${TMPDIR:-/tmp}/velmarix-test.XXXXXX") || exit 1
trap 'rm -rf "$dir"' EXIT INT TERM
mkdir -p "$dir/home" "$dir/data" "$dir/config" "$dir/cache" "$dir/work" "$dir/runtime"
chmod 700 "$dir/runtime"
export HOME="$dir/home" XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" \
       XDG_CACHE_HOME="$dir/cache" XDG_RUNTIME_DIR="$dir/runtime"
# Sanitized builds (build-asan): Qt's offscreen plugin leaks a few bytes at
# start, so leak checks stay off unless asked for.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# The thread-sanitized build (build-tsan): what is wholly Qt's or Python's,
# neither of them instrumented, is left out; every report fails the test.
export TSAN_OPTIONS="${TSAN_OPTIONS:-suppressions=$(cd "$(dirname "$0")" && pwd)/tsan.supp:second_deadlock_stack=1}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" QT_FONT_DPI="${QT_FONT_DPI:-96}"
cd "$dir/work" || exit 1
# A test executable that ends before QTest's closing totals (a stray exit in
# the code under test, a crash the shell did not see) ran only part of its
# functions: it fails even when its exit status is 0. The output goes to a
# file, not a pipe, so a daemon the test leaves behind cannot hold the run.
# A test still running after VELMARIX_TEST_TIMEOUT seconds (kept under
# CTest's own limit) is stopped here, not by CTest: its output so far and
# its threads' stacks are shown, so a hang says where it hangs.
"$@" >"$dir/output" 2>&1 &
pid=$!
limit="${VELMARIX_TEST_TIMEOUT:-270}"
(
    waited=0
    while [ "$waited" -lt "$limit" ] && kill -0 "$pid" 2>/dev/null; do
        sleep 1
        waited=$((waited + 1))
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "run-isolated.sh: the test was still running after $limit s; its threads:" >"$dir/stacks"
        if command -v gdb >/dev/null; then
            timeout 60 gdb -p "$pid" -batch -ex "thread apply all bt 30" >>"$dir/stacks" 2>&1
        fi
        kill -KILL "$pid" 2>/dev/null
    fi
) &
watchdog=$!
wait "$pid"
status=$?
kill "$watchdog" 2>/dev/null
wait "$watchdog" 2>/dev/null
cat "$dir/output"
if [ -f "$dir/stacks" ]; then
    cat "$dir/stacks" >&2
    exit 124
fi
if [ "$status" -eq 0 ] && ! grep -q '^Totals: ' "$dir/output"; then
    echo "run-isolated.sh: the test ended without QTest's closing totals" >&2
    exit 1
fi
exit "$status"
