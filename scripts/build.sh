#!/usr/bin/env bash
# Configures and builds Velmarix into ./build:
#   build.sh [CMake arguments] [--target TARGET...]
# Without --target it builds everything: the program, the simulated broker,
# the tests and the benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
settings=()
targets=()
while [ $# -gt 0 ]; do
  if [ "$1" = "--target" ]; then
    shift
    targets=("$@")
    break
  fi
  settings+=("$1")
  shift
done
./scripts/configure.sh build "${settings[@]}"
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build build -j"$(nproc)" --target "${targets[@]}"
else
  cmake --build build -j"$(nproc)"
fi
