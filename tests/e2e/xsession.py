"""A throw-away X display (Xvfb + openbox) and real input (xdotool) for driving the windowed program.

Everything started here dies with the Python process that started it: each child gets SIGKILL from the
kernel when its parent goes (PR_SET_PDEATHSIG), and Session.close() ends them in order. Waits poll with a
deadline; nothing waits for ever.
"""
import ctypes
import os
import re
import shutil
import signal
import subprocess
import sys
import time

SKIP = 77  # the ctest SKIP_RETURN_CODE of the end-to-end test

_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def _die_with_parent():
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


class StepFailed(Exception):
    """A step of a road did not have its effect in time; the message says which and what was seen."""


def wait_for(what, predicate, timeout, interval=0.02):
    """Polls predicate until it returns a true value, which is returned; raises StepFailed after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise StepFailed(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(interval)


def missing_tools():
    return [tool for tool in ("Xvfb", "openbox", "xdotool") if shutil.which(tool) is None]


class Session:
    """An Xvfb display with openbox on it, and the xdotool commands used on it."""

    def __init__(self, workdir, width=1280, height=1024, shots_dir=None):
        self.workdir = workdir
        self.shots_dir = shots_dir
        self.shot_count = 0
        self.procs = []
        runtime = os.path.join(workdir, "xdg-runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        self.env = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_QPA_PLATFORMTHEME", "QT_SCALE_FACTOR",
                     "QT_SCREEN_SCALE_FACTORS", "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS"):
            self.env.pop(name, None)
        self.env.update({
            "XDG_RUNTIME_DIR": runtime,
            "HOME": workdir,
            "LC_ALL": "C.UTF-8",
            # The control places below the notebook tabs depend on the style; pin the one they were
            # measured with, whatever the desktop would pick.
            "QT_STYLE_OVERRIDE": "fusion",
            "QT_QPA_PLATFORM": "xcb",
            "QT_AUTO_SCREEN_SCALE_FACTOR": "0",
        })
        self._start_xvfb(width, height)
        self._start_openbox()

    # ---- processes ----

    def spawn(self, argv, cwd=None, log=None, env=None):
        out = open(log, "ab") if log else subprocess.DEVNULL
        proc = subprocess.Popen(argv, cwd=cwd, env=env or self.env, stdin=subprocess.DEVNULL, stdout=out,
                                stderr=subprocess.STDOUT, preexec_fn=_die_with_parent)
        if log:
            out.close()
        self.procs.append(proc)
        return proc

    def _start_xvfb(self, width, height):
        read_end, write_end = os.pipe()
        log = open(os.path.join(self.workdir, "xvfb.log"), "ab")
        proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp",
             "-noreset"],
            stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT, pass_fds=(write_end,),
            preexec_fn=_die_with_parent)
        log.close()
        os.close(write_end)
        self.procs.append(proc)
        number = b""
        deadline = time.monotonic() + 15
        os.set_blocking(read_end, False)
        while not number.endswith(b"\n"):
            if proc.poll() is not None:
                raise StepFailed("Xvfb ended at start (see xvfb.log)")
            if time.monotonic() > deadline:
                raise StepFailed("Xvfb gave no display number within 15 s")
            try:
                chunk = os.read(read_end, 32)
                if not chunk:
                    time.sleep(0.02)
                number += chunk
            except BlockingIOError:
                time.sleep(0.02)
        os.close(read_end)
        self.display = ":" + number.decode().strip()
        self.env["DISPLAY"] = self.display

    def _start_openbox(self):
        self.spawn(["openbox", "--sm-disable"], log=os.path.join(self.workdir, "openbox.log"))
        if shutil.which("xprop") is None:
            time.sleep(0.5)
            return

        def managed():
            r = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                               capture_output=True, text=True, timeout=5)
            return "window id" in r.stdout

        wait_for("openbox to manage the display", managed, 15, 0.05)

    def close(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.terminate()
        deadline = time.monotonic() + 3
        for proc in reversed(self.procs):
            try:
                proc.wait(max(0.1, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        self.procs.clear()

    # ---- xdotool ----

    def xdo(self, *args, timeout=10):
        r = subprocess.run(["xdotool", *map(str, args)], env=self.env, capture_output=True, text=True,
                           timeout=timeout)
        return r

    def windows(self, name, pid=None):
        """Ids of the visible windows whose title matches the regular expression name (of pid, if given)."""
        args = ["search", "--all", "--onlyvisible"]
        if pid is not None:
            args += ["--pid", pid]
        r = self.xdo(*args, "--name", name)
        return [int(w) for w in r.stdout.split()]

    def all_windows(self, pid):
        """Ids of every visible window of pid, popups without a title included."""
        r = self.xdo("search", "--all", "--onlyvisible", "--pid", pid)
        return set(int(w) for w in r.stdout.split())

    def wait_window(self, title, pid, timeout=15):
        """The window titled exactly title, once it is visible."""
        pattern = "^" + re.escape(title) + "$"
        ids = wait_for(f'the window "{title}"', lambda: self.windows(pattern, pid), timeout)
        return ids[0]

    def wait_window_gone(self, title, pid, timeout=10):
        pattern = "^" + re.escape(title) + "$"
        wait_for(f'the window "{title}" to close', lambda: not self.windows(pattern, pid), timeout)

    def size(self, window):
        """The client area's width and height. (Its position from getwindowgeometry is off by the frame under
        a reparenting window manager, so clicks go through mousemove --window instead.)"""
        r = self.xdo("getwindowgeometry", "--shell", window)
        values = dict(line.split("=", 1) for line in r.stdout.split() if "=" in line)
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def active_window(self):
        r = self.xdo("getactivewindow")
        return int(r.stdout) if r.returncode == 0 and r.stdout.strip() else None

    def wait_active(self, window, what, timeout=10):
        wait_for(what, lambda: self.active_window() == window, timeout)

    def click(self, window, x, y):
        """A left click at (x, y) of the window's client area."""
        r = self.xdo("mousemove", "--window", window, x, y, "click", "--delay", "0", "1")
        if r.returncode != 0:
            raise StepFailed(f"xdotool click failed: {r.stderr.strip()}")

    def key(self, *keys):
        r = self.xdo("key", "--clearmodifiers", *keys)
        if r.returncode != 0:
            raise StepFailed(f"xdotool key {' '.join(keys)} failed: {r.stderr.strip()}")

    def type(self, text):
        r = self.xdo("type", "--delay", "20", text)
        if r.returncode != 0:
            raise StepFailed(f"xdotool type failed: {r.stderr.strip()}")

    # ---- screenshots ----

    def screenshot(self, label):
        """A PNG of the whole screen in shots_dir, when ImageMagick's import is installed; else nothing."""
        if not self.shots_dir or shutil.which("import") is None:
            return None
        os.makedirs(self.shots_dir, exist_ok=True)
        self.shot_count += 1
        path = os.path.join(self.shots_dir, f"{self.shot_count:02d}-{label}.png")
        subprocess.run(["import", "-display", self.display, "-window", "root", path], env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=20)
        return path


def log(message):
    print(message, flush=True)
    sys.stdout.flush()
