#!/usr/bin/env bash
# Times one-shot evaluations as whole processes: tallora, and for comparison `qalc -t` and `bc -l`
# when they are installed. Prints the median wall time, the peak resident memory and the ratios.
#   bench/cli.sh [path/to/tallora] [runs]
# Wall times come from hyperfine when it is installed (apt-get install hyperfine), else from a
# spawn-and-wait loop. Peak memory comes from GNU time (/usr/bin/time): a child spawned straight from
# Python would inherit Python's own high-water mark across exec.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tallora=${1:-$here/build/release/src/tallora-app/native/tallora}
runs=${2:-200}
if [ ! -x "$tallora" ]; then
  cmake -S "$here" -B "$here/build/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$here/build/release" -j 4 --target tallora >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '2 + 2\nquit\n' > "$work/add.bc"
printf 'sqrt(2) * 1000\nquit\n' > "$work/sqrt.bc"

TALLORA="$tallora" RUNS="$runs" WORK="$work" python3 - <<'PY'
import json, os, shutil, statistics, subprocess, time

tallora, runs, work = os.environ["TALLORA"], int(os.environ["RUNS"]), os.environ["WORK"]
tasks = [("2 + 2", "add"), ("sqrt(2) * 1e3", "sqrt")]

def commands(expr, name):
    yield "tallora", [tallora, expr]
    if shutil.which("qalc"):
        yield "qalc -t", [shutil.which("qalc"), "-t", expr]
    if shutil.which("bc"):
        yield "bc -l", [shutil.which("bc"), "-l", f"{work}/{name}.bc"]

def spawn_loop(argv, n):
    """Median wall time (ms) over n runs."""
    walls = []
    for _ in range(n):
        start = time.perf_counter_ns()
        pid = os.posix_spawn(argv[0], argv, os.environ,
                             file_actions=[(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
                                           (os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0)])
        _, status = os.waitpid(pid, 0)
        walls.append((time.perf_counter_ns() - start) / 1e6)
        if os.waitstatus_to_exitcode(status) != 0:
            raise SystemExit(f"{argv} failed")
    return statistics.median(walls)

def peak_mb(argv, n=5):
    """Largest peak resident memory (MB) over n runs, or None without GNU time."""
    if not os.access("/usr/bin/time", os.X_OK):
        return None
    peak = 0
    for _ in range(n):
        done = subprocess.run(["/usr/bin/time", "-f", "%M", *argv], capture_output=True, text=True,
                              stdin=subprocess.DEVNULL, check=True)
        peak = max(peak, int(done.stderr.strip().splitlines()[-1]))
    return peak / 1024

def hyperfine(argv, n):
    if not shutil.which("hyperfine"):
        return None
    out = f"{work}/hyperfine.json"
    subprocess.run(["hyperfine", "-N", "--warmup", "10", "--runs", str(n), "--export-json", out,
                    "--style", "none", " ".join(f"'{a}'" for a in argv)],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out) as f:
        return statistics.median(json.load(f)["results"][0]["times"]) * 1000

print(f"{'expression':<16} {'program':<10} {'output':<20} {'median ms':>10} {'peak MB':>8} {'vs tallora':>10}")
for expr, name in tasks:
    base = None
    for label, argv in commands(expr, name):
        n = runs if label == "tallora" else max(10, runs // 10)
        output = subprocess.run(argv, capture_output=True, text=True, stdin=subprocess.DEVNULL).stdout.strip()
        ms = hyperfine(argv, n)
        if ms is None:
            ms = spawn_loop(argv, n)
        mb = peak_mb(argv)
        base = base or ms
        mb_text = f"{mb:>8.1f}" if mb is not None else f"{'n/a':>8}"
        print(f"{expr:<16} {label:<10} {output[:20]:<20} {ms:>10.2f} {mb_text} {ms / base:>9.1f}x")
print("wall times:", "hyperfine -N (median)" if shutil.which("hyperfine") else "spawn loop (median)")
PY
