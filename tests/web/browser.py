"""Headless Chromium driven over the DevTools protocol, with only the standard
library: a small websocket client, a phone viewport with touch, taps, page
evaluation, screenshots, the network's transfer sizes and the tab's memory.

    with Browser() as b:
        page = b.open_phone("http://127.0.0.1:PORT/play/")
        page.tap(195, 600)
        page.screenshot("lobby.png")
"""

import base64
import ctypes
import hashlib
import json
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import urllib.request

SKIP = 77  # ctest's SKIP_RETURN_CODE for the browser suites


def _die_with_parent():
    # A driver killed outright (a CTest time-out) takes its browser along.
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


# A driver stopped with SIGTERM ends through its with-blocks: browser and
# server stop, temporary folders go.
signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


def skip_reason(build, web_root=None):
    """Why a browser suite cannot run here, or None when it can."""
    if not find_chromium():
        return "no chromium (apt-get install chromium chromium-driver)"
    if not os.path.exists(os.path.join(build, "bin", "quillmoor-server")):
        return "quillmoor-server is not built"
    if web_root and not os.path.exists(os.path.join(web_root, "index.html")):
        return f"no web build in {web_root} (scripts/build-web.sh makes it)"
    return None


class Checks:
    """Named checks that print as they go; the suite fails if any failed."""

    def __init__(self, suite):
        self.suite = suite
        self.failures = []

    def __call__(self, ok, what):
        print(("ok   " if ok else "FAIL ") + what, flush=True)
        if not ok:
            self.failures.append(what)
        return ok

    def exit_code(self):
        print(f"{self.suite}: {len(self.failures)} failure(s)")
        return 1 if self.failures else 0


class WebSocket:
    """A client websocket (RFC 6455) for text messages over plain TCP."""

    def __init__(self, url, timeout=30):
        m = re.match(r"ws://([^/:]+):(\d+)(/.*)", url)
        if not m:
            raise ValueError("not a ws:// address: " + url)
        host, port, path = m.group(1), int(m.group(2)), m.group(3)
        self.sock = socket.create_connection((host, port), timeout=timeout)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall(
            (f"GET {path} HTTP/1.1\r\nHost: {host}:{port}\r\nUpgrade: websocket\r\n"
             f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
             "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise ConnectionError("closed during the websocket handshake")
            head += chunk
        head, self.buffer = head.split(b"\r\n\r\n", 1)
        lines = head.decode("latin-1").split("\r\n")
        if " 101 " not in lines[0] + " ":
            raise ConnectionError("websocket refused: " + lines[0])
        accept = base64.b64encode(hashlib.sha1(
            (key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11").encode()).digest()).decode()
        if not any(l.lower().startswith("sec-websocket-accept:") and l.split(":", 1)[1].strip()
                   == accept for l in lines[1:]):
            raise ConnectionError("websocket handshake without the right accept key")

    def _read(self, n):
        while len(self.buffer) < n:
            chunk = self.sock.recv(max(65536, n - len(self.buffer)))
            if not chunk:
                raise ConnectionError("websocket closed")
            self.buffer += chunk
        out, self.buffer = self.buffer[:n], self.buffer[n:]
        return out

    def _send_frame(self, opcode, payload):
        head = bytes([0x80 | opcode])
        n = len(payload)
        if n < 126:
            head += bytes([0x80 | n])
        elif n < 65536:
            head += bytes([0x80 | 126]) + struct.pack("!H", n)
        else:
            head += bytes([0x80 | 127]) + struct.pack("!Q", n)
        mask = os.urandom(4)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        self.sock.sendall(head + mask + masked)

    def send(self, text):
        self._send_frame(0x1, text.encode())

    def recv(self, timeout):
        """The next text message, or None when none came within timeout."""
        self.sock.settimeout(timeout)
        message = b""
        try:
            while True:
                b0, b1 = self._read(2)
                n = b1 & 0x7F
                if n == 126:
                    n = struct.unpack("!H", self._read(2))[0]
                elif n == 127:
                    n = struct.unpack("!Q", self._read(8))[0]
                mask = self._read(4) if b1 & 0x80 else None
                payload = self._read(n)
                if mask:
                    payload = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
                opcode = b0 & 0x0F
                if opcode == 0x9:
                    self._send_frame(0xA, payload)
                    continue
                if opcode == 0x8:
                    raise ConnectionError("websocket closed by the browser")
                if opcode in (0x0, 0x1, 0x2):
                    message += payload
                    if b0 & 0x80:
                        return message.decode()
        except socket.timeout:
            if message:
                raise ConnectionError("websocket message cut short")
            return None

    def close(self):
        try:
            self._send_frame(0x8, b"")
        except OSError:
            pass
        self.sock.close()


class ProtocolError(RuntimeError):
    pass


class Connection:
    """One DevTools target: commands answered by id, events kept in order."""

    def __init__(self, url):
        self.ws = WebSocket(url)
        self.next_id = 0
        self.events = []
        self.listeners = []

    def _dispatch(self, msg):
        data = json.loads(msg)
        if "method" in data:
            self.events.append(data)
            for listener in self.listeners:
                listener(data)
        return data

    def call(self, method, timeout=60, **params):
        self.next_id += 1
        mine = self.next_id
        self.ws.send(json.dumps({"id": mine, "method": method, "params": params}))
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            msg = self.ws.recv(max(0.01, end - time.monotonic()))
            if msg is None:
                continue
            data = self._dispatch(msg)
            if data.get("id") == mine:
                if "error" in data:
                    raise ProtocolError(f"{method}: {data['error']}")
                return data.get("result", {})
        raise TimeoutError(f"{method}: no answer in {timeout} s")

    def pump(self, seconds):
        """Takes in the events that come within seconds."""
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            msg = self.ws.recv(left)
            if msg is not None:
                self._dispatch(msg)

    def close(self):
        self.ws.close()


# Installed before any of the page's own scripts: the time of the first draw
# call (WebGL or 2D canvas), and the time each animation frame's callbacks
# take, so frame cost is measured rather than the display's pace.
PROBE = r"""
(() => {
  const q = window.__probe = {firstDraw: null, frames: []};
  const mark = () => { if (q.firstDraw === null) q.firstDraw = performance.now(); };
  const wrap = (proto, names) => {
    if (!proto) return;
    for (const name of names) {
      const f = proto[name];
      if (typeof f !== 'function') continue;
      proto[name] = function (...a) { mark(); return f.apply(this, a); };
    }
  };
  wrap(window.WebGLRenderingContext && WebGLRenderingContext.prototype,
       ['drawArrays', 'drawElements']);
  wrap(window.WebGL2RenderingContext && WebGL2RenderingContext.prototype,
       ['drawArrays', 'drawElements']);
  wrap(window.CanvasRenderingContext2D && CanvasRenderingContext2D.prototype,
       ['drawImage', 'putImageData', 'fillRect', 'fillText']);
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf((t) => {
    const start = performance.now();
    try { cb(t); } finally {
      q.frames.push(performance.now() - start);
      if (q.frames.length > 200000) q.frames.splice(0, 100000);
    }
  });
})();
"""


class Page:
    def __init__(self, browser, conn):
        self.browser = browser
        self.conn = conn
        self.console = []
        conn.listeners.append(self._note)

    def _note(self, event):
        if event["method"] == "Runtime.consoleAPICalled":
            args = event["params"].get("args", [])
            self.console.append(" ".join(str(a.get("value", a.get("description", "")))
                                         for a in args))
        elif event["method"] == "Runtime.exceptionThrown":
            d = event["params"]["exceptionDetails"]
            self.console.append("exception: " + d.get("exception", {}).get(
                "description", d.get("text", "")))

    def evaluate(self, expression, timeout=60):
        r = self.conn.call("Runtime.evaluate", timeout=timeout, expression=expression,
                           returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in r:
            raise ProtocolError("page threw: " + json.dumps(r["exceptionDetails"])[:500])
        return r.get("result", {}).get("value")

    def wait_for(self, expression, timeout, poll=0.25):
        """Evaluates until it gives a true value; that value, or None."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            value = self.evaluate(expression)
            if value:
                return value
            self.conn.pump(poll)
        return None

    def wait_console(self, pattern, timeout, start=0):
        """The first console line from index start matching pattern, or None."""
        rx = re.compile(pattern)
        end = time.monotonic() + timeout
        seen = start
        while True:
            for line in self.console[seen:]:
                if rx.search(line):
                    return line
            seen = len(self.console)
            left = end - time.monotonic()
            if left <= 0:
                return None
            self.conn.pump(min(left, 0.25))

    def tap(self, x, y, hold=0.05):
        """A one-finger tap at CSS pixel (x, y)."""
        point = [{"x": x, "y": y, "radiusX": 4, "radiusY": 4, "force": 1, "id": 1}]
        self.conn.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=point)
        self.conn.pump(hold)
        self.conn.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def screenshot(self, path):
        r = self.conn.call("Page.captureScreenshot", format="png")
        data = base64.b64decode(r["data"])
        with open(path, "wb") as f:
            f.write(data)
        return data

    def transfers(self):
        """Every finished load: url, type, bytes on the wire, monotonic time (s)."""
        responses, out = {}, []
        for e in self.conn.events:
            p = e["params"]
            if e["method"] == "Network.responseReceived":
                responses[p["requestId"]] = p["response"]
            elif e["method"] == "Network.loadingFinished":
                r = responses.get(p["requestId"], {})
                out.append({"url": r.get("url", ""), "type": r.get("mimeType", ""),
                            "status": r.get("status", 0),
                            "encoding": {k.lower(): v for k, v in r.get("headers", {}).items()}
                            .get("content-encoding", ""),
                            "bytes": p.get("encodedDataLength", 0),
                            "time": p.get("timestamp", 0)})
        return out

    def peak_memory_kib(self):
        """The highest peak resident size (VmHWM) of the browser's renderers."""
        return self.browser.renderer_peak_kib()


class Browser:
    def __init__(self, chromium=None, log_path=None):
        self.chromium = chromium or find_chromium()
        self.log_path = log_path
        self.proc = None
        self.profile = None

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()

    def start(self, timeout=60):
        if not self.chromium:
            raise FileNotFoundError("no chromium")
        self.profile = tempfile.mkdtemp(prefix="quill-chromium-")
        args = [self.chromium, "--headless=new", "--remote-debugging-port=0",
                "--remote-debugging-address=127.0.0.1",
                f"--user-data-dir={self.profile}", "--no-first-run", "--no-default-browser-check",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--disable-default-apps", "--disable-extensions",
                "--no-proxy-server", "--disable-dev-shm-usage",
                # Only the loopback address: nothing else resolves.
                "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
                # WebGL in software when there is no GPU.
                "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        self.log = open(self.log_path or os.path.join(self.profile, "chromium.log"), "w+")
        self.proc = subprocess.Popen(args, stdout=self.log, stderr=subprocess.PIPE, text=True,
                                     start_new_session=True, preexec_fn=_die_with_parent)
        end = time.monotonic() + timeout
        self.ws_url = None
        while time.monotonic() < end and self.ws_url is None:
            line = self.proc.stderr.readline()
            if not line:
                if self.proc.poll() is not None:
                    break
                continue
            self.log.write(line)
            m = re.search(r"DevTools listening on (ws://\S+)", line)
            if m:
                self.ws_url = m.group(1)
        if not self.ws_url:
            self.stop()
            raise RuntimeError("chromium gave no DevTools address")
        self.port = int(re.match(r"ws://[^:]+:(\d+)/", self.ws_url).group(1))
        # The rest of its output goes to the log, so the pipe never fills.
        self.proc.stderr = None

    def targets(self):
        with urllib.request.urlopen(f"http://127.0.0.1:{self.port}/json/list", timeout=10) as r:
            return json.loads(r.read())

    def open_phone(self, url, width=390, height=844, scale=3, wait_load=60):
        """The first tab as a phone (viewport, touch, mobile), opened at url."""
        page_target = next(t for t in self.targets() if t["type"] == "page")
        conn = Connection(page_target["webSocketDebuggerUrl"])
        page = Page(self, conn)
        for method in ("Page.enable", "Runtime.enable", "Network.enable", "Performance.enable"):
            conn.call(method)
        conn.call("Network.setCacheDisabled", cacheDisabled=False)
        conn.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=scale, mobile=True)
        conn.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=1)
        conn.call("Page.addScriptToEvaluateOnNewDocument", source=PROBE)
        conn.call("Page.navigate", url=url)
        end = time.monotonic() + wait_load
        while time.monotonic() < end:
            if any(e["method"] == "Page.loadEventFired" for e in conn.events):
                break
            conn.pump(0.1)
        else:
            raise TimeoutError("the page did not load: " + url)
        return page

    def _descendants(self):
        """(pid, cmdline words, stat fields) of every process below the browser."""
        procs = {}
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                with open(f"/proc/{entry}/cmdline", "rb") as f:
                    cmd = f.read().split(b"\0")
            except OSError:
                continue
            procs[int(entry)] = (int(fields[1]), cmd, fields)
        mine, grew = {self.proc.pid}, True
        while grew:
            grew = False
            for pid, (ppid, _, _) in procs.items():
                if ppid in mine and pid not in mine:
                    mine.add(pid)
                    grew = True
        return [(pid, procs[pid][1], procs[pid][2]) for pid in mine if pid in procs]

    def renderer_peak_kib(self):
        """The highest peak resident size (VmHWM) of the browser's renderers."""
        peak = 0
        for pid, cmd, _ in self._descendants():
            # A renderer rewrites its title: one text with spaces, not words.
            line = b" ".join(cmd)
            if b"--type=renderer" not in line or b"--top-chrome-webui" in line:
                continue
            try:
                with open(f"/proc/{pid}/status") as f:
                    for line in f:
                        if line.startswith("VmHWM:"):
                            peak = max(peak, int(line.split()[1]))
            except OSError:
                pass
        return peak

    def cpu_seconds(self):
        """CPU time of the browser and its living children (user + system)."""
        tick = os.sysconf("SC_CLK_TCK")
        # utime, stime, cutime, cstime: fields 14 to 17 of stat.
        return sum(sum(int(x) for x in f[11:15]) for _, _, f in self._descendants()) / tick

    def stop(self):
        if self.proc and self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, signal.SIGTERM)
                self.proc.wait(timeout=10)
            except (subprocess.TimeoutExpired, ProcessLookupError):
                try:
                    os.killpg(self.proc.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                self.proc.wait()
        if self.profile:
            shutil.rmtree(self.profile, ignore_errors=True)
            self.profile = None


class Server:
    """quillmoor-server --dev on SQLite in folder, on a port the system hands out."""

    def __init__(self, build_dir, source_dir, folder, web_root):
        self.bin = os.path.join(build_dir, "bin", "quillmoor-server")
        self.folder = folder
        self.db = os.path.join(folder, "server.db")
        secrets = os.path.join(folder, "dev-secrets.json")
        env = dict(os.environ, XDG_DATA_HOME=folder)
        subprocess.run([self.bin, "make-dev-secrets", secrets], check=True, env=env,
                       stdout=subprocess.DEVNULL)
        self.log_path = os.path.join(folder, "server.log")
        self.log = open(self.log_path, "w")
        self.proc = subprocess.Popen(
            [self.bin, "--dev", "--secrets", secrets, "--db", "sqlite:" + self.db,
             "--listen", "127.0.0.1:0", "--web-root", web_root,
             "--content", os.path.join(source_dir, "assets", "content", "game.json")],
            stdout=self.log, stderr=self.log, env=env, preexec_fn=_die_with_parent)
        self.url = None
        for _ in range(500):
            m = re.search(r"on 127\.0\.0\.1:(\d+)", open(self.log_path).read())
            if m and m.group(1) != "0":
                self.url = "http://127.0.0.1:" + m.group(1)
                break
            if self.proc.poll() is not None:
                break
            time.sleep(0.02)
        if not self.url:
            self.stop()
            raise RuntimeError("the server did not start:\n" + open(self.log_path).read())

    def admin(self, *words):
        r = subprocess.run([self.bin, "admin", "--db", "sqlite:" + self.db] + list(words),
                           capture_output=True, text=True,
                           env=dict(os.environ, XDG_DATA_HOME=self.folder))
        return r.returncode, r.stdout + r.stderr

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()
