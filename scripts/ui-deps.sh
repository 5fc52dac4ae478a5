#!/usr/bin/env bash
# Installs the front end's npm packages exactly as package-lock.json pins them, only when the
# lock changed since the last install. Usage: scripts/ui-deps.sh [STAMP_FILE]
set -euo pipefail
ui="$(cd "$(dirname "$0")/../src/tallora-app/ui" && pwd)"
marker="$ui/node_modules/.tallora-lock.sha256"

if ! command -v npm >/dev/null; then
  echo "ui-deps: npm is missing (the front end needs Node 20 and npm)" >&2
  exit 1
fi

lock_hash=$(sha256sum "$ui/package-lock.json" | cut -d' ' -f1)
if [ ! -f "$marker" ] || [ "$(cat "$marker")" != "$lock_hash" ]; then
  echo "ui-deps: npm ci" >&2
  (cd "$ui" && npm ci --no-audit --no-fund --loglevel=error)
  echo "$lock_hash" >"$marker"
fi

if [ $# -ge 1 ]; then
  mkdir -p "$(dirname "$1")"
  echo "$lock_hash" >"$1.tmp"
  # Only a new lock touches the stamp, so the steps after it rebuild only then.
  if ! cmp -s "$1.tmp" "$1"; then mv "$1.tmp" "$1"; else rm "$1.tmp"; fi
fi
