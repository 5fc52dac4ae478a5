#!/usr/bin/env bash
# Runs one page-test file on a display and a session bus of its own (see on-display.sh).
# Usage: page-tests/run.sh page-tests/NAME.test.ts [VITEST ARGS...]
set -euo pipefail
cd "$(dirname "$0")/.."
exec page-tests/on-display.sh node node_modules/vitest/vitest.mjs run --config vitest.pages.config.ts "$@"
