#!/usr/bin/env python3
"""Times summoning the main window of an instance already running in the tray, beside the cold
start; run it through bench/summon.sh, which builds the programs and provides the X server (Xvfb,
no window manager) and the session bus.

  cold:     spawning `tallora` in a HOME with a stored workspace (bench/desktop_home.py) to the
            X server's MapNotify for its main window (as bench/desktop.py times it); and the
            start-up marks build (tests/window/tools/startup_marks_host.cpp) spawned the same way
            to its main page taking a key (below).
  second:   the marks build runs as the instance started at login (`--minimized`), left alone for
            --idle seconds; then a second `tallora` is spawned, timed to the main window's
            MapNotify and to the main page taking a key; the instance is stopped after each round.
            Just before the summon, the Pss of the instance and its helper processes is read.
  tray:     the same instance, summoned through the tray's "Open Tallora" instead: the stand-in
            panel (tests/window/tray_watcher.py) sends the menu item its "clicked" event, as a
            panel does; timed from the moment the panel is told to click.
  keys:     once the window is mapped, the digit 7 is pressed and released through XTest every
            --key-every ms until the page reacts; with instant calculation on (the one stored
            preference changed from the defaults), the page takes a digit in the calculator by
            asking for its preview (`evaluate_expression`), which the marks build tells with its
            CLOCK_MONOTONIC time (Python's time.monotonic() reads the same clock).
  --before: another build's tallora and marks build; its second launches and tray summons
            alternate with this build's in the same rounds, so both meet the same load.
"""
import argparse
import ctypes
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_home  # noqa: E402
from desktop import (MAIN_TITLE, MapWatch, MeasureError, TrayPanel, descendants, launch_once, memory_of,  # noqa: E402
                     pss_of, spawn, stop_tree, wait_child)

TAKEN_KEY = "command main evaluate_expression"
BOOTED = "command main frontend_ready"


class Keyboard:
    """Presses one key through the XTest extension, as a user's keyboard would."""

    def __init__(self, key="7"):
        self.x = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XStringToKeysym.restype = ctypes.c_ulong
        self.x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x.XOpenDisplay(None)
        if not self.display:
            raise MeasureError("cannot open the X display (run through bench/summon.sh)")
        self.code = self.x.XKeysymToKeycode(self.display, self.x.XStringToKeysym(key.encode()))

    def press(self):
        self.xtst.XTestFakeKeyEvent(self.display, self.code, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.display, self.code, 0, 0)
        self.x.XFlush(self.display)


def first_mark(log, moment):
    """CLOCK_MONOTONIC seconds of the first line telling `moment` in the marks build's log, or None."""
    try:
        with open(log, errors="replace") as f:
            for line in f:
                stamp, _, told = line.strip().partition(" ")
                if told == moment and stamp.isdigit():
                    return int(stamp) / 1e9
    except OSError:
        pass
    return None


class Ending:
    """Notes when a child process ends, looked at between the other waits."""

    def __init__(self, pid):
        self.pid, self.at, self.status = pid, None, None

    def check(self):
        if self.pid is not None and self.at is None:
            done, status = os.waitpid(self.pid, os.WNOHANG)
            if done:
                self.at, self.status = time.monotonic(), status


def until_mapped_and_keys(start, watch, keyboard, log, key_every, ending=None, timeout=10.0):
    """(ms to the main window mapped, ms to the page taking a key), both after `start`."""
    ending = ending or Ending(None)
    deadline = start + timeout
    mapped = None
    while mapped is None and time.monotonic() < deadline:
        if MAIN_TITLE in watch.mapped(0.001):
            mapped = time.monotonic()
        ending.check()
    if mapped is None:
        raise MeasureError("the main window was not mapped")
    taken = None
    while taken is None and time.monotonic() < deadline:
        keyboard.press()
        time.sleep(key_every / 1000)
        taken = first_mark(log, TAKEN_KEY)
        ending.check()
    if taken is None:
        raise MeasureError("the main page took no key")
    return (mapped - start) * 1000, (taken - start) * 1000


def running_instance(marks_host, home, log, idle):
    """The marks build started as at login, left alone `idle` seconds; its process id."""
    pid = spawn([marks_host, "--minimized"], home, log)
    time.sleep(idle)
    if not os.path.exists(f"/proc/{pid}"):
        raise MeasureError("the running instance ended at start")
    return pid


def pss_by_name(pid):
    """Pss in kB of `pid` and the processes below it, summed per program name."""
    found = {}
    for process in descendants(pid):
        memory = memory_of(process)
        if memory:
            found[memory[0]] = found.get(memory[0], 0) + pss_of(process)
    return found


def stop(pid):
    stop_tree(descendants(pid))
    wait_child(pid)


def summon_second(tallora, marks_host, home, seed, watch, keyboard, idle, key_every):
    """(mapped ms, keys ms, ms until the second process ended, booted before, Pss by name before)
    of one second launch."""
    seed(home)
    log = os.path.join(home, "marks.log")
    instance = running_instance(marks_host, home, log, idle)
    try:
        booted = first_mark(log, BOOTED) is not None
        pss = pss_by_name(instance)
        watch.mapped(0)
        start = time.monotonic()
        ending = Ending(spawn([tallora], home))
        mapped, keys = until_mapped_and_keys(start, watch, keyboard, log, key_every, ending)
        while ending.at is None and time.monotonic() < start + 10:
            time.sleep(0.001)
            ending.check()
        if ending.at is None:
            raise MeasureError("the second launch did not end")
        ended, status = (ending.at - start) * 1000, ending.status
        if status != 0:
            raise MeasureError(f"the second launch ended with status {status}")
        return mapped, keys, ended, booted, pss
    finally:
        stop(instance)


def keep_log(log):
    """Copies the marks build's log into $TALLORA_SUMMON_LOGS, when set, after the page has told
    its own marks (1.5 s after the mapping)."""
    folder = os.environ.get("TALLORA_SUMMON_LOGS")
    if folder:
        time.sleep(2.0)
        os.makedirs(folder, exist_ok=True)
        shutil.copy(log, os.path.join(folder, f"{time.monotonic():.3f}.log"))


def summon_tray(marks_host, home, seed, watch, keyboard, panel, idle, key_every):
    """(mapped ms, keys ms, booted before) of one "Open Tallora" from the tray."""
    seed(home)
    log = os.path.join(home, "marks.log")
    instance = running_instance(marks_host, home, log, idle)
    try:
        panel.expect("registered")
        booted = first_mark(log, BOOTED) is not None
        watch.mapped(0)
        start = time.monotonic()
        panel.click("Open Tallora")
        mapped, keys = until_mapped_and_keys(start, watch, keyboard, log, key_every)
        keep_log(log)
        return mapped, keys, booted
    finally:
        stop(instance)


def cold_keys(marks_host, home, seed, watch, keyboard, key_every):
    """(mapped ms, keys ms) of the marks build started cold."""
    seed(home)
    log = os.path.join(home, "marks.log")
    watch.mapped(0)
    start = time.monotonic()
    pid = spawn([marks_host], home, log)
    try:
        return until_mapped_and_keys(start, watch, keyboard, log, key_every, timeout=15.0)
    finally:
        stop(pid)


def row(label, values, unit, target=""):
    print(f"{label:<58} {statistics.median(values):>9.1f} {min(values):>9.1f} {max(values):>9.1f}  {unit:<4} {target}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tallora", required=True)
    parser.add_argument("--marks-host", required=True, help="the start-up marks build")
    parser.add_argument("--tray-panel", required=True, help="tests/window/tray_watcher.py")
    parser.add_argument("--preferences-schema", required=True,
                        help="the preferences' schema the build exports (preferences-schema.json)")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--idle", type=float, default=4.0,
                        help="seconds the instance started at login runs before it is summoned")
    parser.add_argument("--key-every", type=float, default=2.0, help="ms between key presses while waiting")
    parser.add_argument("--pause", type=float, default=0.5, help="seconds between one round's end and the next")
    parser.add_argument("--report", help="write the table here instead of to standard output")
    parser.add_argument("--before", help="another build's tallora, its summons alternating with these")
    parser.add_argument("--before-marks-host", help="that build's start-up marks build")
    parser.add_argument("--no-cold", action="store_true", help="leave out the cold starts")
    options = parser.parse_args()
    if options.rounds < 1:
        parser.error("--rounds needs at least 1")
    if bool(options.before) != bool(options.before_marks_host):
        parser.error("--before and --before-marks-host go together")
    if options.report:
        sys.stdout = open(options.report, "w")

    preferences = desktop_home.preferences(options.preferences_schema)
    # A digit typed into the calculator then asks the native side for its preview at once.
    preferences["instant_calculation"] = True

    def seed(home):
        for name in os.listdir(home):
            entry = os.path.join(home, name)
            shutil.rmtree(entry) if os.path.isdir(entry) else os.remove(entry)
        desktop_home.write_stored_state(home, preferences)

    watch = MapWatch()
    keyboard = Keyboard()
    home = tempfile.mkdtemp(prefix="tallora-bench-summon-")
    builds = [(options.tallora, options.marks_host)]
    if options.before:
        builds.append((options.before, options.before_marks_host))
    cold, cold_marked = [], []
    second, tray = [[] for _ in builds], [[] for _ in builds]
    try:
        # Cold starts first: once the stand-in panel runs, every start registers its tray with it.
        launch_once([options.tallora], home, MAIN_TITLE, watch, 0, seed)  # unmeasured
        for _ in range(options.rounds):
            if not options.no_cold:
                cold.append(launch_once([options.tallora], home, MAIN_TITLE, watch, 0, seed).shown_ms)
                time.sleep(options.pause)
                cold_marked.append(cold_keys(options.marks_host, home, seed, watch, keyboard, options.key_every))
                time.sleep(options.pause)
            for index, (tallora, marks_host) in enumerate(builds):
                second[index].append(summon_second(tallora, marks_host, home, seed, watch, keyboard, options.idle,
                                                   options.key_every))
                time.sleep(options.pause)
        panel = TrayPanel(options.tray_panel)
        try:
            for _ in range(options.rounds):
                for index, (_, marks_host) in enumerate(builds):
                    tray[index].append(summon_tray(marks_host, home, seed, watch, keyboard, panel, options.idle,
                                                   options.key_every))
                    time.sleep(options.pause)
        finally:
            panel.close()
    finally:
        shutil.rmtree(home, ignore_errors=True)

    print(f"{'measure':<58} {'median':>9} {'min':>9} {'max':>9}  unit target")
    if cold:
        print(f"cold start, {options.rounds} rounds:")
        row("  tallora: spawn to main window mapped", cold, "ms")
        row("  marks build: spawn to main window mapped", [c[0] for c in cold_marked], "ms")
        row("  marks build: spawn to the page taking a key", [c[1] for c in cold_marked], "ms")
    for index, name in enumerate(["this build", "--before build"][:len(builds)]):
        print(f"instance running in the tray (--minimized, {options.idle:g} s after its start)"
              + (f", {name}:" if options.before else ":"))
        second_of, tray_of = second[index], tray[index]
        row("  second tallora: spawn to main window mapped", [s[0] for s in second_of], "ms")
        row("  second tallora: spawn to the page taking a key", [s[1] for s in second_of], "ms", "<= 50 ms")
        row("  second tallora: spawn to its end", [s[2] for s in second_of], "ms")
        row('  tray "Open Tallora": click to main window mapped', [t[0] for t in tray_of], "ms")
        row('  tray "Open Tallora": click to the page taking a key', [t[1] for t in tray_of], "ms", "<= 30 ms")
        print("  just before the second launch:")
        row("    sum of Pss", [sum(s[4].values()) / 1024 for s in second_of], "MiB")
        for process in sorted({process for s in second_of for process in s[4]}):
            row(f"      Pss of {process}", [s[4].get(process, 0) / 1024 for s in second_of], "MiB")
    booted = sum(s[3] for runs in second for s in runs) + sum(t[2] for runs in tray for t in runs)
    print()
    print(f"the main page had booted before the summon in {booted} of {2 * options.rounds * len(builds)} summons; "
          f"keys: the digit 7 through XTest every {options.key_every:g} ms from the mapping on")
    with open("/proc/loadavg") as f:
        print(f"load average (1 min) at the end: {f.read().split()[0]} on {os.cpu_count()} CPUs")


if __name__ == "__main__":
    try:
        main()
    except MeasureError as error:
        print(f"summon bench: {error}", file=sys.stderr)
        sys.exit(1)
