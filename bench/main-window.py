#!/usr/bin/env python3
"""Times the main window as a user meets it; run it through bench/main-window.sh, which builds
the programs and provides the X server (Xvfb) and the session bus.

  start:    spawn to the top-level window mapped (MapNotify on the root window, no window
            manager), for Tallora and, in the same run and alternating with it, for a plain
            WebKitGTK window showing a static page (bench/plain-webview.c): the floor of the
            stack. Each Tallora launch gets a fresh HOME holding only accepted terms.
  ready:    for the plain window, spawn to its page's load finished; for Tallora, through
            WebKitWebDriver and the automation build, the session request to the page's
            "tallora-interactive" mark (booted, revealed, editor focused), and the page's own
            navigation start to that mark.
  equals:   "1/3" typed, then Enter pressed through WebDriver; measured inside the page from the
            Enter key's event time to the committed result in the page (its display's mutation),
            and to the first frame after it (an animation frame, then a task, so the frame has
            been drawn).
"""
import argparse
import json
import os
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import (MAIN_TITLE, MapWatch, MeasureError, descendants, spawn, stop_tree, wait_child,  # noqa: E402
                     webdriver_in)
from webdriver import WebDriverError  # noqa: E402

PLAIN_TITLE = b"Plain WebKitGTK"
DATA = ".local/share/com.tallora.app"
TERMS_VERSION = "2026-11-29"


def ms_since(start):
    return (time.monotonic() - start) * 1000


def plain_once(binary, watch):
    """(ms to mapped, ms to the static page loaded) of one plain window."""
    watch.mapped(0)
    start = time.monotonic()
    process = subprocess.Popen([binary], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    shown = loaded = None
    try:
        deadline = start + 15
        while (shown is None or loaded is None) and time.monotonic() < deadline:
            ready, _, _ = select.select([watch.fd, process.stdout], [], [], 0.05)
            if process.stdout in ready and process.stdout.readline().strip() == b"loaded" and loaded is None:
                loaded = ms_since(start)
            if shown is None and PLAIN_TITLE in watch.mapped(0):
                shown = ms_since(start)
        if shown is None or loaded is None:
            raise MeasureError("the plain WebKitGTK window did not show its page within 15 s")
        return shown, loaded
    finally:
        stop_tree(descendants(process.pid))
        process.wait()


def tallora_once(tallora, template, watch):
    """ms from spawn to the main window mapped, in a fresh copy of the template home."""
    home = tempfile.mkdtemp(prefix="tallora-bench-")
    shutil.copytree(template, home, dirs_exist_ok=True)
    watch.mapped(0)
    start = time.monotonic()
    pid = spawn([tallora], home)
    try:
        deadline = start + 15
        while time.monotonic() < deadline:
            if MAIN_TITLE in watch.mapped(0.02):
                return ms_since(start)
        raise MeasureError("the main window was not mapped within 15 s")
    finally:
        stop_tree(descendants(pid))
        wait_child(pid)
        shutil.rmtree(home, ignore_errors=True)


def template_home(tallora, watch):
    """A home whose stored preferences are the page's defaults with the terms accepted."""
    home = tempfile.mkdtemp(prefix="tallora-bench-template-")
    pid = spawn([tallora], home)
    path = os.path.join(home, DATA, "preferences.json")
    try:
        deadline = time.monotonic() + 15
        while not os.path.exists(path):
            if time.monotonic() > deadline:
                raise MeasureError("the first start stored no preferences within 15 s")
            watch.mapped(0.05)
        time.sleep(0.5)
    finally:
        stop_tree(descendants(pid))
        wait_child(pid)
    with open(path) as f:
        preferences = json.load(f)
    preferences["accepted_terms_version"] = TERMS_VERSION
    for name in os.listdir(os.path.join(home, DATA)):
        entry = os.path.join(home, DATA, name)
        shutil.rmtree(entry) if os.path.isdir(entry) else os.remove(entry)
    with open(path, "w") as f:
        json.dump(preferences, f, indent=2)
    return home


INTERACTIVE_SCRIPT = """
const done = arguments[arguments.length - 1];
const mark = performance.getEntriesByName('tallora-interactive')[0];
const visible = performance.getEntriesByName('tallora-visible')[0];
done(mark ? {origin: performance.timeOrigin, at: mark.startTime, visible: visible ? visible.startTime : mark.startTime, probe: window.__ffprobe} : null);
"""

ARM_EQUALS = """
const result = document.getElementById('result');
window.__equals = new Promise((resolve) => {
  let pressed = 0;
  const onKey = (event) => { if (event.key === 'Enter') pressed = event.timeStamp; };
  window.addEventListener('keydown', onKey, true);
  const observer = new MutationObserver(() => {
    if (!pressed || result.dataset.state !== 'committed') return;
    observer.disconnect();
    window.removeEventListener('keydown', onKey, true);
    const shown = performance.now() - pressed;
    requestAnimationFrame(() => setTimeout(() => resolve([shown, performance.now() - pressed]), 0));
  });
  observer.observe(result, {attributes: true, childList: true, characterData: true, subtree: true});
});
"""

def automation(automation_host, template, watch, launches, presses, before_host=None):
    """Per launch (ms to mapped, ms to the interactive mark, the page's own ms to it), then the
    per-press ms of "1/3" Enter; with `before_host`, its launches alternate with these and its
    starts come third."""
    starts, equals, before = [], [], []
    for launch in range(launches):
        starts.append(automation_once(automation_host, template, watch, presses if launch == 0 else 0, equals))
        if before_host:
            before.append(automation_once(before_host, template, watch, 0, []))
    return starts, equals, before


def automation_once(automation_host, template, watch, presses, equals):
    """(ms to mapped, ms to the interactive mark, the page's own ms to it) of one launch, and
    `presses` "1/3" Enter timed into `equals`."""
    home = tempfile.mkdtemp(prefix="tallora-bench-")
    shutil.copytree(template, home, dirs_exist_ok=True)
    try:
        with webdriver_in(home) as web:
            watch.mapped(0)
            requested_wall, requested = time.time(), time.monotonic()
            web.open_session(automation_host, 60000)
            shown = None
            while shown is None and time.monotonic() < requested + 15:
                if MAIN_TITLE in watch.mapped(0.02):
                    shown = ms_since(requested)
            mark = None
            while mark is None and time.monotonic() < requested + 15:
                mark = web.execute_async(INTERACTIVE_SCRIPT)
                if mark is None:
                    time.sleep(0.01)
            if shown is None or mark is None:
                raise MeasureError("the main page was not shown and interactive within 15 s")
            interactive = mark["origin"] + mark["at"] - requested_wall * 1000
            if presses:
                # Under Xvfb a page revealed from hidden draws no frames until something asks for
                # one; a screenshot does, as a real display's first expose would.
                web.screenshot()
                for _ in range(presses):
                    equals.append(press_equals(web))
            web.close_session()
            return shown, interactive, mark["at"], mark["at"] - mark["visible"]
    finally:
        shutil.rmtree(home, ignore_errors=True)


def press_equals(web):
    """One "1/3" Enter, timed inside the page: armed, the keys sent, then the time read."""
    web.keys("1/3")
    time.sleep(0.05)
    web.execute(ARM_EQUALS)
    web.keys("\ue007")
    elapsed = web.execute_async("window.__equals.then(arguments[arguments.length - 1])")
    if not isinstance(elapsed, list):
        raise MeasureError(f"the result of 1/3 did not show: {elapsed}")
    return elapsed


def row(label, values, unit, target=""):
    print(f"{label:<60} {statistics.median(values):>9.1f} {min(values):>9.1f} {max(values):>9.1f}  {unit:<4} {target}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tallora", required=True)
    parser.add_argument("--automation-host", required=True)
    parser.add_argument("--plain", required=True, help="the plain WebKitGTK window (bench/plain-webview.c)")
    parser.add_argument("--launches", type=int, default=10)
    parser.add_argument("--presses", type=int, default=30)
    parser.add_argument("--before", help="another build's tallora, started in the same rounds for comparison")
    parser.add_argument("--before-automation-host", help="that build's automation host, alternated with this one's")
    parser.add_argument("--report", help="write the table here instead of to standard output")
    options = parser.parse_args()
    if min(options.launches, options.presses) < 1:
        parser.error("--launches and --presses need at least 1")
    if options.report:
        sys.stdout = open(options.report, "w")

    watch = MapWatch()
    template = template_home(options.tallora, watch)
    try:
        plain, tallora, before = [], [], []
        for _ in range(options.launches):
            plain.append(plain_once(options.plain, watch))
            tallora.append(tallora_once(options.tallora, template, watch))
            if options.before:
                before.append(tallora_once(options.before, template, watch))
        starts, equals, before_starts = automation(options.automation_host, template, watch,
                                                   max(3, options.launches // 2), options.presses,
                                                   options.before_automation_host)
    finally:
        shutil.rmtree(template, ignore_errors=True)

    print(f"{'measure':<60} {'median':>9} {'min':>9} {'max':>9}  unit target")
    row(f"plain WebKitGTK window: spawn to mapped ({len(plain)} launches)", [p[0] for p in plain], "ms")
    row("plain WebKitGTK window: spawn to static page loaded", [p[1] for p in plain], "ms")
    row(f"Tallora: spawn to main window mapped ({len(tallora)} launches)", [t for t in tallora], "ms")
    row("  the same, beyond the plain window's mapped", [t - p[0] for t, p in zip(tallora, plain)], "ms")
    row("  the same, against the plain window's page loaded", [100 * t / p[1] for t, p in zip(tallora, plain)], "%",
        "120 %")
    if before:
        row(f"--before build: spawn to main window mapped ({len(before)} launches)", before, "ms")
        row("  the same, against the plain window's page loaded", [100 * t / p[1] for t, p in zip(before, plain)], "%")
    row(f"Tallora (automation, {len(starts)} launches): session request to mapped", [s[0] for s in starts], "ms")
    row("  session request to page interactive", [s[1] for s in starts], "ms")
    row("  main window mapped to page interactive", [s[1] - s[0] for s in starts], "ms", "100 ms")
    row("  page navigation start to interactive", [s[2] for s in starts], "ms")
    row("  page told it is shown to interactive (its first frames)", [s[3] for s in starts], "ms")
    if before_starts:
        row(f"--before build (automation, {len(before_starts)} launches): request to mapped",
            [s[0] for s in before_starts], "ms")
        row("  main window mapped to page interactive", [s[1] - s[0] for s in before_starts], "ms", "100 ms")
        row("  page navigation start to interactive", [s[2] for s in before_starts], "ms")
        row("  page told it is shown to interactive (its first frames)", [s[3] for s in before_starts], "ms")
    row(f'"1/3" Enter: key event to the committed result in the page ({len(equals)} presses)', [e[0] for e in equals], "ms")
    row('  key event to the frame that shows it drawn', [e[1] for e in equals], "ms", "16 ms")
    print("Launches alternate plain and Tallora; each Tallora launch has a fresh home with the terms accepted "
          "and nothing else saved (the first-start path: sample document and empty tape saved).")


if __name__ == "__main__":
    try:
        main()
    except (MeasureError, WebDriverError) as error:
        print(f"main-window bench: {error}", file=sys.stderr)
        sys.exit(1)
