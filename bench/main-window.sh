#!/usr/bin/env bash
# Times the main window under Xvfb with a session bus of its own: start to shown and to
# interactive beside a plain WebKitGTK window, and "1/3" Enter to the result drawn
# (bench/main-window.py says how each is measured). Figures are reported, not asserted.
#   bench/main-window.sh [--launches N] [--presses N] [--before OTHER_BUILD_DIR]
# (--before: another build's directory, or its tallora; its launches alternate with this one's,
# and with its tests/tallora-automation-host its mapping to interactive too)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build/release
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j 4 --target tallora tallora-desktop tallora-automation-host >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck disable=SC2046
cc -O2 -o "$work/plain-webview" "$here/bench/plain-webview.c" $(pkg-config --cflags --libs webkit2gtk-4.1 gtk+-3.0)
args=()
while [ $# -gt 0 ]; do
  if [ "$1" = --before ]; then
    before=$2
    shift 2
    if [ -d "$before" ]; then
      before_host=$before/tests/tallora-automation-host
      before=$before/src/tallora-app/native/tallora
    else
      before_host=$(dirname "$before")/../../../tests/tallora-automation-host
    fi
    args+=(--before "$before")
    if [ -x "$before_host" ]; then args+=(--before-automation-host "$before_host"); fi
  else
    args+=("$1")
    shift
  fi
done
if ! xvfb-run -a -s "-screen 0 1600x1200x24" dbus-run-session -- \
    python3 "$here/bench/main-window.py" --tallora "$build/src/tallora-app/native/tallora" \
    --automation-host "$build/tests/tallora-automation-host" --plain "$work/plain-webview" \
    --report "$work/report" "${args[@]}" >"$work/log" 2>&1; then
  cat "$work/log" >&2
  exit 1
fi
cat "$work/report"
