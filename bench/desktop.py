#!/usr/bin/env python3
"""Times the windowed application as whole processes; run it through bench/desktop.sh, which
builds the programs and provides the X server (Xvfb) and the session bus.

  launch: the time from spawning `tallora` (fresh temporary HOME each launch) to the X server's
          MapNotify for its top-level window titled "Tallora", watched on the root window with
          SubstructureNotifyMask (no window manager runs, so a mapped top-level is viewable);
          meanwhile the resident memory of the process and its descendants (the WebKit web and
          network processes) is sampled from /proc.
  bridge: through WebKitWebDriver and the automation build, the page awaits many sequential
          `window.__TALLORA__.invoke(...)` calls; WebKit rounds performance.now() coarsely, so
          calls are timed in batches and a batch's time is divided by its size.
"""
import argparse
import ctypes
import json
import os
import select
import shutil
import signal
import socket
import statistics
import sys
import tempfile
import time
import urllib.request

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


def spawn(argv, home, **extra):
    env = dict(os.environ, HOME=home, **extra)
    devnull = os.open(os.devnull, os.O_RDWR)
    try:
        return os.posix_spawn(argv[0], argv, env, file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 0),
                                                                   (os.POSIX_SPAWN_DUP2, devnull, 1),
                                                                   (os.POSIX_SPAWN_DUP2, devnull, 2)])
    finally:
        os.close(devnull)


def launch_once(tallora, watch, settle):
    """One cold start: ms to the main window mapped, and in kB the peak of the summed RSS samples,
    the sum of the processes' VmHWM, the summed Pss at the end and VmHWM per process name."""
    home = tempfile.mkdtemp(prefix="tallora-bench-")
    watch.mapped(0)  # drop what earlier launches left
    start = time.monotonic()
    pid = spawn([tallora], home)
    shown = None
    peak_rss = 0
    hwm = {}
    try:
        deadline = start + 15
        while time.monotonic() < deadline:
            titles = watch.mapped(0.02)
            now = time.monotonic()
            if shown is None and MAIN_TITLE in titles:
                shown = now
                deadline = now + settle
            samples = {p: m for p in descendants(pid) if (m := memory_of(p))}
            peak_rss = max(peak_rss, sum(m[1] for m in samples.values()))
            hwm.update({p: (m[0], m[2]) for p, m in samples.items()})
        if shown is None:
            raise MeasureError("the main window was not mapped within 15 s")
        pss = sum(pss_of(p) for p in descendants(pid))
    finally:
        stop_tree(descendants(pid))
        wait_child(pid)
        shutil.rmtree(home, ignore_errors=True)
    by_name = {}
    for name, kb in hwm.values():
        count, total = by_name.get(name, (0, 0))
        by_name[name] = (count + 1, total + kb)
    return (shown - start) * 1000, peak_rss, sum(kb for _, kb in hwm.values()), pss, by_name


# ---- WebDriver ----------------------------------------------------------------------------------

def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class WebDriver:
    def __init__(self, port):
        self.base = f"http://127.0.0.1:{port}"
        self.session = None

    def call(self, method, path, body=None, timeout=120):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as response:
                return json.load(response)["value"]
        except urllib.error.HTTPError as error:
            raise MeasureError(f"WebDriver {method} {path}: {error.read().decode(errors='replace')}")

    def execute_async(self, script, args):
        return self.call("POST", f"/session/{self.session}/execute/async", {"script": script, "args": args})

    def execute(self, script, args=()):
        return self.call("POST", f"/session/{self.session}/execute/sync", {"script": script, "args": list(args)})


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
    port = free_port()
    driver = spawn(["/usr/bin/WebKitWebDriver", f"--port={port}"], home)
    web = WebDriver(port)
    try:
        deadline = time.monotonic() + 10
        while True:
            try:
                web.call("GET", "/status", timeout=1)
                break
            except (OSError, MeasureError):
                if time.monotonic() > deadline:
                    raise MeasureError("WebKitWebDriver did not start")
                time.sleep(0.05)
        watch.mapped(0)
        requested_wall, requested = time.time(), time.monotonic()
        capabilities = {"capabilities": {"alwaysMatch": {
            "browserName": "tallora", "webkitgtk:browserOptions": {"binary": automation_host, "args": []}}}}
        web.session = web.call("POST", "/session", capabilities)["sessionId"]
        web.call("POST", f"/session/{web.session}/timeouts", {"script": 600000})
        # The page's load events, in ms after the session was asked for (both clocks are wall time).
        # When the main page had run its scripts, in ms after the session was asked for (wall clocks).
        page = None
        while not page and time.monotonic() < requested + 15:
            page = web.execute("const t = performance.timing; return location.protocol === 'tallora:' && "
                               "t.domContentLoadedEventEnd > 0 && "
                               "{origin: performance.timeOrigin, dom: t.domContentLoadedEventEnd - t.navigationStart}")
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
        web.call("DELETE", f"/session/{web.session}")
        web.session = None
        return results, page_times
    finally:
        if web.session:
            try:
                web.call("DELETE", f"/session/{web.session}", timeout=5)
            except (OSError, MeasureError):
                pass
        stop_tree(descendants(driver))
        wait_child(driver)
        shutil.rmtree(home, ignore_errors=True)


# ---- report -------------------------------------------------------------------------------------

def row(label, values, unit, target=""):
    med = statistics.median(values)
    print(f"{label:<52} {med:>9.3f} {min(values):>9.3f} {max(values):>9.3f}  {unit:<8} {target}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tallora", required=True)
    parser.add_argument("--automation-host", required=True)
    parser.add_argument("--launches", type=int, default=10)
    parser.add_argument("--settle", type=float, default=3.0,
                        help="seconds of memory sampling after the window shows (past the widget warm-up)")
    parser.add_argument("--batches", type=int, default=20)
    parser.add_argument("--batch-size", type=int, default=100)
    parser.add_argument("--report", help="write the table here instead of to standard output")
    options = parser.parse_args()
    if min(options.launches, options.batches, options.batch_size) < 1:
        parser.error("--launches, --batches and --batch-size need at least 1")
    if options.report:
        sys.stdout = open(options.report, "w")

    watch = MapWatch()
    launches = [launch_once(options.tallora, watch, options.settle) for _ in range(options.launches)]
    results, page = bridge(options.automation_host, watch, options.batches, options.batch_size)

    print(f"{'measure':<52} {'median':>9} {'min':>9} {'max':>9}  {'unit':<8} target")
    row(f"start to main window mapped ({len(launches)} launches)", [l[0] for l in launches], "ms", "300 ms")
    for command, per_call in results.items():
        row(f"bridge round trip: {command}", per_call, "ms/call", "1 ms")
    row("peak resident memory, sampled sum of RSS", [l[1] / 1024 for l in launches], "MiB")
    row("peak resident memory, sum of VmHWM", [l[2] / 1024 for l in launches], "MiB")
    row(f"resident memory {options.settle:g} s after shown, sum of Pss", [l[3] / 1024 for l in launches], "MiB")
    names = sorted({name for l in launches for name in l[4]})
    for name in names:
        counts = sorted({l[4].get(name, (0, 0))[0] for l in launches})
        row(f"  VmHWM of {name} x{'/'.join(map(str, counts))}", [l[4].get(name, (0, 0))[1] / 1024 for l in launches], "MiB")
    print(f"bridge: {options.batches} batches of {options.batch_size} sequential calls after "
          f"{options.batch_size} warm-up calls; the columns are per call within a batch")
    shown = "not mapped" if page["shown"] is None else f"{page['shown']:.0f} ms"
    print(f"automation start, after the WebDriver session request: main page DOMContentLoaded "
          f"{page['dom']:.0f} ms, main window mapped {shown}")


if __name__ == "__main__":
    try:
        main()
    except MeasureError as error:
        print(f"desktop bench: {error}", file=sys.stderr)
        sys.exit(1)
