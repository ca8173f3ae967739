#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it against the in-memory cloud.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PENLARK_BUILD:-$root/build/release}"

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPENLARK_TESTS=OFF
cmake --build "$build" --target penlark
exec "$build/src/ui/desktop/penlark" --fake-cloud "$@"
