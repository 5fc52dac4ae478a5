#!/usr/bin/env bash
# Runs one page benchmark or the screenshot script on an X display and a session bus of its own
# (the page tests' on-display.sh), with the front end's Node packages. Build first
# (cmake --build build/release).
# Usage: bench/pages/run.sh SCRIPT.ts [-- ARGS...]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
script="$here/${1:?usage: bench/pages/run.sh SCRIPT.ts [-- ARGS...]}"
shift
cd "$here/../../src/tallora-app/ui"
exec page-tests/on-display.sh node node_modules/vite-node/vite-node.mjs "$script" "$@"
