#!/usr/bin/env bash
# Pictures of the pages as the real application shows them under Xvfb: by default the main
# window in both palettes at 1180x860, 880x700 and 320x520, into build/screenshots.
# Build first (cmake --build build/release). Options: scripts/screenshots.sh --help
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export TALLORA_BUILD_DIR="${TALLORA_BUILD_DIR:-$root/build/release}"
export TALLORA_SCREENSHOTS_FROM="$PWD"
# Room for a 1920x1080 window.
export TALLORA_PAGE_SCREEN="${TALLORA_PAGE_SCREEN:-2048x1536}"
exec "$root/bench/pages/run.sh" screenshots.ts -- "$@"
