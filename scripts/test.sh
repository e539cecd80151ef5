#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite; then
# builds everything again with AddressSanitizer and UBSan into build-asan
# and runs the suite there, so memory errors fail the run.
# VELMARIX_JOBS sets the parallel jobs (default: all processors).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${VELMARIX_JOBS:-$(nproc)}"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# The tests share a precompiled header: ccache caches their files only when
# told the header's time stamps and defines may be trusted.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"

./scripts/install-deps.sh
# The code follows .clang-format: a change that does not fails here.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
fi
# Warnings fail the build here, so none can land. This build carries no
# debug information (half the compile time of the libraries); the
# sanitized build below keeps line tables for its reports.
./scripts/configure.sh build -DVELMARIX_WERROR=ON \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" "${launcher[@]}"
cmake --build build -j"$jobs"
# The run command as the README gives it: it builds and starts the simulated
# broker and the terminal.
./scripts/run.sh --check
(cd build && ctest --output-on-failure -j"$jobs")

# Qt's offscreen platform plugin leaks a few bytes at start: leaks are not
# what this run looks for.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
./scripts/configure.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DVELMARIX_SANITIZE=ON -DVELMARIX_BENCH=OFF -DVELMARIX_WERROR=ON "${launcher[@]}"
cmake --build build-asan -j"$jobs"
(cd build-asan && ctest --output-on-failure -j"$jobs")
