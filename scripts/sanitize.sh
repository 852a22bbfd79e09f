#!/usr/bin/env bash
# Runs the whole test suite under AddressSanitizer + UBSan, and the threading
# tests (label "threading") under ThreadSanitizer. Plug-in binaries are not built.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

run_suite() {   # <build dir> <sanitizer> [ctest args...]
  local dir=$1 kind=$2; shift 2
  [ -f "$dir/build.ninja" ] || cmake -S "$here" -B "$dir" -G Ninja \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUSTRE_SANITIZE="$kind" -DLUSTRE_TESTS_ONLY=ON
  cmake --build "$dir" --target lustre_tests
  (cd "$dir" && ctest --output-on-failure -j "$jobs" "$@")
}

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

run_suite "$here/build-asan" address
run_suite "$here/build-tsan" thread -L threading
