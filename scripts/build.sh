#!/usr/bin/env bash
# Configures and builds Velmarix into ./build (extra arguments go to CMake).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/configure.sh build "$@"
cmake --build build -j"$(nproc)"
