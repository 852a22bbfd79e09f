#!/usr/bin/env bash
# Checks a built plug-in from outside. The dynamic symbols it defines must be exactly
# the entry points named: a host process holds many plug-ins, and any symbol more
# could bind another module's calls to our code or our copy of JUCE, or ours to
# theirs. JUCE's assertion reports must be compiled in ("logged", the test variants)
# or out ("silent", the deliverables, which print nothing of JUCE's to a host).
# Usage: check-plugin-binary.sh <plug-in file> logged|silent <entry point>...
set -u
file=${1:?plug-in file}
reports=${2:?logged or silent}
shift 2
status=0

if [ ! -f "$file" ]; then
    echo "no plug-in at $file"
    exit 1
fi

exported=$(nm -D --defined-only "$file" | awk '{ print $NF }' | sort -u)
expected=$(printf '%s\n' "$@" | sort -u)
if [ "$exported" != "$expected" ]; then
    echo "$file exports other symbols than its entry points ($*):"
    diff <(echo "$expected") <(echo "$exported") | grep '^[<>]' | head -40
    echo "($(echo "$exported" | wc -l) symbols in all)"
    status=1
fi

found=silent
if grep -qF "JUCE Assertion failure" "$file"; then
    found=logged
fi
if [ "$found" != "$reports" ]; then
    echo "$file: JUCE's assertion reports are $found, expected $reports"
    status=1
fi

[ $status -eq 0 ] && echo "$file: exports $*; JUCE's assertion reports $reports"
exit $status
