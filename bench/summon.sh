#!/usr/bin/env bash
# Times summoning the main window of an instance running in the tray (a second `tallora`, and
# the tray's "Open Tallora") beside the cold start, under Xvfb with a session bus of its own
# (bench/summon.py says how each is measured). Figures are reported, not asserted.
#   bench/summon.sh [--rounds N] [--idle S] [--key-every MS] [--pause S] [--no-cold] [--before OTHER_BUILD_DIR]
# (--before: another build's directory; its second launches and tray summons alternate with this one's)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build/release
if [ "${1:-}" = --help ] || [ "${1:-}" = -h ]; then
  exec python3 "$here/bench/summon.py" --help
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j 4 --target tallora tallora-desktop tallora-startup-marks tallora-preferences-schema >/dev/null

args=()
while [ $# -gt 0 ]; do
  if [ "$1" = --before ]; then
    args+=(--before "$2/src/tallora-app/native/tallora" --before-marks-host "$2/tests/tallora-startup-marks")
    shift 2
  else
    args+=("$1")
    shift
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! xvfb-run -a -s "-screen 0 1600x1200x24" dbus-run-session -- \
    python3 "$here/bench/summon.py" --tallora "$build/src/tallora-app/native/tallora" \
    --marks-host "$build/tests/tallora-startup-marks" \
    --tray-panel "$here/tests/window/tray_watcher.py" \
    --preferences-schema "$build/src/tallora-app/native/preferences-schema.json" \
    --report "$work/report" "${args[@]}" >"$work/log" 2>&1; then
  cat "$work/log" >&2
  exit 1
fi
cat "$work/report"
