#!/usr/bin/env bash
# Builds the engine benchmarks (optimised, no sanitizers) and runs them; prints the median of 10 runs.
# The program runs with mimalloc as its malloc, as the tallora executable does; with
# TALLORA_BENCH_MALLOC=libc it runs with the C library's malloc instead.
# Without arguments it then sets the engine beside its peers and floors, goal by goal: the command
# line's evaluation in process against libqalculate (libqalculate-dev, installed when missing) and
# against bare GMP and MPFR doing the same operations, and the Line-mode document timings.
# With TALLORA_BENCH_INSTRUCTIONS=1 it also counts instructions per expression under callgrind
# (valgrind), Tallora beside the bare GMP and MPFR floor: unlike times, the counts repeat exactly.
# Usage: scripts/bench.sh [Google Benchmark flags, e.g. --benchmark_filter=units]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/bench"
"$root/scripts/install-deps.sh" core
if ! dpkg-query -W -f='${Status}' libqalculate-dev 2>/dev/null | grep -q 'install ok installed'; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends libqalculate-dev
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLORA_BENCH=ON -DTALLORA_TESTS=OFF -DTALLORA_APP=OFF >/dev/null
variant=engine_bench_${TALLORA_BENCH_MALLOC:-mimalloc}
cmake --build "$build" -j4 --target "$variant" peers_bench
engine="$build/bench/$variant"
aggregates=(--benchmark_repetitions=10 --benchmark_report_aggregates_only=true --benchmark_display_aggregates_only=true)
if [ $# -gt 0 ]; then
  exec "$engine" "${aggregates[@]}" "$@"
fi
"$engine" "${aggregates[@]}"

echo
echo "Goals (medians of 9 interleaved runs for the peers, 5 for the document):"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The peers take turns repetition by repetition, so a drift of the machine's speed touches them alike.
"$build/bench/peers_bench" --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
  --benchmark_format=json >"$work/peers.json" 2>/dev/null
"$engine" --benchmark_filter='BM_Document(Full|EditLastLine)/500' --benchmark_repetitions=5 \
  --benchmark_format=json >"$work/document.json" 2>/dev/null
WORK="$work" python3 - <<'PY'
import json, os

work = os.environ["WORK"]

def medians(path):
    out = {}
    for b in json.load(open(f"{work}/{path}"))["benchmarks"]:
        if b.get("aggregate_name") == "median":
            out[b["run_name"]] = b
    return out

peers = medians("peers.json")
def per_expression_us(name):
    return peers[name]["per_expression"] * 1e6

rows = []
for index, kind in enumerate(("arithmetic", "functions", "conversions")):
    ours = per_expression_us(f"peers/{kind}/tallora/{index}")
    qalc = per_expression_us(f"peers/{kind}/libqalculate/{index}")
    floor = per_expression_us(f"peers/{kind}/gmp-mpfr-floor/{index}")
    rows.append((f"{kind}: libqalculate / tallora", f"{ours:.2f} us", f"{qalc:.2f} us", f"{qalc / ours:.1f}x", ">= 10x"))
    target = "<= 1.5x" if kind == "arithmetic" else "-"
    rows.append((f"{kind}: tallora / bare GMP+MPFR", f"{ours:.2f} us", f"{floor:.2f} us", f"{ours / floor:.2f}x", target))

document = medians("document.json")
full = document["BM_DocumentFull/500"]
edit = document["BM_DocumentEditLastLine/500"]
def us(b):
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b["time_unit"]]
    return b["real_time"] * scale
rows.append(("document of 500 lines, first evaluation", f"{us(full) / 1000:.2f} ms", "-", "-", "<= 3 ms"))
rows.append(("document of 500 lines, last line edited", f"{us(edit):.1f} us", "-", "-", "<= 15 us"))

print(f"{'goal':<42} {'tallora':>10} {'peer/floor':>11} {'ratio':>8} {'target':>9}")
for r in rows:
    print(f"{r[0]:<42} {r[1]:>10} {r[2]:>11} {r[3]:>8} {r[4]:>9}")
print("in process, 10,000 generated expressions per set, the command line's settings (50 digits,")
print("16 shown); libqalculate at 50 digits; the floor does the same operations with bare GMP and MPFR.")
print("Whole processes against bc: bench/cli.sh")
PY

if [ "${TALLORA_BENCH_INSTRUCTIONS:-}" = 1 ]; then
  if ! command -v valgrind >/dev/null; then
    echo "bench.sh: valgrind is missing (apt-get install valgrind); no instruction counts" >&2
    exit 0
  fi
  echo
  echo "Instructions per expression (callgrind, one pass over each set):"
  printf '%-12s %10s %10s %8s\n' set tallora floor ratio
  for kind in arithmetic functions conversions; do
    valgrind --tool=callgrind --callgrind-out-file="$work/$kind.out" --toggle-collect='*evaluate_once*' \
      --toggle-collect='*BM_Floor*' "$build/bench/peers_bench" --benchmark_filter="$kind/(tallora|gmp)" \
      --benchmark_min_time=0.000001 >/dev/null 2>&1
    callgrind_annotate --inclusive=yes "$work/$kind.out" 2>/dev/null | KIND=$kind python3 -c '
import os, sys
counts = {}
for line in sys.stdin:
    fields = line.split()
    if not fields or not fields[0][0].isdigit():
        continue
    if "evaluate_once(" in line and "tallora" not in counts:
        counts["tallora"] = int(fields[0].replace(",", "")) / 10000  # SET_SIZE expressions
    elif "BM_Floor" in line and "cold" not in line and "floor" not in counts:
        counts["floor"] = int(fields[0].replace(",", "")) / 10000
ours, floor, kind = counts["tallora"], counts["floor"], os.environ["KIND"]
print(f"{kind:<12} {ours:>10.0f} {floor:>10.0f} {ours / floor:>7.2f}x")
'
  done
fi
