#!/usr/bin/env bash
# Builds one libFuzzer target with clang, AddressSanitizer and UndefinedBehaviorSanitizer, then runs it.
# Usage: scripts/fuzz.sh fuzz_tokenize|fuzz_evaluate|fuzz_request SECONDS [more libFuzzer flags]
# The engine's targets build without the application (build/fuzz); fuzz_request, the bridge's
# decoding of requests, builds with it (build/fuzz-app). The corpus grows in fuzz/corpus-TARGET/;
# crashes, leaks and timeouts are written to fuzz/.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 fuzz_tokenize|fuzz_evaluate|fuzz_request SECONDS [libFuzzer flags]" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2

root=$(cd "$(dirname "$0")/.." && pwd)
case "$target" in
  fuzz_request)
    build="$root/build/fuzz-app"
    app=ON
    dict="$root/fuzz/request.dict"
    "$root/scripts/install-deps.sh"
    "$root/scripts/ui-deps.sh"
    ;;
  *)
    build="$root/build/fuzz"
    app=OFF
    dict="$root/fuzz/expression.dict"
    "$root/scripts/install-deps.sh" core
    ;;
esac

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTALLORA_SANITIZE=ON -DTALLORA_FUZZ=ON -DTALLORA_TESTS=OFF -DTALLORA_APP="$app" -DTALLORA_DESKTOP=OFF >/dev/null
cmake --build "$build" -j4 --target "$target"

corpus="$root/fuzz/corpus-$target"
mkdir -p "$corpus"
exec "$build/fuzz/$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
  -dict="$dict" -artifact_prefix="$root/fuzz/" "$@" "$corpus"
