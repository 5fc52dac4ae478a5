#!/usr/bin/env python3
"""Memory of the native command side alone over a long session, a benchmark (it reports, it asserts
nothing): the command host the windowed application runs (permission check, dispatcher, evaluation
workers, save queue, saved files) without GTK or WebKit, as tests/host/main.cpp builds it. Each
calculation is what the calculator page sends when Return commits one: evaluate_expression with
commitResult, then save_workspace with the whole workspace (a History of 100 entries at most), one
request at a time, each answer awaited. The host's Pss and Pss_Anon (/proc/PID/smaps_rollup) are
sampled every N calculations. The host runs with mimalloc as its malloc, as the tallora executable
links it (--malloc libc for the C library's).

The windowed application's memory-bench.ts measures the whole process, WebKit's UI side included;
this one tells what of that is the command side's own.

  bench/host-memory.py [--calcs 5000] [--every 500] [--host build/release/tests/tallora-host]

With the sanitizer build's host (--host build/asan/tests/tallora-host --malloc libc) the host's
leak check runs at its exit, after the whole session.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MIMALLOC = "/usr/lib/x86_64-linux-gnu/libmimalloc.so.2"

LOCALE = {"tag": "en-US", "decimal_separator": ".", "grouping_separator": ","}
CALCULATION = {
    "precision": 0,
    "complex_mode": False,
    "parsing_mode": "auto",
    "angle_unit": "radians",
    "decimal_input": False,
    "locale": LOCALE,
}
DISPLAY = {
    "precision": 0,
    "rounding_mode": "half-even",
    "output_format": "automatic",
    "locale": LOCALE,
    "grouping": False,
    "trailing_zeros": False,
}
HISTORY = 100


def calculation(index):
    """The i-th calculation and its canonical result, each distinct (as memory-bench.ts types them)."""
    a = 1000 + index % 9000
    b = 2 + index % 97
    return f"{a}*{b}+{index}", str(a * b + index)


class Host:
    def __init__(self, program, malloc):
        self.home = tempfile.mkdtemp(prefix="tallora-host-memory-")
        environment = dict(os.environ, HOME=self.home)
        environment.pop("XDG_DATA_HOME", None)
        environment.pop("XDG_CONFIG_HOME", None)
        if malloc == "mimalloc":
            environment["LD_PRELOAD"] = MIMALLOC
        self.process = subprocess.Popen(
            [program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=environment, text=True, bufsize=1
        )
        self.next_id = 0

    def call(self, command, args):
        """Sends one command and waits for its answer; events and effects on the way are skipped."""
        self.next_id += 1
        request = {"id": self.next_id, "window": "main", "cmd": command, "args": args}
        self.process.stdin.write(json.dumps(request) + "\n")
        self.process.stdin.flush()
        while True:
            line = self.process.stdout.readline()
            if not line:
                sys.exit(f"host-memory: the host ended during {command}")
            message = json.loads(line)
            if message.get("id") == self.next_id:
                if not message["ok"]:
                    sys.exit(f"host-memory: {command} failed: {message['error']}")
                return message["value"]

    def memory(self):
        """(Pss, Pss_Anon) in KiB."""
        with open(f"/proc/{self.process.pid}/smaps_rollup") as rollup:
            text = rollup.read()
        field = lambda name: int(re.search(rf"^{name}:\s+(\d+) kB", text, re.M).group(1))
        return field("Pss"), field("Pss_Anon")

    def close(self):
        self.process.stdin.close()
        status = self.process.wait(timeout=60)
        shutil.rmtree(self.home, ignore_errors=True)
        # A sanitizer build's leak check fails the exit.
        if status != 0:
            sys.exit(f"host-memory: the host exited with status {status}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--calcs", type=int, default=5000)
    parser.add_argument("--every", type=int, default=500)
    parser.add_argument("--host", default=os.path.join(ROOT, "build/release/tests/tallora-host"))
    parser.add_argument("--malloc", choices=["mimalloc", "libc"], default="mimalloc")
    options = parser.parse_args()
    if not os.path.exists(options.host):
        sys.exit(f"host-memory: {options.host} does not exist: build it (cmake --build build/release)")

    host = Host(options.host, options.malloc)
    tape = []
    started = time.monotonic()
    samples = []
    try:
        host.call("load_workspace", {})
        for index in range(options.calcs):
            text, canonical = calculation(index)
            host.call(
                "evaluate_expression",
                {
                    "input": text,
                    "calculationSettings": CALCULATION,
                    "displaySettings": DISPLAY,
                    "automaticAns": True,
                    "commitResult": True,
                },
            )
            tape.insert(0, {"expression": text, "canonical": canonical, "displayed": canonical, "exact": True})
            del tape[HISTORY:]
            workspace = {"version": 2, "tape": tape, "memory": "", "document": "", "last_result_context": canonical}
            host.call("save_workspace", {"workspace": workspace})
            if (index + 1) % options.every == 0:
                pss, anon = host.memory()
                samples.append((index + 1, pss, anon))
                print(
                    f"{index + 1:6d} calculations {time.monotonic() - started:6.1f} s  "
                    f"Pss {pss / 1024:6.1f} MiB  anon {anon / 1024:6.1f} MiB",
                    flush=True,
                )
        # The saves reached the file: the last calculation heads the stored History.
        stored = host.call("load_workspace", {})
        if not stored or stored["tape"][0]["canonical"] != canonical:
            sys.exit("host-memory: the stored workspace does not hold the last calculation")
    finally:
        host.close()
    if len(samples) > 1:
        (first_count, _, first_anon), (last_count, _, last_anon) = samples[0], samples[-1]
        per = (last_anon - first_anon) * 1024 / (last_count - first_count)
        print(f"anon from {first_count} to {last_count} calculations: {per:+.0f} bytes per calculation")


if __name__ == "__main__":
    main()
