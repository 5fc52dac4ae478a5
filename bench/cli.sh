#!/usr/bin/env bash
# Times one-shot evaluations as whole processes: tallora beside `bc -l` doing the same, `qalc -t`
# when it is installed, and /bin/true as the floor of starting any process. The programs run in
# turn, round after round (interleaved, in a new order each round), so a drift of the machine's
# speed touches them alike. Prints the median wall time, the median processor time (user +
# system, the kernel's accounting of each child: on a busy machine it moves far less than the
# wall time), the peak resident memory (GNU time), each time over bc's, and the shared libraries
# tallora loads.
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
import os, random, shutil, statistics, subprocess, time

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
    """Wall time (ms) of one run, from spawn to reaping, and its processor time (ms)."""
    start = time.perf_counter_ns()
    pid = os.posix_spawn(argv[0], argv, os.environ,
                         file_actions=[(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
                                       (os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0)])
    _, status, usage = os.wait4(pid, 0)
    elapsed = (time.perf_counter_ns() - start) / 1e6
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"{argv} failed")
    return elapsed, (usage.ru_utime + usage.ru_stime) * 1e3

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

def libraries(path):
    """The shared libraries a program names (DT_NEEDED), or None without readelf."""
    if not shutil.which("readelf"):
        return None
    dynamic = subprocess.run(["readelf", "-d", path], capture_output=True, text=True).stdout
    return [line.split("[")[1].rstrip("]") for line in dynamic.splitlines() if "(NEEDED)" in line]

print(f"{'expression':<15} {'program':<17} {'output':<18} {'wall ms':>8} {'vs bc':>6} {'cpu ms':>7} {'vs bc':>6} "
      f"{'peak MiB':>8}")
for expr, name in tasks:
    progs = list(programs(expr, name))
    runs = {label: [] for label, _ in progs}
    for label, argv in progs:  # warm the page cache
        for _ in range(5):
            run_once(argv)
    order = list(progs)
    shuffle = random.Random(17).shuffle
    for _ in range(rounds):
        shuffle(order)  # no program always follows the same one (qalc leaves the caches cold)
        for label, argv in order:
            runs[label].append(run_once(argv))
    wall = {label: statistics.median(r[0] for r in rs) for label, rs in runs.items()}
    cpu = {label: statistics.median(r[1] for r in rs) for label, rs in runs.items()}
    for label, argv in progs:
        output = subprocess.run(argv, capture_output=True, text=True, stdin=subprocess.DEVNULL).stdout.strip()
        mib = peak_mib(argv)
        mib_text = f"{mib:>8.2f}" if mib is not None else f"{'n/a':>8}"
        def ratio(times):
            return f"{times[label] / times['bc -l']:>5.2f}x" if "bc -l" in times else f"{'':>6}"
        print(f"{expr:<15} {label:<17} {output[:18]:<18} {wall[label]:>8.3f} {ratio(wall)} {cpu[label]:>7.3f} "
              f"{ratio(cpu)} {mib_text}")
print(f"medians of {rounds} interleaved rounds; goal: tallora at most bc's time and peak")
needed = libraries(tallora)
if needed is not None:
    print(f"tallora loads {len(needed)} shared libraries: {', '.join(needed)}")
PY
