#!/usr/bin/env bash
# Builds the service tests with ThreadSanitizer in build/tsan and runs them; any data race or
# lock-order problem fails the run.
#   scripts/tsan.sh [gtest filter]      (default: every service test)
#   scripts/tsan.sh 'EvaluateExpression.Concurrent*:EvaluateDocumentLines.Concurrent*'
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build/tsan
filter=${1:-*}

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLORA_TSAN=ON \
  -DTALLORA_SANITIZE=OFF -DTALLORA_BENCH=OFF >/dev/null
cmake --build "$build" -j 4 --target tallora-service-tests

# halt_on_error: the first report fails the run; second_deadlock_stack: both stacks of a lock-order cycle.
export TSAN_OPTIONS="halt_on_error=1 abort_on_error=0 exitcode=66 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
run=("$build/tests/tallora-service-tests" "--gtest_filter=$filter")
# ThreadSanitizer needs a fixed address layout; kernels with high mmap randomisation break it.
if command -v setarch >/dev/null && setarch "$(uname -m)" -R true 2>/dev/null; then
  run=(setarch "$(uname -m)" -R "${run[@]}")
fi
"${run[@]}"
