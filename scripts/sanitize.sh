#!/usr/bin/env bash
# Runs the threading tests (label "threading") under ThreadSanitizer and the whole
# test suite under AddressSanitizer + UBSan. Plug-in binaries are not built.
# Sanitizer builds use -O1 without debug info: they exist to run the checks, and
# that keeps a clean build affordable on a small machine.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

run_suite() {   # <build dir> <sanitizer> <target> [ctest args...]
  local dir=$1 kind=$2 target=$3; shift 3
  [ -f "$dir/build.ninja" ] || cmake -S "$here" -B "$dir" -G Ninja \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" \
      -DCMAKE_C_FLAGS_RELEASE="-O1 -DNDEBUG" \
      -DLUSTRE_SANITIZE="$kind" -DLUSTRE_TESTS_ONLY=ON
  cmake --build "$dir" --target "$target"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" "$@")
}

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

run_suite "$here/build-tsan" thread lustre_threading_tests -L threading
run_suite "$here/build-asan" address lustre_tests
