#!/usr/bin/env bash
# Runs one GUI test process on a virtual X display of its own, so tests running side
# by side never take each other's focus or popups. Each server takes a random display
# number of 100 or more: Xvfb claims it atomically (its lock file), a taken number is
# simply tried again, and the low numbers stay free, since JUCE falls back to :0 in
# processes that have no DISPLAY.
set -u
# Listing the tests (at build time) opens no window: no display needed.
case " $* " in
  *" --gtest_list_tests "*) exec "$@" ;;
esac

fifo=$(mktemp -u "${TMPDIR:-/tmp}/lustre-display.XXXXXX")
mkfifo "$fifo"
display=""
for _ in $(seq 1 30); do
  candidate=$((100 + RANDOM % 30000))
  Xvfb ":$candidate" -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fifo" </dev/null >/dev/null 2>&1 &
  server=$!
  display=""
  read -r -t 20 display <"$fifo"
  [ -n "$display" ] && break
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
done
rm -f "$fifo"
if [ -z "$display" ]; then
  echo "no virtual display could be started" >&2
  exit 1
fi

export DISPLAY=":$display"
unset XAUTHORITY
"$@"
rc=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $rc
