#!/usr/bin/env bash
# Builds Tallora (incrementally) and runs it with the given arguments:
#   ./run.sh '2 + 2'   evaluates and prints the result
#   ./run.sh           opens the calculator window
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$here/build/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$here/build/release" -j "$(nproc)" --target tallora >&2
exec "$here/build/release/src/tallora-app/native/tallora" "$@"
