#!/usr/bin/env bash
# Installs what is missing, builds, and starts Velmarix. With the broker
# directory's host left at the loopback default it first starts the local simulated
# broker (trade server on 9001, broker directory on 9000), so a fresh
# checkout shows a live terminal; with real hosts configured only the
# terminal starts.
#   run.sh [terminal arguments]
#   run.sh --check   the same build and start, then both are stopped once the
#                    terminal has run a few seconds; fails when either did not
#                    come up. The broker takes free ports, the terminal a
#                    throw-away home folder and no display. The test command
#                    runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
./scripts/install-deps.sh
# The check first removes both programs, so only this build can bring them
# back: one that left either out fails the check.
[ "$check" = 1 ] && rm -f build/app/velmarix build/sim/velmarix-sim
# Only what this command runs: the terminal (its translations, resources and
# script runtime come with it) and the simulated broker. The test command
# builds the tests and benchmarks.
./scripts/build.sh --target velmarix velmarix-sim

cached() { sed -n "s/^$1:[A-Z]*=//p" build/CMakeCache.txt; }
fail() {
  echo "run.sh --check: $1" >&2
  exit 1
}
sim_pid=""
app_pid=""
scratch="$(mktemp -d)"
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
if [ "$(cached VELMARIX_DIRECTORY_HOST)" = "127.0.0.1" ]; then
  if build/sim/velmarix-sim --help >/dev/null 2>&1; then
    if [ "$check" = 1 ]; then
      build/sim/velmarix-sim --port 0 --directory-port 0 --account-port 0 >"$scratch/sim.out" &
      sim_pid=$!
      for _ in $(seq 100); do
        grep -q "account service on" "$scratch/sim.out" && break
        sleep 0.1
      done
      grep -q "trade server on" "$scratch/sim.out" || fail "the simulated broker did not start"
    else
      build/sim/velmarix-sim &
      sim_pid=$!
      sleep 0.5
      echo "Simulated broker running: choose the server \"Velmarix-Demo\" and any account number and password."
    fi
  elif [ "$check" = 1 ]; then
    fail "no simulated broker was built"
  fi
fi

if [ "$check" = 1 ]; then
  if [ "$(cached VELMARIX_DIRECTORY_HOST)" = "127.0.0.1" ] && [ -z "$sim_pid" ]; then
    fail "no simulated broker started"
  fi
  mkdir -p "$scratch/home"
  HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/data" XDG_CONFIG_HOME="$scratch/home/config" \
    QT_QPA_PLATFORM=offscreen build/app/velmarix "$@" >"$scratch/app.out" 2>&1 &
  app_pid=$!
  sleep 5
  kill -0 "$app_pid" 2>/dev/null || { cat "$scratch/app.out" >&2; fail "the terminal did not stay up"; }
  if [ -n "$sim_pid" ]; then kill -0 "$sim_pid" 2>/dev/null || fail "the simulated broker stopped"; fi
  echo "run.sh --check: the simulated broker and the terminal came up"
  exit 0
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: starting under Xvfb." >&2
  xvfb-run -a build/app/velmarix "$@"
else
  build/app/velmarix "$@"
fi
