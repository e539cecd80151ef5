#!/usr/bin/env bash
# Installs what is missing, builds, and starts Velmarix. With the broker
# directory's host left at the loopback default it first starts the local simulated
# broker (trade server on 9001, broker directory on 9000), so a fresh
# checkout shows a live terminal; with real hosts configured only the
# terminal starts.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
# Only what this command runs: the terminal (its translations, resources and
# script runtime come with it) and the simulated broker. The test command
# builds the tests and benchmarks.
./scripts/build.sh --target velmarix velmarix-sim

cached() { sed -n "s/^$1:[A-Z]*=//p" build/CMakeCache.txt; }
sim_pid=""
if [ "$(cached VELMARIX_DIRECTORY_HOST)" = "127.0.0.1" ]; then
  if build/sim/velmarix-sim --help >/dev/null 2>&1; then
    build/sim/velmarix-sim &
    sim_pid=$!
    trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null' EXIT
    sleep 0.5
    echo "Simulated broker running: choose the server \"Velmarix-Demo\" and any account number and password."
  fi
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: starting under Xvfb." >&2
  xvfb-run -a build/app/velmarix "$@"
else
  build/app/velmarix "$@"
fi
