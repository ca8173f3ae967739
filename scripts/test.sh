#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PENLARK_TEST_BUILD:-$root/build/test}"

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPENLARK_SANITIZE=ON
cmake --build "$build"
export QT_QPA_PLATFORM=offscreen
# The tests of the key store against a real Secret Service start their own private bus and
# keyring (scripts/with-secret-service.sh); the whole-program tests see no other session bus.
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
