"""A screen reader session for one program, for the speech tests.

Inside a private X server (Xvfb, no window manager) it starts a session bus, the
accessibility bus, the screen reader Orca with a debug file, and the program, all with a
temporary home and XDG folders. Keys go in through xdotool; what Orca spoke comes back from
the debug file's "SPEECH OUTPUT:" lines. The debug file is a pseudo-terminal, so Orca writes
each line at once rather than in blocks. Every process it starts is ended on exit, each with
its own process group, so nothing is left behind.
"""

import os
import pty
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import tty

# Long enough for a loaded two-core machine; a wait that runs out fails its test.
WAIT_SECONDS = 40

_SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*?)'\s?(?=[\[{])", re.S)
_CONTINUED = re.compile(r"\n {18}")  # the debug file indents the later lines of an utterance


def _accessibility_bus_launcher():
    for path in ("/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"):
        if os.access(path, os.X_OK):
            return path
    raise RuntimeError("at-spi-bus-launcher not found: install at-spi2-core")


def _read_line(stream_fd, what):
    """The first line a child writes to a pipe, within the wait."""
    data = b""
    deadline = time.monotonic() + WAIT_SECONDS
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([stream_fd], [], [], left)[0]:
            raise RuntimeError(f"{what} did not start")
        chunk = os.read(stream_fd, 256)
        if not chunk:
            raise RuntimeError(f"{what} ended at start")
        data += chunk
    return data.decode().strip()


class OrcaSession:
    def __init__(self, name, layout="us"):
        self.tmp = tempfile.mkdtemp(prefix=f"orca-{name}-")
        self.layout = layout
        self.procs = []
        self._log = bytearray()
        self._log_lock = threading.Lock()
        self._tty = None  # (master, slave) of the debug file
        home = os.path.join(self.tmp, "home")
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "LANG": "C.UTF-8",
            "HOME": home,
            "XDG_RUNTIME_DIR": os.path.join(self.tmp, "run"),
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_STATE_HOME": os.path.join(home, ".local", "state"),
            "SDL_AUDIODRIVER": "dummy",
            # No speech server is started: Orca logs what it would say all the same.
            "SPEECHD_CMD": os.path.join(self.tmp, "no-speech-dispatcher"),
        }
        # A sanitized build runs as the suite configures it.
        for key in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if key in os.environ:
                self.env[key] = os.environ[key]
        for key in ("XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                    "XDG_STATE_HOME"):
            os.makedirs(self.env[key], mode=0o700, exist_ok=True)

    # ------------------------------------------------------------------ life

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def _spawn(self, args, **kwargs):
        kwargs.setdefault("stdout", subprocess.DEVNULL)
        kwargs.setdefault("stderr", subprocess.DEVNULL)
        p = subprocess.Popen(args, env=self.env, start_new_session=True, cwd=self.tmp, **kwargs)
        self.procs.append(p)
        return p

    def _start(self):
        r, w = os.pipe()
        self._spawn(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24",
                     "-nolisten", "tcp", "-noreset"], pass_fds=(w,))
        os.close(w)
        try:
            self.env["DISPLAY"] = ":" + _read_line(r, "Xvfb")
        finally:
            os.close(r)
        bus = self._spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                          stdout=subprocess.PIPE)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = _read_line(bus.stdout.fileno(), "the session bus")
        self._spawn([_accessibility_bus_launcher(), "--launch-immediately"])
        self.run(["setxkbmap", self.layout])
        self._tty = pty.openpty()
        tty.setraw(self._tty[1])  # lines as written, no line-end translation
        threading.Thread(target=self._collect, args=(self._tty[0],), daemon=True).start()
        self._spawn(["orca", "--debug-file=" + os.ttyname(self._tty[1])])
        self._wait(lambda: "Startup complete" in self._read_log(), "Orca to start")

    def _collect(self, master):
        while True:
            try:
                data = os.read(master, 65536)
            except OSError:
                return
            if not data:
                return
            with self._log_lock:
                self._log += data

    def close(self):
        for p in reversed(self.procs):
            for sig, grace in ((signal.SIGTERM, 5), (signal.SIGKILL, 5)):
                try:
                    os.killpg(p.pid, sig)
                except ProcessLookupError:
                    break
                try:
                    p.wait(grace)
                    break
                except subprocess.TimeoutExpired:
                    continue
            if p.stdout:
                p.stdout.close()
        self.procs.clear()
        if self._tty:
            for fd in self._tty:
                os.close(fd)
            self._tty = None
        shutil.rmtree(self.tmp, ignore_errors=True)

    # ------------------------------------------------------------------ acting

    def run(self, args):
        subprocess.run(args, env=self.env, check=True, timeout=WAIT_SECONDS,
                       stdout=subprocess.DEVNULL)

    def start_program(self, args):
        self._spawn([os.path.abspath(args[0]), *args[1:]])

    def focus(self, title_pattern):
        """Gives the keyboard to the newest visible window whose title matches."""
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                                title_pattern], env=self.env, check=True, timeout=WAIT_SECONDS,
                               capture_output=True, text=True).stdout.split()
        self.run(["xdotool", "windowfocus", "--sync", found[-1]])

    def keys(self, *keys):
        self.run(["xdotool", "key", "--delay", "100", *keys])

    def type(self, text):
        self.run(["xdotool", "type", "--delay", "60", text])

    # ------------------------------------------------------------------ hearing

    def _read_log(self):
        with self._log_lock:
            return self._log.decode("utf-8", errors="replace")

    def spoken(self):
        """Every utterance so far, in order."""
        return [_CONTINUED.sub("\n", m.group(1)) for m in _SPOKEN.finditer(self._read_log())]

    def _wait(self, done, what):
        deadline = time.monotonic() + WAIT_SECONDS
        while not done():
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out waiting for {what}")
            time.sleep(0.2)

    def heard(self, fragment, after=0):
        """Waits until an utterance after the first `after` ones holds the fragment; returns
        the count of utterances up to and including it, for the next wait."""
        found = []

        def done():
            spoken = self.spoken()
            for i in range(after, len(spoken)):
                if fragment in spoken[i]:
                    found.append(i + 1)
                    return True
            return False

        try:
            self._wait(done, repr(fragment))
        except AssertionError:
            sys.stderr.write("Orca spoke:\n" + "\n".join(f"  {u!r}" for u in self.spoken()) + "\n")
            raise
        return found[0]
