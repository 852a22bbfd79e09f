#!/usr/bin/env bash
# Runs the threading tests (label "threading") under ThreadSanitizer and the whole test
# suite under AddressSanitizer + UBSan: the GUI and editor tests and the hosts that load
# the plug-ins, which both builds make instrumented (the ThreadSanitizer build only the
# VST3, for its threading host, and no other host test).
#
# Sanitizer builds use -O1 without debug info: they exist to run the checks, and
# that keeps a clean build affordable. LUSTRE_ASAN_SCOPE=audio keeps AddressSanitizer
# to the engine, parameter and processor tests, LUSTRE_ASAN_SCOPE=core to the engine
# and parameter tests, where expressions, presets and settings are parsed (both for
# quicker runs by hand).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

scope=${LUSTRE_ASAN_SCOPE:-all}

run_suite() {   # <build dir> <sanitizer> <tests only: ON|OFF> <ctest args> <targets...>
  local dir=$1 kind=$2 tests_only=$3 ctest_args=$4; shift 4
  cmake -S "$here" -B "$dir" -G Ninja \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" \
      -DCMAKE_C_FLAGS_RELEASE="-O1 -DNDEBUG" \
      -DLUSTRE_SANITIZE="$kind" -DLUSTRE_TESTS_ONLY="$tests_only"
  cmake --build "$dir" --target "$@"
  # shellcheck disable=SC2086
  (cd "$dir" && ctest --output-on-failure -j "$jobs" $ctest_args)
}

# GCC 12's LeakSanitizer guesses the bounds of a module's thread-local block from
# the 16 bytes before it whenever the block starts 16 bytes into a page: under
# AddressSanitizer that is the heap's chunk header, so a plug-in's block that lands
# there gives a range of gigabytes, and the leak check crashes at exit. Those blocks
# come from the dynamic linker, whose allocations the leak check already takes as
# reachable, so it needs no bounds of them.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

run_suite "$here/build-tsan" thread OFF "-L threading" lustre_threading_tests

if [ "$scope" = all ]; then
  echo "AddressSanitizer: every test, the plug-ins loaded by the test hosts included"
  run_suite "$here/build-asan" address OFF "" lustre_tests
elif [ "$scope" = audio ]; then
  echo "AddressSanitizer: engine, parameter and processor tests only (LUSTRE_ASAN_SCOPE=audio)"
  run_suite "$here/build-asan" address ON "-L engine|params|processor|threading|layout" \
    lustre_engine_tests lustre_params_tests lustre_processor_tests
else
  echo "AddressSanitizer: engine and parameter tests only (LUSTRE_ASAN_SCOPE=core)"
  run_suite "$here/build-asan" address ON "-L engine|params" lustre_engine_tests lustre_params_tests
fi
