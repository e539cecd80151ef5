#!/usr/bin/env bash
# Configures a build folder with Ninja: configure.sh <folder> [CMake arguments].
# Ninja keeps every core busy where make waits target by target; a folder
# configured earlier with another generator is configured afresh.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="$1"
shift
if [ -f "$dir/CMakeCache.txt" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$dir/CMakeCache.txt"; then
  rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
fi
# The system Python is the one embedded; a pyenv Python earlier on PATH is not.
cmake -G Ninja -S . -B "$dir" -DPython_EXECUTABLE=/usr/bin/python3 "$@"
