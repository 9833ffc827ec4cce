#!/usr/bin/env bash
# Sets up, builds and starts TARVO on the simulated camera.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/setup-deps.sh"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$here/build" --target TARVO kavrin
# The program finds libkavrin.so (the simulated camera) in its own folder.
cd "$here/build/bin"
exec ./TARVO "$@"
