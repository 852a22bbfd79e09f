#!/usr/bin/env bash
# Runs one GUI test process on a virtual X display of its own, so tests running side
# by side never take each other's focus or popups. Xvfb picks a free display number
# itself (-displayfd), which, unlike xvfb-run -a, cannot race with a parallel start.
set -u
# Listing the tests (at build time) opens no window: no display needed.
case " $* " in
  *" --gtest_list_tests "*) exec "$@" ;;
esac

fifo=$(mktemp -u "${TMPDIR:-/tmp}/lustre-display.XXXXXX")
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fifo" </dev/null >/dev/null 2>&1 &
server=$!
display=""
read -r -t 20 display <"$fifo"
rm -f "$fifo"
if [ -z "$display" ]; then
  kill "$server" 2>/dev/null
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
