"""A WebKitGTK view of the style preview page, driven step by step from Python.

The page and the style sheets are served from the source tree, and the fonts from the font
build, under a URI scheme of this module's own, so what is drawn is the sheets as written.
Needs a display (xvfb-run) and a session bus (dbus-run-session).
"""

import json
import mimetypes
import pathlib

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import Gio, GLib, Gtk, WebKit2  # noqa: E402

UI = pathlib.Path(__file__).resolve().parents[2]
PREVIEW = UI / "tests/fixtures/style-preview/index.html"
TYPES = {".css": "text/css", ".html": "text/html", ".woff2": "font/woff2"}


class StylePage:
    """One window with one web view; every call returns once the page has answered."""

    def __init__(self, fonts):
        self.fonts = pathlib.Path(fonts)
        context = WebKit2.WebContext.get_default()
        context.register_uri_scheme("preview", self._serve)
        security = context.get_security_manager()
        security.register_uri_scheme_as_secure("preview")
        security.register_uri_scheme_as_cors_enabled("preview")
        self.window = Gtk.Window()
        self.view = WebKit2.WebView.new_with_context(context)
        self.window.add(self.view)
        self.view.connect("load-changed", self._load_changed)
        self._loop = None
        self._expected = None
        self._answer = None

    def _serve(self, request):
        path = request.get_path()
        if path in ("/", "/index.html"):
            file = PREVIEW
        elif path.startswith("/fonts/"):
            file = self.fonts / path.removeprefix("/fonts/")
        else:
            file = UI / path.lstrip("/")
        if not file.is_file():
            error = GLib.Error.new_literal(Gio.io_error_quark(), f"no {path}", Gio.IOErrorEnum.NOT_FOUND)
            request.finish_error(error)
            return
        data = file.read_bytes()
        kind = TYPES.get(file.suffix) or mimetypes.guess_type(file.name)[0] or "application/octet-stream"
        request.finish(Gio.MemoryInputStream.new_from_bytes(GLib.Bytes.new(data)), len(data), kind)

    def _wait(self, expected, timeout_ms=60000):
        """Runs the main loop until the answer of the kind expected arrives. The bound is far
        above a quiet machine's second: a busy one loads a page many times slower, and the wait
        ends as soon as the answer comes."""
        self._expected = expected
        self._loop = GLib.MainLoop()
        timer = GLib.timeout_add(timeout_ms, self._timed_out)
        self._loop.run()
        self._loop = None
        answer, self._answer = self._answer, None
        if answer == "timeout":
            raise TimeoutError(f"the web view did not answer: {expected}")
        GLib.source_remove(timer)
        return answer

    def _timed_out(self):
        self._answer = "timeout"
        self._loop.quit()
        return False

    def _finish(self, answer):
        self._answer = answer
        self._loop.quit()

    def _load_changed(self, view, event):
        if event == WebKit2.LoadEvent.FINISHED and self._expected == "load":
            self._finish("loaded")

    @staticmethod
    def system(dark=False, animations=True):
        """The GTK settings the web view reads for the colour scheme and reduced motion."""
        settings = Gtk.Settings.get_default()
        settings.set_property("gtk-application-prefer-dark-theme", dark)
        settings.set_property("gtk-enable-animations", animations)

    def open(self, query="", width=1180, height=860):
        """Loads the preview page at this window size and waits for its fonts."""
        self.window.resize(width, height)
        self.view.set_size_request(width, height)
        self.window.show_all()
        self.view.load_uri(f"preview://localhost/index.html?{query}")
        self._wait("load")
        self.evaluate("await document.fonts.ready; return true")

    def evaluate(self, body):
        """Runs the body of an async function in the page and answers its value through JSON."""
        script = f"return JSON.stringify(await (async () => {{ {body} }})());"

        def done(view, result):
            try:
                value = view.call_async_javascript_function_finish(result)
                self._finish(("ok", json.loads(value.to_string())))
            except GLib.Error as error:
                self._finish(("error", error.message))

        self.view.call_async_javascript_function(script, -1, None, None, None, None, done)
        status, value = self._wait("script")
        if status == "error":
            raise RuntimeError(value)
        return value

    def snapshot(self, path, full=True):
        region = WebKit2.SnapshotRegion.FULL_DOCUMENT if full else WebKit2.SnapshotRegion.VISIBLE

        def done(view, result):
            try:
                view.get_snapshot_finish(result).write_to_png(str(path))
                self._finish(None)
            except GLib.Error as error:
                self._finish(error.message)

        self.view.get_snapshot(region, WebKit2.SnapshotOptions.NONE, None, done)
        failure = self._wait("snapshot")
        if failure:
            raise RuntimeError(failure)
