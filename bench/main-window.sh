#!/usr/bin/env bash
# Times the main window under Xvfb with a session bus of its own: start to shown and to
# interactive beside a plain WebKitGTK window, and "1/3" Enter to the result drawn
# (bench/main-window.py says how each is measured). Figures are reported, not asserted.
#   bench/main-window.sh [--launches N] [--presses N] [--before OTHER/tallora]
# (--before: another build's executable, started in the same rounds; start to mapped only)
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
if ! xvfb-run -a -s "-screen 0 1600x1200x24" dbus-run-session -- \
    python3 "$here/bench/main-window.py" --tallora "$build/src/tallora-app/native/tallora" \
    --automation-host "$build/tests/tallora-automation-host" --plain "$work/plain-webview" \
    --report "$work/report" "$@" >"$work/log" 2>&1; then
  cat "$work/log" >&2
  exit 1
fi
cat "$work/report"
