#!/usr/bin/env bash
# Times the windowed application as whole processes under Xvfb with a session bus of its own: start
# to main window mapped, the page bridge's round trip, and the resident memory of the application's
# processes (bench/desktop.py says how each is measured). Targets are reported, not asserted; the
# exit status is non-zero only when something could not be measured.
#   bench/desktop.sh [--launches N] [--settle SECONDS] [--batches N] [--batch-size N]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build/release
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j 4 --target tallora tallora-desktop tallora-automation-host >/dev/null

# The session and accessibility buses chatter on both streams: show that only on failure.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! xvfb-run -a -s "-screen 0 1600x1200x24" dbus-run-session -- \
    python3 "$here/bench/desktop.py" --tallora "$build/src/tallora-app/native/tallora" \
    --automation-host "$build/tests/tallora-automation-host" --report "$work/report" "$@" >"$work/log" 2>&1; then
  cat "$work/log" >&2
  exit 1
fi
cat "$work/report"
