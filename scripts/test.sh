#!/usr/bin/env bash
# Builds what changed and runs the whole test suite, then the sanitizer runs.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# Our own code builds without warnings: CI holds it to that.
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUSTRE_WARNINGS_AS_ERRORS=ON
cmake --build "$here/build"
(cd "$here/build" && ctest --output-on-failure -j "$(nproc)")
bash "$here/scripts/sanitize.sh"
