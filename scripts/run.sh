#!/usr/bin/env bash
# Installs what is missing, builds, and starts Velmarix.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
if [ ! -x build/app/velmarix ]; then
  echo "The terminal program is not built yet: so far the core library and its tests exist."
  echo "Run ./scripts/test.sh to build and test them."
  exit 0
fi
exec build/app/velmarix "$@"
