#!/usr/bin/env python3
"""Times the windowed application beside its peers as whole processes; run it through
bench/desktop.sh, which builds the programs and provides the X server (Xvfb, no window manager)
and the session bus.

  rounds: Tallora (with a stored workspace, bench/desktop_home.py), the start-up marks build of
          Tallora and the installed peers (GNOME Calculator, qalculate-gtk, SpeedCrunch) each start
          once unmeasured, then in turn, round after round, each program with a HOME of its own
          kept across its launches. A launch is timed from spawning the program to the X server's
          MapNotify for its top-level window with the program's title, watched on the root window
          with SubstructureNotifyMask (no window manager runs, so a mapped top-level is viewable;
          Tallora maps its main window only once the page has booted). Meanwhile the resident
          memory of the process and its descendants (WebKit's web and network processes) is
          sampled from /proc.
  phases: the marks build (tests/window/tools/startup_marks_host.cpp) tells when each stage of
          Tallora's start-up ends; its launches in the same rounds give the split.
  memory: Tallora with a stand-in tray panel (tests/window/tray_watcher.py): main window shown,
          Settings opened from the tray menu, the widget warmed; then the processes' Pss.
  bridge: through WebKitWebDriver and the automation build, the page awaits many sequential
          `window.__TALLORA__.invoke(...)` calls; WebKit rounds performance.now() coarsely, so
          calls are timed in batches and a batch's time is divided by its size.
"""
import argparse
import contextlib
import ctypes
import json
import os
import select
import shutil
import signal
import statistics
import sys
import tempfile
import subprocess
import time

import desktop_home
from webdriver import WebDriver, WebDriverError, free_port

MAIN_TITLE = b"Tallora"


class MeasureError(Exception):
    pass


# ---- X11 through libX11 ------------------------------------------------------------------------

MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
# XMapEvent on LP64: int type; unsigned long serial; Bool send_event; Display*; Window event; Window window
MAP_EVENT_WINDOW_INDEX = 5


class MapWatch:
    """Reports the top-level windows the X server maps, with their titles."""

    def __init__(self):
        self.x = ctypes.CDLL("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        self.x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        self.x.XPending.argtypes = [ctypes.c_void_p]
        self.x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_void_p)]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        # A window may be gone before its name is read: ignore X errors instead of exiting.
        handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        self._ignore_errors = handler_type(lambda display, error: 0)
        self.x.XSetErrorHandler(self._ignore_errors)
        self.display = self.x.XOpenDisplay(None)
        if not self.display:
            raise MeasureError("cannot open the X display (run through bench/desktop.sh)")
        self.x.XSelectInput(self.display, self.x.XDefaultRootWindow(self.display), SUBSTRUCTURE_NOTIFY_MASK)
        self.x.XFlush(self.display)
        self.fd = self.x.XConnectionNumber(self.display)
        self.event = (ctypes.c_long * 24)()

    def title(self, window):
        name = ctypes.c_void_p()
        if not self.x.XFetchName(self.display, window, ctypes.byref(name)) or not name.value:
            return b""
        text = ctypes.string_at(name.value)
        self.x.XFree(name)
        return text

    def mapped(self, timeout):
        """The titles of the windows mapped within `timeout` seconds (stops at the first batch)."""
        titles = []
        if not self.x.XPending(self.display):
            ready, _, _ = select.select([self.fd], [], [], max(timeout, 0))
            if not ready:
                return titles
        while self.x.XPending(self.display):
            self.x.XNextEvent(self.display, self.event)
            if ctypes.c_int.from_buffer(self.event).value == MAP_NOTIFY:
                titles.append(self.title(self.event[MAP_EVENT_WINDOW_INDEX]))
        return titles


# ---- processes and memory -----------------------------------------------------------------------

def descendants(root):
    """`root` and every process below it."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    stat = f.read()
                parents[int(entry)] = int(stat[stat.rindex(")") + 2:].split()[1])
            except (OSError, ValueError):
                pass
    found, frontier = [root], [root]
    while frontier:
        frontier = [pid for pid, parent in parents.items() if parent in frontier]
        found.extend(frontier)
    return found


def memory_of(pid):
    """(name, VmRSS kB, VmHWM kB) of a live process, or None."""
    try:
        with open(f"/proc/{pid}/status") as f:
            fields = dict(line.split(":", 1) for line in f if ":" in line)
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            name = os.path.basename(f.read().split(b"\0")[0].decode(errors="replace")) or fields["Name"].strip()
        return (name, int(fields["VmRSS"].split()[0]), int(fields["VmHWM"].split()[0]))
    except (OSError, KeyError, ValueError):
        return None


def pss_of(pid):
    """Proportional set size in kB (shared pages split among their users), or 0."""
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except (OSError, ValueError):
        pass
    return 0


def stop_tree(pids, grace=5.0):
    """Ends the processes this script started (their ids), waiting for them to go."""
    for pid in pids:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    deadline = time.monotonic() + grace
    while time.monotonic() < deadline and any(os.path.exists(f"/proc/{pid}") for pid in pids):
        time.sleep(0.02)
    for pid in pids:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def wait_child(pid):
    try:
        os.waitpid(pid, 0)
    except ChildProcessError:
        pass


def spawn(argv, home, log=None, **extra):
    """Starts `argv` with HOME at `home`, its standard streams on /dev/null (standard error on the
    file `log` when given)."""
    env = dict(os.environ, HOME=home, **extra)
    devnull = os.open(os.devnull, os.O_RDWR)
    errors = os.open(log, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644) if log else devnull
    try:
        return os.posix_spawn(argv[0], argv, env, file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 0),
                                                                   (os.POSIX_SPAWN_DUP2, devnull, 1),
                                                                   (os.POSIX_SPAWN_DUP2, errors, 2)])
    finally:
        os.close(devnull)
        if log:
            os.close(errors)


class Launch:
    """What one start gave: ms to the window mapped; in kB the peak of the summed RSS samples, the
    sum of the processes' VmHWM, the summed Pss at the end and (count, VmHWM) per process name;
    the start-up marks (ms after the spawn) when the program tells them."""

    def __init__(self, shown_ms, peak_rss, hwm_sum, pss, by_name, marks):
        self.shown_ms, self.peak_rss, self.hwm_sum, self.pss, self.by_name, self.marks = (
            shown_ms, peak_rss, hwm_sum, pss, by_name, marks)


def read_marks(log, start):
    """The marks build's lines, as {moment: ms after `start`} (first of each), the page's own
    performance marks under "page <name>"."""
    marks = {}
    wall_minus_monotonic = None
    with open(log, errors="replace") as f:
        for line in f:
            stamp, _, moment = line.strip().partition(" ")
            if not stamp.isdigit():
                continue
            at = int(stamp) / 1e6 - start * 1000
            if moment.startswith("clock "):
                wall_minus_monotonic = int(moment.split()[1]) / 1e6 - int(stamp) / 1e6
            elif moment.startswith("page-marks ") and wall_minus_monotonic is not None:
                origin, *entries = json.loads(moment[len("page-marks "):])
                for name, time_ms in entries:
                    marks.setdefault("page " + name, origin + time_ms - wall_minus_monotonic - start * 1000)
            else:
                marks.setdefault(moment, at)
    return marks


def launch_once(argv, home, title, watch, settle, prepare=None, log=None, env=None):
    """One start of `argv` with HOME at `home`, until `settle` seconds after its window `title`
    is mapped (at least until the marks build has told the page's marks, when `log` is given)."""
    if prepare:
        prepare(home)
    watch.mapped(0)  # drop what earlier launches left
    start = time.monotonic()
    pid = spawn(argv, home, log, **(env or {}))
    shown = None
    peak_rss = 0
    hwm = {}
    try:
        deadline = start + 15
        while time.monotonic() < deadline:
            titles = watch.mapped(0.02)
            now = time.monotonic()
            if shown is None and title in titles:
                shown = now
                # The marks build tells the page's marks 1.5 s after the window shows.
                deadline = now + max(settle, 2.0 if log else 0)
            samples = {p: m for p in descendants(pid) if (m := memory_of(p))}
            peak_rss = max(peak_rss, sum(m[1] for m in samples.values()))
            hwm.update({p: (m[0], m[2]) for p, m in samples.items()})
        if shown is None:
            raise MeasureError(f"{os.path.basename(argv[0])}: its window was not mapped within 15 s")
        pss = sum(pss_of(p) for p in descendants(pid))
    finally:
        stop_tree(descendants(pid))
        wait_child(pid)
    by_name = {}
    for name, kb in hwm.values():
        count, total = by_name.get(name, (0, 0))
        by_name[name] = (count + 1, total + kb)
    marks = read_marks(log, start) if log else {}
    return Launch((shown - start) * 1000, peak_rss, sum(kb for _, kb in hwm.values()), pss, by_name, marks)


# ---- WebDriver ----------------------------------------------------------------------------------

@contextlib.contextmanager
def webdriver_in(home):
    """A WebKitWebDriver started with HOME at `home` and ready; on leaving, its session ends and
    the driver stops."""
    port = free_port()
    driver = spawn(["/usr/bin/WebKitWebDriver", f"--port={port}"], home)
    web = WebDriver(port)
    try:
        web.wait_ready()
        yield web
    finally:
        web.close_session(quietly=True)
        stop_tree(descendants(driver))
        wait_child(driver)


BATCHES_SCRIPT = """
const [command, args, batches, size, done] = arguments;
(async () => {
  const invoke = window.__TALLORA__.invoke;
  for (let i = 0; i < size; i++) await invoke(command, args);  // warm-up
  const perCall = [];
  for (let b = 0; b < batches; b++) {
    const start = performance.now();
    for (let i = 0; i < size; i++) await invoke(command, args);
    perCall.push((performance.now() - start) / size);
  }
  return perCall;
})().then(done, (error) => done({error: JSON.stringify(error)}));
"""

EVALUATE_ARGS = {
    "input": "6*7",
    "calculationSettings": {"precision": 0, "complex_mode": False, "parsing_mode": "auto", "angle_unit": "radians",
                            "decimal_input": False,
                            "locale": {"tag": "en-US", "decimal_separator": ".", "grouping_separator": ","}},
    "displaySettings": {"precision": 0, "rounding_mode": "half-even", "output_format": "automatic",
                        "locale": {"tag": "en-US", "decimal_separator": ".", "grouping_separator": ","},
                        "grouping": True, "trailing_zeros": False},
    "automaticAns": False,
    "commitResult": False,
}


def bridge(automation_host, watch, batches, size):
    """Per-call milliseconds of each batch for both commands, and the page's own start-up times."""
    home = tempfile.mkdtemp(prefix="tallora-bench-")
    try:
        with webdriver_in(home) as web:
            watch.mapped(0)
            requested_wall, requested = time.time(), time.monotonic()
            web.open_session(automation_host, 600000)
            # The page's load events, in ms after the session was asked for (both clocks are wall time).
            # When the main page had run its scripts, in ms after the session was asked for (wall clocks).
            page = None
            while not page and time.monotonic() < requested + 15:
                page = web.execute("const t = performance.timing; return location.protocol === 'tallora:' && "
                                   "t.domContentLoadedEventEnd > 0 && {origin: performance.timeOrigin, "
                                   "dom: t.domContentLoadedEventEnd - t.navigationStart}")
            if not page:
                raise MeasureError("the main page did not load within 15 s")
            page_times = {"dom": page["origin"] + page["dom"] - requested_wall * 1000}
            shown = None
            while shown is None and time.monotonic() < requested + 15:
                if MAIN_TITLE in watch.mapped(0.02):
                    shown = (time.monotonic() - requested) * 1000
            page_times["shown"] = shown
            results = {}
            for command, args in (("platform_capabilities", {}), ("evaluate_expression", EVALUATE_ARGS)):
                answer = web.execute_async(BATCHES_SCRIPT, [command, args, batches, size])
                if not isinstance(answer, list):
                    raise MeasureError(f"{command} through the bridge failed: {answer}")
                results[command] = answer
            web.close_session()
            return results, page_times
    finally:
        shutil.rmtree(home, ignore_errors=True)


# ---- programs and rounds ---------------------------------------------------------------------------

class Program:
    """One calculator started in the rounds: how to start it and the title of its main window."""

    def __init__(self, name, argv, title, prepare=None, marks=False, env=None):
        self.name, self.argv, self.title, self.prepare, self.env = name, argv, title, prepare, env or {}
        self.home = tempfile.mkdtemp(prefix=f"bench-{name}-")
        self.log = os.path.join(self.home, "marks.log") if marks else None
        self.launches = []

    def launch(self, watch, settle):
        return launch_once(self.argv, self.home, self.title, watch, settle, self.prepare, self.log, self.env)


# The peers: Debian's GTK calculators and a Qt one, each with the title of its main window.
PEERS = {
    "gnome-calculator": ("/usr/bin/gnome-calculator", b"Calculator"),
    "qalculate-gtk": ("/usr/bin/qalculate-gtk", b"Qalculate!"),
    "speedcrunch": ("/usr/bin/speedcrunch", b"SpeedCrunch"),
}


def load_average():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


def rounds(programs, watch, count, settle, pause):
    """Starts every program once (not counted), then `count` rounds in which each starts in turn,
    the first of a round moving on by one each round, `pause` seconds after the one before has
    gone (its buses and services catch up on its departure meanwhile). Answers the 1-minute load
    averages seen."""
    for program in programs:
        program.launch(watch, 0)
        time.sleep(pause)
    loads = []
    for index in range(count):
        loads.append(load_average())
        for offset in range(len(programs)):
            program = programs[(index + offset) % len(programs)]
            program.launches.append(program.launch(watch, settle))
            time.sleep(pause)
    loads.append(load_average())
    return loads


# Tallora's start-up, stage by stage: the mark that ends each stage and what the stage does.
PHASES = [
    ("loaded", "exec, the program and window mode's libraries loaded"),
    ("gtk-ready", "GTK started, single instance checked"),
    ("web-context", "web context made"),
    ("view-created main", "main window and view made, page load asked for"),
    ("setup-done", "rest of the setup (tray, shortcut, login item)"),
    ("served /index.html", "web process launched, main page requested"),
    ("served-answers main", "main page served with the saved state read"),
    ("page tallora-script", "page parsed, its scripts loaded and run"),
    ("page tallora-faces", "the shell's two faces loaded"),
    ("page tallora-boot", "shell built, handlers bound"),
    ("command main frontend_ready", "boot: preferences, workspace, first render"),
    ("mapped main", "main window shown and mapped"),
    ("page tallora-visible", "after mapping: the page told it is shown"),
    ("page tallora-interactive", "after that: first frames, page interactive"),
]


def phase_rows(launches):
    """(label, [ms of the stage per launch]) for each stage, in start-up order; a stage that
    ran alongside an earlier one shows as zero."""
    rows = []
    for index, (mark, label) in enumerate(PHASES):
        values = []
        for launch in launches:
            ends = [launch.marks[m] for m, _ in PHASES[:index] if m in launch.marks]
            if mark in launch.marks:
                values.append(max(0.0, launch.marks[mark] - max(ends, default=0.0)))
        if values:
            rows.append((label, values))
    return rows


# ---- three windows --------------------------------------------------------------------------------

class TrayPanel:
    """tests/window/tray_watcher.py: a stand-in panel whose menu entries can be clicked."""

    def __init__(self, script):
        # It needs the system Python, whose GObject bindings (python3-gi) Debian installs.
        self.process = subprocess.Popen(["/usr/bin/python3", script], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True)
        self.expect("watching")

    def expect(self, *keys, timeout=15):
        """The panel's next answer holding one of `keys`; other answers are skipped."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.process.stdout], [], [], max(0, deadline - time.monotonic()))
            if not ready:
                break
            line = self.process.stdout.readline()
            if not line:
                break
            answer = json.loads(line)
            if any(key in answer for key in keys):
                return answer
        raise MeasureError(f"the tray panel did not report {' or '.join(keys)}")

    def click(self, label):
        self.process.stdin.write(f"click {label}\n")
        self.process.stdin.flush()
        if "error" in self.expect("clicked", "error"):
            raise MeasureError(f"the tray menu has no entry {label!r}")

    def close(self):
        try:
            self.process.stdin.write("quit\n")
            self.process.stdin.flush()
            self.process.wait(timeout=5)
        except (OSError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()


def wait_mapped(watch, title, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if title in watch.mapped(0.05):
            return True
    return False


def three_windows(tallora, seed, panel_script, watch, count, warm, env=None):
    """Pss in kB per process name and summed, with the main window shown, Settings opened from the
    tray and the widget warmed `warm` seconds after Settings showed; `count` starts, each in a home
    that `seed` has written."""
    panel = TrayPanel(panel_script)
    home = tempfile.mkdtemp(prefix="bench-three-windows-")
    results = []
    try:
        for _ in range(count):
            seed(home)
            watch.mapped(0)
            pid = spawn([tallora], home, **(env or {}))
            try:
                if not wait_mapped(watch, MAIN_TITLE, 15):
                    raise MeasureError("three windows: the main window was not mapped within 15 s")
                panel.expect("registered")
                panel.click("Settings\u2026")
                if not wait_mapped(watch, b"Tallora Settings", 15):
                    raise MeasureError("three windows: the settings window was not mapped within 15 s")
                time.sleep(warm)
                by_name = {}
                for process in descendants(pid):
                    found = memory_of(process)
                    if found:
                        by_name[found[0]] = by_name.get(found[0], 0) + pss_of(process)
                results.append(by_name)
            finally:
                stop_tree(descendants(pid))
                wait_child(pid)
    finally:
        panel.close()
        shutil.rmtree(home, ignore_errors=True)
    return results


# ---- report -------------------------------------------------------------------------------------

def row(label, values, unit, target=""):
    med = statistics.median(values)
    print(f"{label:<58} {med:>9.1f} {min(values):>9.1f} {max(values):>9.1f}  {unit:<8} {target}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tallora", required=True)
    parser.add_argument("--marks-host", required=True, help="the start-up marks build")
    parser.add_argument("--automation-host", required=True)
    parser.add_argument("--tray-panel", required=True, help="tests/window/tray_watcher.py")
    parser.add_argument("--preferences-schema", required=True,
                        help="the preferences' schema the build exports (preferences-schema.json)")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--peers", default=",".join(PEERS),
                        help="comma-separated peers to start in the rounds (those installed); empty for none")
    parser.add_argument("--settle", type=float, default=1.0, help="seconds of memory sampling after a window shows")
    parser.add_argument("--pause", type=float, default=1.0, help="seconds between one program's end and the next start")
    parser.add_argument("--three-windows", type=int, default=3, help="starts for the three windows' memory")
    parser.add_argument("--warm", type=float, default=4.0,
                        help="seconds after Settings shows before the three windows' memory is read")
    parser.add_argument("--batches", type=int, default=20)
    parser.add_argument("--batch-size", type=int, default=100)
    parser.add_argument("--variant", action="append", default=[], metavar="LABEL:NAME=VALUE[,NAME=VALUE]",
                        help="also start Tallora with these environment variables, in the rounds and for the "
                             "three windows' memory (repeatable), e.g. never:WEBKIT_DISABLE_COMPOSITING_MODE=1")
    parser.add_argument("--report", help="write the table here instead of to standard output")
    options = parser.parse_args()
    if min(options.rounds, options.three_windows, options.batches, options.batch_size) < 1:
        parser.error("--rounds, --three-windows, --batches and --batch-size need at least 1")
    unknown = [name for name in filter(None, options.peers.split(",")) if name not in PEERS]
    if unknown:
        parser.error(f"unknown peers: {', '.join(unknown)} (known: {', '.join(PEERS)})")
    variants = []
    for text in options.variant:
        label, _, assignments = text.partition(":")
        pairs = [a.partition("=") for a in filter(None, assignments.split(","))]
        if not label or not pairs or any(not name or not eq for name, eq, _ in pairs):
            parser.error(f"--variant {text!r}: expected LABEL:NAME=VALUE[,NAME=VALUE]")
        variants.append((label, {name: value for name, _, value in pairs}))
    if options.report:
        sys.stdout = open(options.report, "w")

    preferences = desktop_home.preferences(options.preferences_schema)

    def seed(home):
        desktop_home.write_stored_state(home, preferences)

    tallora = Program("tallora", [options.tallora], MAIN_TITLE, seed)
    marked = Program("tallora-marks", [options.marks_host], MAIN_TITLE, seed, marks=True)
    peers = [Program(name, [PEERS[name][0]], PEERS[name][1])
             for name in filter(None, options.peers.split(",")) if os.path.exists(PEERS[name][0])]
    others = [Program(f"tallora-{label}", [options.tallora], MAIN_TITLE, seed, env=env)
              for label, env in variants]
    watch = MapWatch()
    loads = rounds([tallora, marked] + others + peers, watch, options.rounds, options.settle, options.pause)
    results, page = bridge(options.automation_host, watch, options.batches, options.batch_size)
    # Last: once the stand-in panel runs, every later start would register its tray with it.
    windows = three_windows(options.tallora, seed, options.tray_panel, watch, options.three_windows, options.warm)
    other_windows = [three_windows(options.tallora, seed, options.tray_panel, watch, options.three_windows,
                                   options.warm, program.env) for program in others]

    print(f"{'measure':<58} {'median':>9} {'min':>9} {'max':>9}  {'unit':<8} target")
    print(f"start to main window mapped, {options.rounds} rounds, the programs in turn:")
    gnome = next((p for p in peers if p.name == "gnome-calculator"), None)
    for program in [tallora] + others + peers:
        target = f"<= {statistics.median(l.shown_ms for l in gnome.launches):.0f} ms (GNOME Calculator)" \
            if program is tallora and gnome else ""
        row(f"  {program.name}", [l.shown_ms for l in program.launches], "ms", target)
    print("tallora's start-up, stage by stage (the marks build, in the same rounds):")
    row("  marks build: start to main window mapped", [l.shown_ms for l in marked.launches], "ms")
    for label, values in phase_rows(marked.launches):
        row(f"    {label}", values, "ms")
    print(f"memory, three windows (main shown, Settings opened from the tray, widget warmed), {len(windows)} starts:")
    row("  sum of Pss", [sum(w.values()) / 1024 for w in windows], "MiB", "200 MiB")
    for name in sorted({name for w in windows for name in w}):
        row(f"    Pss of {name}", [w.get(name, 0) / 1024 for w in windows], "MiB")
    for program, found in zip(others, other_windows):
        row(f"  {program.name}: sum of Pss", [sum(w.values()) / 1024 for w in found], "MiB")
    print(f"memory {options.settle:g} s after the main window shows:")
    for program in [tallora] + others + peers:
        row(f"  {program.name}: sum of Pss", [l.pss / 1024 for l in program.launches], "MiB")
        row(f"  {program.name}: sum of VmHWM", [l.hwm_sum / 1024 for l in program.launches], "MiB")
    for name in sorted({name for l in tallora.launches for name in l.by_name}):
        counts = sorted({l.by_name.get(name, (0, 0))[0] for l in tallora.launches})
        row(f"    tallora: VmHWM of {name} x{'/'.join(map(str, counts))}",
            [l.by_name.get(name, (0, 0))[1] / 1024 for l in tallora.launches], "MiB")
    for command, per_call in results.items():
        row(f"bridge round trip: {command}", per_call, "ms/call", "1 ms")
    print()
    print(f"tallora starts with a stored workspace of {desktop_home.TAPE_ENTRIES} History entries and a "
          f"{desktop_home.DOCUMENT_LINES}-line document; each program starts once before the rounds, and keeps "
          f"its HOME")
    print(f"load average (1 min) during the rounds: median {statistics.median(loads):.1f}, "
          f"min {min(loads):.1f}, max {max(loads):.1f}, on {os.cpu_count()} CPUs")
    print(f"GPU render node: {'yes' if any(n.startswith('renderD') for n in listdir('/dev/dri')) else 'none'}")
    print(f"bridge: {options.batches} batches of {options.batch_size} sequential calls after "
          f"{options.batch_size} warm-up calls; the columns are per call within a batch")
    shown = "not mapped" if page["shown"] is None else f"{page['shown']:.0f} ms"
    print(f"automation start, after the WebDriver session request: main page DOMContentLoaded "
          f"{page['dom']:.0f} ms, main window mapped {shown}")
    for program, _ in zip(others, variants):
        print(f"{program.name}: {' '.join(f'{k}={v}' for k, v in program.env.items())}")
    for program in [tallora, marked] + others + peers:
        shutil.rmtree(program.home, ignore_errors=True)


def listdir(folder):
    try:
        return os.listdir(folder)
    except OSError:
        return []


if __name__ == "__main__":
    try:
        main()
    except (MeasureError, WebDriverError) as error:
        print(f"desktop bench: {error}", file=sys.stderr)
        sys.exit(1)
