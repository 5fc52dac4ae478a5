#!/usr/bin/env bash
# Runs a command on an X display (1600x1200 unless TALLORA_PAGE_SCREEN says) and a session bus of
# its own, so that page tests run in parallel without sharing keyboard focus, the application's
# single instance or the global shortcut. Whatever the command started is ended afterwards; a
# process left behind fails the run.
# Usage: page-tests/on-display.sh COMMAND [ARGS...]
#   TALLORA_PAGE_TEST_LIMIT  seconds before the command is stopped (default 580)
#   TALLORA_PAGE_SCREEN      the display's size (default 1600x1200)
set -uo pipefail
limit=${TALLORA_PAGE_TEST_LIMIT:-580}
run_name="$*"

work=$(mktemp -d "${TMPDIR:-/tmp}/tallora-page-run.XXXXXX")
xvfb_pid=""

marked_processes() {
  grep -lzxF "TALLORA_PAGE_RUN=$work" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3 | grep -vxF -e "$$" -e "$xvfb_pid"
}

finish() {
  local status=$? left pid
  # Services the session bus started go with the bus, a moment after it.
  for _ in $(seq 60); do
    left=$(marked_processes)
    [ -z "$left" ] && break
    sleep 0.05
  done
  if [ -n "$left" ]; then
    echo "on-display.sh: processes left behind by $run_name:" >&2
    for pid in $left; do
      echo "  $pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)" >&2
      kill -KILL "$pid" 2>/dev/null
    done
    status=1
  fi
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
  exit "$status"
}
trap finish EXIT
trap 'exit 143' TERM INT HUP

# Xvfb picks a free display itself and names it (xvfb-run -a races with parallel runs). Without
# -noreset the server resets whenever its last client leaves (a probe of xprop between two
# starts), and a client connecting meanwhile, openbox or the application, is dropped. With -r keys
# do not repeat: on a busy machine a release sent through XTest can come after the repeat delay,
# and the held key would type itself again.
cookie=$(mcookie)
xauth -q -f "$work/xauthority" add :0 . "$cookie" 2>/dev/null
Xvfb -displayfd 3 -auth "$work/xauthority" -nolisten tcp -noreset -r -screen 0 "${TALLORA_PAGE_SCREEN:-1600x1200}x24" \
  3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  grep -q . "$work/display" 2>/dev/null && break
  sleep 0.05
done
display=$(head -n1 "$work/display")
if [ -z "$display" ]; then
  echo "on-display.sh: Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
xauth -q -f "$work/xauthority" add ":$display" . "$cookie"

# Every program of the run inherits the mark, WebKit's helper processes included. timeout
# stops the run's whole process group, well before CTest's own limit.
TALLORA_PAGE_RUN="$work" DISPLAY=":$display" XAUTHORITY="$work/xauthority" timeout --kill-after=10 "$limit" \
  dbus-run-session -- "$@"
status=$?
[ "$status" -eq 124 ] && echo "on-display.sh: stopped after $limit s: $run_name" >&2
exit "$status"
