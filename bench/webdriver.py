"""The benchmarks' WebDriver client for WebKitWebDriver: a session of the automation build, the
page's scripts run in it, keys pressed, screenshots taken."""
import json
import socket
import time
import urllib.error
import urllib.request


class WebDriverError(Exception):
    pass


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
            raise WebDriverError(f"WebDriver {method} {path}: {error.read().decode(errors='replace')}")

    def wait_ready(self, seconds=10):
        """Waits for the driver to answer its status."""
        deadline = time.monotonic() + seconds
        while True:
            try:
                self.call("GET", "/status", timeout=1)
                return
            except (OSError, WebDriverError):
                if time.monotonic() > deadline:
                    raise WebDriverError("WebKitWebDriver did not start")
                time.sleep(0.05)

    def open_session(self, automation_host, script_timeout_ms):
        """Asks for a session that starts `automation_host` (the request returns once its page loads)."""
        capabilities = {"capabilities": {"alwaysMatch": {
            "browserName": "tallora", "webkitgtk:browserOptions": {"binary": automation_host, "args": []}}}}
        self.session = self.call("POST", "/session", capabilities)["sessionId"]
        self.call("POST", f"/session/{self.session}/timeouts", {"script": script_timeout_ms})

    def close_session(self, quietly=False):
        """Ends the session (and the program it started); `quietly` swallows a failure."""
        if not self.session:
            return
        session, self.session = self.session, None
        try:
            self.call("DELETE", f"/session/{session}", timeout=5 if quietly else 120)
        except (OSError, WebDriverError):
            if not quietly:
                raise

    def execute(self, script, args=()):
        return self.call("POST", f"/session/{self.session}/execute/sync", {"script": script, "args": list(args)})

    def execute_async(self, script, args=()):
        return self.call("POST", f"/session/{self.session}/execute/async", {"script": script, "args": list(args)})

    def keys(self, text):
        """Presses and releases each character of `text` (WebDriver key codes included)."""
        actions = []
        for character in text:
            actions += [{"type": "keyDown", "value": character}, {"type": "keyUp", "value": character}]
        self.call("POST", f"/session/{self.session}/actions",
                  {"actions": [{"type": "key", "id": "keyboard", "actions": actions}]})

    def screenshot(self):
        """The page as a base64 PNG; taking it asks WebKit for a frame."""
        return self.call("GET", f"/session/{self.session}/screenshot")
