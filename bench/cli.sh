#!/usr/bin/env bash
# Times one-shot evaluations as whole processes: tallora beside `bc -l` doing the same, `qalc -t`
# when it is installed, and /bin/true as the floor of starting any process. The programs run in
# turn, round after round (interleaved), so a drift of the machine's speed touches them alike.
# Prints the median wall time, the peak resident memory (GNU time) and tallora's time over bc's.
#   bench/cli.sh [path/to/tallora] [rounds]
# Another build to compare: TALLORA_BEFORE=path/to/old/tallora bench/cli.sh
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tallora=${1:-$here/build/release/src/tallora-app/native/tallora}
rounds=${2:-300}
if [ ! -x "$tallora" ]; then
  cmake -S "$here" -B "$here/build/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$here/build/release" -j 4 --target tallora >/dev/null
fi
if ! command -v bc >/dev/null; then
  echo "cli.sh: bc is missing (apt-get install bc); timing tallora alone" >&2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '2 + 2\nquit\n' > "$work/add.bc"
printf 'sqrt(2) * 1000\nquit\n' > "$work/sqrt.bc"

TALLORA="$tallora" BEFORE="${TALLORA_BEFORE:-}" ROUNDS="$rounds" WORK="$work" python3 - <<'PY'
import os, shutil, statistics, subprocess, time

tallora, before = os.environ["TALLORA"], os.environ["BEFORE"]
rounds, work = int(os.environ["ROUNDS"]), os.environ["WORK"]
tasks = [("2 + 2", "add"), ("sqrt(2) * 1e3", "sqrt")]

def programs(expr, name):
    yield "tallora", [tallora, expr]
    if before:
        yield "tallora (before)", [before, expr]
    if shutil.which("bc"):
        yield "bc -l", [shutil.which("bc"), "-l", f"{work}/{name}.bc"]
    if shutil.which("qalc"):
        yield "qalc -t", [shutil.which("qalc"), "-t", expr]
    yield "/bin/true", ["/bin/true"]

def run_once(argv):
    """Wall time (ms) of one run, from spawn to reaping."""
    start = time.perf_counter_ns()
    pid = os.posix_spawn(argv[0], argv, os.environ,
                         file_actions=[(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
                                       (os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0)])
    _, status = os.waitpid(pid, 0)
    elapsed = (time.perf_counter_ns() - start) / 1e6
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"{argv} failed")
    return elapsed

def peak_mib(argv, n=5):
    """Largest peak resident memory (MiB) over n runs, or None without GNU time."""
    if not os.access("/usr/bin/time", os.X_OK):
        return None
    peak = 0
    for _ in range(n):
        done = subprocess.run(["/usr/bin/time", "-f", "%M", *argv], capture_output=True, text=True,
                              stdin=subprocess.DEVNULL, check=True)
        peak = max(peak, int(done.stderr.strip().splitlines()[-1]))
    return peak / 1024

print(f"{'expression':<15} {'program':<17} {'output':<18} {'median ms':>9} {'peak MiB':>8} {'vs bc':>7}")
for expr, name in tasks:
    progs = list(programs(expr, name))
    walls = {label: [] for label, _ in progs}
    for label, argv in progs:  # warm the page cache
        for _ in range(5):
            run_once(argv)
    for _ in range(rounds):
        for label, argv in progs:
            walls[label].append(run_once(argv))
    medians = {label: statistics.median(w) for label, w in walls.items()}
    bc = medians.get("bc -l")
    for label, argv in progs:
        output = subprocess.run(argv, capture_output=True, text=True, stdin=subprocess.DEVNULL).stdout.strip()
        mib = peak_mib(argv)
        mib_text = f"{mib:>8.2f}" if mib is not None else f"{'n/a':>8}"
        ratio = f"{medians[label] / bc:>6.2f}x" if bc else f"{'':>7}"
        print(f"{expr:<15} {label:<17} {output[:18]:<18} {medians[label]:>9.3f} {mib_text} {ratio}")
print(f"wall times: median of {rounds} interleaved rounds; goal: tallora at most bc's time and peak")
PY
