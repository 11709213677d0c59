#!/usr/bin/python3
"""The web build in a real browser: headless chromium driven through the DevTools protocol.

    browser_test.py --page build-web --snapshot build/snapshot --scene build/demo [--size WxH]
                    [--threads N] [--figures]

Serves the page cross-origin isolated on a free port of 127.0.0.1, loads it at the given size,
and checks what a user would see against the headless host's snapshot of the same scene at the
same size: the first frames; no frames without the focus or in a hidden tab (the lost device),
and frames again after; the view after relative mouse motion under the pointer lock; the end on
Escape with exit code 0; a message box (an error asked for with ?fault=) as a modal dialog;
and the page served without the isolation headers (the build without
threads, drawing without WebGL2). --figures prints the time to the first frame and the frame
time instead of checking.

Every wait has a deadline; nothing sleeps for a fixed time to let something happen.
"""
import argparse
import base64
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

import websocket
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SERVER = os.path.join(ROOT, "scripts", "web-serve.py")
CHROMIUM = "/usr/bin/chromium"

# One 5:6:5 step in 8-bit terms, rounded up: red and blue 255/31, green 255/63.
STEP = (9, 5, 9)
MIN_CLOSE = 0.99
# Mouse motion sent in this many moves, the k-th before the program's frame k at the earliest.
MOUSE_DX = 240
MOUSE_MOVES = 4


# How the page loses and regains what the device needs, as the browser tells it: the window's
# focus, and the tab's visibility (document.hidden, which a headless page cannot change for
# real, so it is overridden for the page's handlers to read).
_HIDE = ("Object.defineProperty(document, 'hidden', {configurable: true, get: () => %s});"
         "Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => '%s'});"
         "document.dispatchEvent(new Event('visibilitychange'))")
LOST_DEVICE = [
    ("without the focus", "window.dispatchEvent(new FocusEvent('blur'))",
     "window.dispatchEvent(new FocusEvent('focus'))"),
    ("in a hidden tab", _HIDE % ("true", "hidden"), _HIDE % ("false", "visible")),
]


class Failure(Exception):
    pass


def deadline_loop(seconds, what):
    """Yields until the caller breaks; raises Failure once `seconds` have passed."""
    end = time.monotonic() + seconds
    while True:
        yield
        if time.monotonic() > end:
            raise Failure(f"timed out after {seconds} s: {what}")
        time.sleep(0.02)


class DevTools:
    """One page's DevTools connection: commands, and the console and exceptions kept for a report."""

    def __init__(self, url):
        self.ws = websocket.create_connection(url, suppress_origin=True, timeout=30)
        self.next_id = 0
        self.log = []

    def call(self, method, **params):
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise Failure(f"{method}: {message['error']}")
                return message.get("result", {})
            self.keep(message)

    def keep(self, message):
        method = message.get("method", "")
        params = message.get("params", {})
        if method == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in params.get("args", []))
            self.log.append(f"console.{params.get('type')}: {text}")
        elif method == "Runtime.exceptionThrown":
            details = params.get("exceptionDetails", {})
            self.log.append("exception: " + details.get("exception", {}).get("description", details.get("text", "")))

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True)
        if "exceptionDetails" in result:
            raise Failure(f"{expression}: {result['exceptionDetails'].get('text')}")
        return result.get("result", {}).get("value")

    def wait_for(self, expression, seconds, what):
        for _ in deadline_loop(seconds, what):
            value = self.evaluate(expression)
            if value:
                return value

    def screenshot(self, width, height):
        """The page as shown, without the line of help over the picture."""
        self.evaluate("document.getElementById('status').style.visibility = 'hidden'")
        shot = self.call("Page.captureScreenshot", format="png",
                         clip={"x": 0, "y": 0, "width": width, "height": height, "scale": 1})
        self.evaluate("document.getElementById('status').style.visibility = ''")
        return Image.open(io.BytesIO(base64.b64decode(shot["data"]))).convert("RGB")


def share_close(a, b):
    """The share of pixels of a within one 5:6:5 step of b's."""
    a, b = a.tobytes(), b.tobytes()
    close = 0
    for i in range(0, len(a), 3):
        if (abs(a[i] - b[i]) <= STEP[0] and abs(a[i + 1] - b[i + 1]) <= STEP[1] and
                abs(a[i + 2] - b[i + 2]) <= STEP[2]):
            close += 1
    return close / (len(a) // 3)


def compare(picture, reference, what, work):
    """The share of pixels within one 5:6:5 step of the reference; fails below MIN_CLOSE."""
    picture.save(os.path.join(work, what.replace(" ", "_") + ".page.png"))
    if picture.size != reference.size:
        raise Failure(f"{what}: the page shows {picture.size}, the snapshot is {reference.size}")
    share = share_close(picture, reference)
    print(f"{what}: {share * 100:.2f}% of pixels within one 5:6:5 step of the snapshot")
    if share < MIN_CLOSE:
        raise Failure(f"{what}: only {share * 100:.2f}% of pixels match the snapshot")
    return share


def snapshot(tool, scene, size, out, mouse=()):
    args = [tool, "--size", f"{size[0]}x{size[1]}", "--frames", str(len(mouse) + 2), "--strict", "--out", out]
    for dx, dy in mouse:
        args += ["--mouse", f"{dx},{dy}"]
    subprocess.run(args, cwd=scene, check=True, timeout=120)
    return Image.open(out).convert("RGB")


def start_server(page, work, isolated=True):
    log = open(os.path.join(work, "server.log"), "a")
    extra = [] if isolated else ["--not-isolated"]
    server = subprocess.Popen([sys.executable, SERVER, page, "--port", "0"] + extra, stdout=subprocess.PIPE,
                              stderr=log, text=True)
    line = server.stdout.readline()  # the server prints its address once it listens
    if not line.startswith("serving "):
        server.kill()
        raise Failure(f"the server did not start: {line!r}")
    return server, line.split()[1]


def start_browser(work):
    profile = os.path.join(work, "profile")
    args = [CHROMIUM, "--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--disable-extensions", "--mute-audio", f"--user-data-dir={profile}",
            "--remote-debugging-port=0", "about:blank"]
    if os.geteuid() == 0:
        args.insert(1, "--no-sandbox")  # chromium refuses to run as root with its sandbox
    log = open(os.path.join(work, "chromium.log"), "w")
    browser = subprocess.Popen(args, stdout=log, stderr=subprocess.STDOUT)
    port_file = os.path.join(profile, "DevToolsActivePort")
    for _ in deadline_loop(60, "chromium's DevTools port"):
        if browser.poll() is not None:
            raise Failure(f"chromium ended with {browser.returncode}; see {log.name}")
        if os.path.exists(port_file):
            lines = open(port_file).read().split()
            if lines:
                port = lines[0]
                break
    for _ in deadline_loop(30, "chromium's page target"):
        with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=10) as r:
            pages = [t for t in json.load(r) if t.get("type") == "page"]
        if pages:
            return browser, pages[0]["webSocketDebuggerUrl"]


def frames(dev):
    return dev.evaluate("window.tessarok ? window.tessarok.frames : 0") or 0


def wait_frames(dev, count, seconds, what):
    dev.wait_for(f"window.tessarok && window.tessarok.frames >= {count}", seconds, what)


def open_page(dev, url, isolated, frames_first=True):
    """Loads the page and waits for its first frames (or only for the page)."""
    started = time.monotonic()
    dev.call("Page.navigate", url=url)
    flag = "true" if isolated else "false"
    dev.wait_for(f"document.readyState !== 'loading' && crossOriginIsolated === {flag}", 30,
                 "a cross-origin isolated page" if isolated else "a page without isolation")
    if not frames_first:
        return
    wait_frames(dev, 3, 120, "the first frames")
    state = dev.evaluate("JSON.stringify(window.tessarok)")
    print(f"page: {state} ({time.monotonic() - started:.2f} s after navigating)")
    if dev.evaluate("window.tessarok.exitCode") is not None:
        raise Failure(f"the program ended at once: {state}")


def run(args, work):
    width, height = (int(v) for v in args.size.split("x"))
    server, address = start_server(args.page, work)
    plain_server = None
    browser = None
    try:
        browser, ws_url = start_browser(work)
        dev = DevTools(ws_url)
        dev.call("Runtime.enable")
        dev.call("Page.enable")
        dev.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1,
                 mobile=False)
        # A headless page has no window to be focused in; the program needs the focus for its device.
        dev.call("Emulation.setFocusEmulationEnabled", enabled=True)
        open_page(dev, address + (f"?threads={args.threads}" if args.threads else ""), True)

        if args.figures:
            return figures(dev, width, height)

        still = snapshot(args.snapshot, args.scene, (width, height), os.path.join(work, "still.png"))
        compare(dev.screenshot(width, height), still, "still", work)

        # Focus loss and a hidden tab are the lost device: nothing is presented while the loop goes
        # on (it yields to the browser by itself); once they are over the device is reset and
        # frames come again.
        for what, lose, regain in LOST_DEVICE:
            dev.evaluate(lose + "; 1")
            lost_at = frames(dev)
            yields = dev.evaluate("window.tessarok.yields || 0")
            dev.wait_for(f"(window.tessarok.yields || 0) >= {yields + 20}", 30, f"the loop running, {what}")
            if frames(dev) > lost_at + 1:
                raise Failure(f"frames went on, {what}: {lost_at} -> {frames(dev)}")
            dev.evaluate(regain + "; 1")
            wait_frames(dev, frames(dev) + 3, 60, f"frames again after {what}")
            print(f"{what}: no frames, then frames again")

        # The first click takes the pointer lock; motion then turns the view.
        dev.call("Input.dispatchMouseEvent", type="mouseMoved", x=width // 2, y=height // 2)
        for kind in ("mousePressed", "mouseReleased"):
            dev.call("Input.dispatchMouseEvent", type=kind, x=width // 2, y=height // 2, button="left",
                     clickCount=1)
        dev.wait_for("document.pointerLockElement === document.getElementById('canvas')", 30,
                     "the pointer lock after a click")
        x = width // 2
        for _ in range(MOUSE_MOVES):
            x += MOUSE_DX // MOUSE_MOVES
            dev.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=height // 2)
        # A few frames later every count has been read and drawn.
        wait_frames(dev, frames(dev) + 4, 60, "frames after the mouse motion")
        turned = snapshot(args.snapshot, args.scene, (width, height), os.path.join(work, "turned.png"),
                          mouse=[(0, 0), (MOUSE_DX, 0)])
        if share_close(still, turned) > 0.9:
            raise Failure("the snapshot does not turn with the mouse: nothing to compare the page with")
        compare(dev.screenshot(width, height), turned, "turned by the mouse", work)

        # The browser takes the first Escape under the pointer lock to give the mouse back; the
        # next one reaches the program, as it would for a user.
        for attempt in range(2):
            for kind in ("keyDown", "keyUp"):
                dev.call("Input.dispatchKeyEvent", type=kind, key="Escape", code="Escape",
                         windowsVirtualKeyCode=27, nativeVirtualKeyCode=27)
            dev.wait_for("document.pointerLockElement === null", 30, "the pointer lock given back")
            try:
                code = dev.wait_for("window.tessarok.exitCode !== null && String(window.tessarok.exitCode)",
                                    10 if attempt == 0 else 30, "the end after Escape")
                break
            except Failure:
                if attempt == 1:
                    raise
        if code != "0":
            raise Failure(f"the program ended with exit code {code}")
        status = dev.evaluate("document.getElementById('status').textContent")
        if not status.startswith("ended"):
            raise Failure(f"the page says {status!r} after the end")
        print("ended with exit code 0")

        # An error the program reports with a message box: a modal dialog in the page, the loop
        # waiting in it; the program goes on (here: to its end) once the button is clicked.
        open_page(dev, address + "?fault=DirectInput8Create", True, frames_first=False)
        text = dev.wait_for("document.querySelector('dialog[open]') && "
                            "document.querySelector('dialog[open]').textContent", 30, "the message box")
        if "DirectInput8Create Error" not in text:
            raise Failure(f"the message box says {text!r}")
        if dev.evaluate("window.tessarok.exitCode") is not None:
            raise Failure("the program did not wait in its message box")
        box = dev.evaluate("JSON.stringify(document.querySelector('dialog[open] button').getBoundingClientRect())")
        box = json.loads(box)
        x, y = box["x"] + box["width"] / 2, box["y"] + box["height"] / 2
        for kind in ("mousePressed", "mouseReleased"):
            dev.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)
        code = dev.wait_for("window.tessarok.exitCode !== null && String(window.tessarok.exitCode)", 30,
                            "the end after the message box")
        if code != "0" or dev.evaluate("document.querySelector('dialog[open]')") is not None:
            raise Failure(f"after the message box: exit code {code}, the dialog still open or not")
        print("message box: shown, answered, the program ended with exit code 0")

        # Served without the isolation headers, the page has no shared memory and runs the build
        # without threads: the same picture, here also through the path for browsers without
        # WebGL2 (putImageData).
        plain_server, plain_address = start_server(args.page, work, isolated=False)
        open_page(dev, plain_address + "?webgl=0", False)
        if dev.evaluate("window.tessarok.threads") != 1:
            raise Failure("the page without isolation does not run on one thread")
        compare(dev.screenshot(width, height), still, "still without threads or WebGL2", work)
        print("ok")
        return 0
    except Failure:
        if "dev" in locals():
            print("\n".join(dev.log[-40:]), file=sys.stderr)
        raise
    finally:
        if browser:
            browser.terminate()
            try:
                browser.wait(timeout=10)
            except subprocess.TimeoutExpired:
                browser.kill()
        for s in (server, plain_server):
            if s:
                s.terminate()
                s.wait(timeout=10)


def figures(dev, width, height):
    first = dev.evaluate("window.tessarok.firstFrameMs")
    start = dev.evaluate("JSON.stringify([window.tessarok.frames, window.tessarok.frameMsTotal || 0,"
                         " window.tessarok.framesTimed || 0])")
    f0, total0, timed0 = json.loads(start)
    wait_frames(dev, f0 + 120, 120, "120 frames")
    f1, total1, timed1 = json.loads(dev.evaluate(
        "JSON.stringify([window.tessarok.frames, window.tessarok.frameMsTotal, window.tessarok.framesTimed])"))
    print(f"{width}x{height}, {dev.evaluate('window.tessarok.threads')} threads: first frame at {first:.0f} ms "
          f"after navigation start; frame time {(total1 - total0) / (timed1 - timed0):.2f} ms "
          f"(from the end of the retrace wait to the present, mean of {timed1 - timed0} frames)")
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--snapshot", required=True)
    parser.add_argument("--scene", required=True)
    parser.add_argument("--size", default="640x480")
    parser.add_argument("--threads", type=int, default=0)
    parser.add_argument("--figures", action="store_true")
    args = parser.parse_args()
    args.page, args.snapshot, args.scene = (os.path.abspath(p) for p in (args.page, args.snapshot, args.scene))
    for path in (os.path.join(args.page, "index.html"), CHROMIUM):
        if not os.path.exists(path):
            print(f"SKIP: {path} is missing")
            return 77
    work = tempfile.mkdtemp(prefix="browser_test.")
    try:
        code = run(args, work)
    except (Failure, subprocess.CalledProcessError, OSError, websocket.WebSocketException) as e:
        print(f"FAIL: {e} (chromium's and the server's logs are in {work})", file=sys.stderr)
        return 1
    shutil.rmtree(work, ignore_errors=True)
    return code


if __name__ == "__main__":
    sys.exit(main())
