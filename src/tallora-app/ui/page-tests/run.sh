#!/usr/bin/env bash
# Runs one page-test file on an X display and a session bus of its own, so that files run in
# parallel without sharing keyboard focus, the application's single instance or the global
# shortcut. Whatever the run started is ended afterwards; a process left behind fails it.
# Usage: page-tests/run.sh FILE [VITEST ARGS...]
#   TALLORA_PAGE_TEST_LIMIT  seconds before the run is stopped (default 280)
set -uo pipefail
ui="$(cd "$(dirname "$0")/.." && pwd)"
file=$1
shift
limit=${TALLORA_PAGE_TEST_LIMIT:-280}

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
    echo "run.sh: processes left behind by $file:" >&2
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

# Xvfb picks a free display itself and names it (xvfb-run -a races with parallel runs).
cookie=$(mcookie)
xauth -q -f "$work/xauthority" add :0 . "$cookie" 2>/dev/null
Xvfb -displayfd 3 -auth "$work/xauthority" -nolisten tcp -screen 0 1600x1200x24 \
  3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  grep -q . "$work/display" 2>/dev/null && break
  sleep 0.05
done
display=$(head -n1 "$work/display")
if [ -z "$display" ]; then
  echo "run.sh: Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
xauth -q -f "$work/xauthority" add ":$display" . "$cookie"

cd "$ui"
# Every program of the run inherits the mark, WebKit's helper processes included. timeout
# stops the run's whole process group, well before CTest's own limit.
TALLORA_PAGE_RUN="$work" DISPLAY=":$display" XAUTHORITY="$work/xauthority" timeout --kill-after=10 "$limit" \
  dbus-run-session -- node node_modules/vitest/vitest.mjs run --config vitest.pages.config.ts "$file" "$@"
status=$?
[ "$status" -eq 124 ] && echo "run.sh: $file stopped after $limit s" >&2
exit "$status"
