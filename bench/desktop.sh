#!/usr/bin/env bash
# Times the windowed application beside GNOME Calculator, qalculate-gtk and SpeedCrunch as whole
# processes under Xvfb with a session bus of its own: start to main window mapped, programs in
# turn round after round; Tallora's start-up stage by stage; the memory of its three windows; the
# page bridge's round trip (bench/desktop.py says how each is measured). The peers are installed
# from Debian when missing (TALLORA_BENCH_NO_INSTALL=1 skips that). Targets are reported, not
# asserted; the exit status is non-zero only when something could not be measured.
#   bench/desktop.sh [--rounds N] [--peers a,b] [--settle S] [--pause S] [--three-windows N] [--warm S]
#                    [--batches N] [--batch-size N] [--variant LABEL:NAME=VALUE[,NAME=VALUE]]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build/release
if [ "${1:-}" = --help ] || [ "${1:-}" = -h ]; then
  exec python3 "$here/bench/desktop.py" --help
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j 4 --target tallora tallora-desktop tallora-automation-host tallora-startup-marks \
  tallora-preferences-schema >/dev/null

peers=(gnome-calculator qalculate-gtk speedcrunch)
missing=()
for peer in "${peers[@]}"; do
  [ -x "/usr/bin/$peer" ] || missing+=("$peer")
done
if [ ${#missing[@]} -gt 0 ] && [ "${TALLORA_BENCH_NO_INSTALL:-}" != 1 ]; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The session and accessibility buses chatter on both streams: show that only on failure.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! xvfb-run -a -s "-screen 0 1600x1200x24" dbus-run-session -- \
    python3 "$here/bench/desktop.py" --tallora "$build/src/tallora-app/native/tallora" \
    --marks-host "$build/tests/tallora-startup-marks" \
    --automation-host "$build/tests/tallora-automation-host" \
    --tray-panel "$here/tests/window/tray_watcher.py" \
    --preferences-schema "$build/src/tallora-app/native/preferences-schema.json" \
    --report "$work/report" "$@" >"$work/log" 2>&1; then
  cat "$work/log" >&2
  exit 1
fi
cat "$work/report"
