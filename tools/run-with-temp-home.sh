#!/usr/bin/env bash
# Runs one test process with HOME pointing at a fresh, empty folder, so no test
# ever reads or writes the real user's configuration.
set -u
home=$(mktemp -d "${TMPDIR:-/tmp}/lustre-test-home.XXXXXX")
export HOME="$home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
"$@"
rc=$?
rm -rf "$home"
exit $rc
