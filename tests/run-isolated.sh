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
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" QT_FONT_DPI="${QT_FONT_DPI:-96}"
cd "$dir/work" || exit 1
# A test executable that ends before QTest's closing totals (a stray exit in
# the code under test, a crash the shell did not see) ran only part of its
# functions: it fails even when its exit status is 0. The output goes to a
# file, not a pipe, so a daemon the test leaves behind cannot hold the run.
"$@" >"$dir/output" 2>&1
status=$?
cat "$dir/output"
if [ "$status" -eq 0 ] && ! grep -q '^Totals: ' "$dir/output"; then
    echo "run-isolated.sh: the test ended without QTest's closing totals" >&2
    exit 1
fi
exit "$status"
