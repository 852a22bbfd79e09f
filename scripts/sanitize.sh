#!/usr/bin/env bash
# Runs the threading tests (label "threading") under ThreadSanitizer and the test
# suite under AddressSanitizer + UBSan. Plug-in binaries are not built.
#
# Sanitizer builds use -O1 without debug info: they exist to run the checks, and
# that keeps a clean build affordable (the whole of scripts/test.sh takes about 23
# minutes on two cores). By default AddressSanitizer runs the engine, parameter and
# processor tests; LUSTRE_ASAN_SCOPE=all adds the GUI and editor tests (not yet
# verified under it in CI's budget), LUSTRE_ASAN_SCOPE=core keeps only the engine and
# parameter tests, where expressions, presets and settings are parsed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

scope=${LUSTRE_ASAN_SCOPE:-audio}

run_suite() {   # <build dir> <sanitizer> <ctest args> <targets...>
  local dir=$1 kind=$2 ctest_args=$3; shift 3
  [ -f "$dir/build.ninja" ] || cmake -S "$here" -B "$dir" -G Ninja \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" \
      -DCMAKE_C_FLAGS_RELEASE="-O1 -DNDEBUG" \
      -DLUSTRE_SANITIZE="$kind" -DLUSTRE_TESTS_ONLY=ON
  cmake --build "$dir" --target "$@"
  # shellcheck disable=SC2086
  (cd "$dir" && ctest --output-on-failure -j "$jobs" $ctest_args)
}

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

run_suite "$here/build-tsan" thread "-L threading" lustre_threading_tests

if [ "$scope" = all ]; then
  run_suite "$here/build-asan" address "" lustre_tests
elif [ "$scope" = audio ]; then
  echo "AddressSanitizer: engine, parameter and processor tests (LUSTRE_ASAN_SCOPE=all adds the GUI)"
  run_suite "$here/build-asan" address "-L engine|params|processor|threading|layout" \
    lustre_engine_tests lustre_params_tests lustre_processor_tests
else
  echo "AddressSanitizer: engine and parameter tests only (LUSTRE_ASAN_SCOPE=core)"
  run_suite "$here/build-asan" address "-L engine|params" lustre_engine_tests lustre_params_tests
fi
