#!/usr/bin/env bash
# Configures and builds Velmarix into ./build (extra arguments go to CMake).
set -euo pipefail
cd "$(dirname "$0")/.."
# The system Python is the one embedded; a pyenv Python earlier on PATH is not.
cmake -S . -B build -DPython_EXECUTABLE=/usr/bin/python3 "$@"
cmake --build build -j"$(nproc)"
