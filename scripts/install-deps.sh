#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing.
# Usage: scripts/install-deps.sh [core|all]   (default: all)
#   core: only what the engine with its tests, benchmarks and fuzz targets needs (-DTALLORA_APP=OFF)
set -euo pipefail

case "${1:-all}" in
  core | all) ;;
  *)
    echo "usage: $0 [core|all]" >&2
    exit 2
    ;;
esac

core_packages=(
  build-essential cmake ninja-build pkg-config clang clang-format
  libgmp-dev libmpfr-dev libmimalloc-dev nlohmann-json3-dev
  googletest libgtest-dev libbenchmark-dev
)

# The front end's build: fonts, icons, key-click clips, Brotli table (Node 20 and npm come with the machine).
asset_packages=(
  libbrotli-dev libglib2.0-dev python3-fonttools python3-brotli python3-pil librsvg2-bin
  fonts-inter-variable fonts-dseg sox
)

# The windowed application (GTK 3, WebKitGTK, tray indicator, X11 hot keys) and its window and
# page tests (virtual display, session bus, WebDriver, key presses, a window manager, a tray
# watcher, snapshots of a web view as PNG for the style preview, screenshots, a sound server
# whose null sink the tests record).
desktop_packages=(
  libgtk-3-dev libwebkit2gtk-4.1-dev libayatana-appindicator3-dev libkeybinder-3.0-dev libx11-dev
  xvfb xauth dbus webkit2gtk-driver xdotool x11-utils openbox python3-gi python3-gi-cairo gir1.2-glib-2.0
  imagemagick pulseaudio pulseaudio-utils gstreamer1.0-pulseaudio
)

packages=("${core_packages[@]}")
if [ "${1:-all}" = all ]; then
  packages+=("${asset_packages[@]}" "${desktop_packages[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}" >&2
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
