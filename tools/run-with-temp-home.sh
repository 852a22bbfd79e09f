#!/usr/bin/env bash
# Runs one test process with HOME pointing at a fresh, empty folder, so no test
# ever reads or writes the real user's configuration.
set -u
home=$(mktemp -d "${TMPDIR:-/tmp}/lustre-test-home.XXXXXX")
export HOME="$home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
"$@"
rc=$?

# Processes the test started and that outlived it share its HOME. Under
# AddressSanitizer a child JUCE forks (the desktop's theme query) can stay stuck
# in the sanitizer's allocator before it runs its program, spinning for good.
for environ in $(HOME=/ grep -lzxF "HOME=$home" /proc/[0-9]*/environ 2>/dev/null); do
  pid=${environ#/proc/}
  pid=${pid%/environ}
  echo "run-with-temp-home: stopping process $pid left behind by the test" >&2
  kill -KILL "$pid" 2>/dev/null
done

rm -rf "$home"
exit $rc
