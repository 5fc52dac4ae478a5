#!/usr/bin/env bash
# Checks the code's layout, builds Tallora and runs every test. With CI=true (or --sanitize) it
# also builds and tests once with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"

sanitize=false
if [ "${CI:-}" = "true" ] || [ "${1:-}" = "--sanitize" ]; then sanitize=true; fi

scripts/install-deps.sh
scripts/ui-deps.sh
scripts/check-format.sh

jobs=$(nproc)

build_and_test() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DTALLORA_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300
}

build_and_test build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
if $sanitize; then
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    build_and_test build/sanitize -DCMAKE_BUILD_TYPE=Debug -DTALLORA_SANITIZE=ON
fi
