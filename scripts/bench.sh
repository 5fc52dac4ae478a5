#!/usr/bin/env bash
# Builds the engine benchmarks (optimised, no sanitizers) and runs them; prints the median of 10 runs.
# The program runs with mimalloc as its malloc, as the tallora executable does; with
# TALLORA_BENCH_MALLOC=libc it runs with the C library's malloc instead.
# Usage: scripts/bench.sh [Google Benchmark flags, e.g. --benchmark_filter=units]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/bench"
"$root/scripts/install-deps.sh" core
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLORA_BENCH=ON -DTALLORA_TESTS=OFF -DTALLORA_APP=OFF >/dev/null
variant=engine_bench_${TALLORA_BENCH_MALLOC:-mimalloc}
cmake --build "$build" -j4 --target "$variant"
exec "$build/bench/$variant" --benchmark_repetitions=10 --benchmark_report_aggregates_only=true \
  --benchmark_display_aggregates_only=true "$@"
