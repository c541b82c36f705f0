# SPDX-FileCopyrightText: 2026 The Zelvane developers
# SPDX-License-Identifier: MIT
"""What the window-system tests share: running X tools, reading window
properties, waiting for a condition with a deadline, one run of Zelvane with
the fake encoder, and the common command line and checks (run_tests)."""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

ARGS = None
SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# What each window must look like, from the table every harness reads.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests"))
import expected_layouts as layouts  # noqa: E402

# The windows' titles.
MAIN = layouts.title("MAIN")
ABOUT = layouts.title("FrmAbout")
ERROR = layouts.title("ERROR")
ENCODER = layouts.title("ResultWindow")

# Deadlines: generous, since a loaded machine or a first start (caches being
# built) can be slow; a passing run never waits for them.
TIMEOUT = 30.0
START_TIMEOUT = 90.0


def read(path):
    try:
        with open(path, errors="replace") as f:
            return f.read()
    except FileNotFoundError:
        return ""


def run(*command, check=True):
    return subprocess.run(command, check=check, capture_output=True, text=True).stdout


def stop(proc):
    """Ends a program started for a test: asked first, then killed."""
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def window_manager_running():
    """Whether a window manager has taken over the screen."""
    return "window id" in run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False)


def wait_for_window_manager(timeout=START_TIMEOUT):
    """Waits until a window manager has taken over the screen and runs its
    event loop. openbox owns the screen a while before its loop runs, and what
    it read off the connection meanwhile waits there until a later event
    wakes the loop: a window mapped then stays unmapped, unmanaged. A probe
    window taken over (given a WM_STATE) shows the loop running; each look
    changes a property of the root window, which wakes it. Returns whether
    the probe was taken over."""
    if not wait_until(window_manager_running, timeout):
        return False
    name = f"zelvane-wm-probe-{os.getpid()}"
    probe = subprocess.Popen(["xmessage", "-name", name, "-title", name, "probe"], stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def managed():
        run("xprop", "-root", "-f", "_ZELVANE_WAKE", "8s", "-set", "_ZELVANE_WAKE", "1", check=False)
        return "window state: Normal" in run("xprop", "-name", name, "WM_STATE", check=False)
    try:
        return bool(wait_until(managed, timeout))
    finally:
        stop(probe)
        run("xprop", "-root", "-remove", "_ZELVANE_WAKE", check=False)


def xprop(window, *props):
    return run("xprop", "-id", str(window), *props)


def wait_until(predicate, timeout=TIMEOUT, interval=0.05):
    """Polls `predicate` until it returns a true value or the deadline passes;
    returns its last value."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    return predicate()


def visible_windows(title):
    # xdotool gives up when a window it looks at goes away meanwhile: try again.
    for _ in range(20):
        proc = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^" + re.escape(title) + "$"],
                              capture_output=True, text=True)
        if proc.returncode == 0 or not proc.stderr.strip():
            return [int(w) for w in proc.stdout.split()]
        time.sleep(0.05)
    raise AssertionError(f"xdotool search for {title!r} kept failing: {proc.stderr.strip()}")


def window_geometry(window):
    """Client area in root coordinates: (x, y, width, height)."""
    out = run("xwininfo", "-id", str(window))

    def get(key):
        return int(re.search(key + r":\s+(-?\d+)", out).group(1))

    return (get("Absolute upper-left X"), get("Absolute upper-left Y"), get("Width"), get("Height"))


def click_control(window, form, control, button="1"):
    """A click of `button` on the centre of a control of `window`, the form
    named `form` in the expected layouts, where those place it."""
    x, y, _, _ = window_geometry(window)
    dx, dy = layouts.centre(form, control)
    run("xdotool", "mousemove", str(x + dx), str(y + dy), "click", button)


def root_window():
    return int(re.search(r"Window id: (0x[0-9a-f]+)", run("xwininfo", "-root")).group(1), 16)


def frame_geometry(window):
    """The rectangle, in root coordinates, of the top-level window that holds
    `window` (the manager's frame, its border included): (x, y, width,
    height)."""
    root = root_window()
    while True:
        parent = int(re.search(r"Parent window id: (0x[0-9a-f]+)", run("xwininfo", "-children", "-id", str(window)))
                     .group(1), 16)
        if parent == root:
            break
        window = parent
    out = run("xwininfo", "-id", str(window))

    def get(key):
        return int(re.search(key + r":\s+(-?\d+)", out).group(1))
    # xwininfo's absolute place is the border's outer corner.
    border = get("Border width")
    return (get("Absolute upper-left X"), get("Absolute upper-left Y"),
            get("Width") + 2 * border, get("Height") + 2 * border)


def atoms(window, prop):
    out = xprop(window, prop)
    return set(re.findall(r"_[A-Z_]+", out.split("=", 1)[1])) if "=" in out else set()


def cardinals(window, prop, fmt="32c"):
    out = xprop(window, "-notype", "-f", prop, fmt, prop)
    return [int(v) for v in re.findall(r"-?\d+", out.split("=", 1)[1])] if "=" in out else []


def source_icon():
    """The program icon's pixels from the XPM source: True where black."""
    with open(os.path.join(SOURCE_DIR, "resources", "zelvane.xpm")) as f:
        strings = re.findall(r'"([^"]*)"', f.read())
    width, height, colours, _ = map(int, strings[0].split())
    transparent = next(s[0] for s in strings[1:1 + colours] if s.endswith("c None"))
    rows = strings[1 + colours:1 + colours + height]
    return [[c != transparent for c in row] for row in rows]


def window_manager_done(window):
    """Returns once the window manager has handled every request sent about
    `window` so far: it handles them in order, so a harmless one sent now and
    seen applied means that the earlier ones are done too."""
    state = "_NET_WM_STATE_SKIP_PAGER"
    for action, present in (("add", True), ("remove", False)):
        run("wmctrl", "-i", "-r", str(window), "-b", action + ",skip_pager")
        if not wait_until(lambda: (state in atoms(window, "_NET_WM_STATE")) == present):
            raise AssertionError("the window manager does not answer")


def children(pid):
    """The process ids whose parent is `pid`."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        # "pid (comm) state ppid ...": comm may hold blanks, so read after ')'.
        if int(stat[stat.rindex(")") + 2:].split()[1]) == pid:
            found.append(int(entry))
    return found


def where_stuck(pid):
    """What a running process is doing, for a failure's message: each
    thread's stack as gdb reads it, or the kernel's wait channels without
    gdb."""
    if subprocess.run(["sh", "-c", "command -v gdb"], capture_output=True).returncode == 0:
        proc = subprocess.run(["gdb", "-p", str(pid), "-batch", "-nx", "-ex", "thread apply all bt 30"],
                              capture_output=True, text=True, timeout=120, check=False)
        return "\n".join(line for line in proc.stdout.splitlines() if line.startswith(("#", "Thread")))
    try:
        return "\n".join(f"thread {task}: {read(f'/proc/{pid}/task/{task}/wchan')}"
                         for task in os.listdir(f"/proc/{pid}/task"))
    except OSError:
        return "(ended)"


class ZelvaneSession:
    """One run of Zelvane with the fake encoder recording into a folder."""

    def __init__(self, path_first=True, extra_env=None, preexec=None, pass_fds=(), bin_dir=None, cwd=None):
        self.tmp = tempfile.TemporaryDirectory()
        self.record = os.path.join(self.tmp.name, "record")
        env = dict(os.environ)
        first = bin_dir or (ARGS.fake_bin if path_first else "/nonexistent")
        env["PATH"] = first + ":" + env.get("PATH", "")
        env["ZELVANE_FAKE_RECORD"] = self.record
        env.pop("QT_QPA_PLATFORM", None)
        env.update(extra_env or {})
        self.proc = subprocess.Popen([ARGS.zelvane], env=env, preexec_fn=preexec, pass_fds=pass_fds, cwd=cwd,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        found = wait_until(lambda: self.proc.poll() is not None or visible_windows(MAIN), START_TIMEOUT)
        if self.proc.poll() is not None or not found:
            status = self.proc.poll()
            stuck = where_stuck(self.proc.pid) if status is None else ""
            windows = run("xwininfo", "-root", "-tree", check=False) + "".join(
                run("xwininfo", "-id", window, check=False)
                for window in re.findall(r"^\s*(0x[0-9a-f]+) " + re.escape(f'"{MAIN}"'),
                                         run("xwininfo", "-root", "-tree", check=False), re.M))
            nudged = ""
            if status is None:
                # Whether the window manager had the request all along and
                # only waited for an event to wake it.
                run("xprop", "-root", "-f", "_ZELVANE_NUDGE", "8s", "-set", "_ZELVANE_NUDGE", "1", check=False)
                nudged = "; after a change on the root window it " + (
                    "appeared" if wait_until(lambda: visible_windows(MAIN), 10) else "did not appear either")
                self.proc.kill()
                self.proc.wait()
            errors = self.proc.stderr.read().decode(errors="replace")[-3000:]
            self.close()
            raise AssertionError(f"the main window did not appear (exit status {status}){nudged}; the windows:\n{windows}\n"
                                 f"Zelvane's threads:\n{stuck}\nits errors:\n{errors}")
        self.window = found[0]
        # Keys typed from here on reach the window: wait for the focus.
        if not wait_until(lambda: self.focused() == self.window):
            self.close()
            raise AssertionError("the main window did not get the focus")

    @staticmethod
    def focused():
        try:
            return int(run("xdotool", "getwindowfocus").strip())
        except (subprocess.CalledProcessError, ValueError):
            return None

    def key(self, *keys):
        run("xdotool", "key", "--clearmodifiers", *keys)

    def type(self, text):
        run("xdotool", "type", "--delay", "5", text)

    def wait_exit(self, timeout=TIMEOUT):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def read_record(self, timeout=TIMEOUT):
        """The fake encoder's record, once it is complete (it is renamed into
        place when written)."""
        if not wait_until(lambda: os.path.exists(self.record), timeout):
            return None
        record = {"argv": []}
        with open(self.record, encoding="utf-8") as f:
            for line in f.read().splitlines():
                key, _, value = line.partition(" ")
                if key == "argv":
                    record["argv"].append(value)
                else:
                    record[key] = value.strip()
        return record

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.proc.stdout.close()
        self.proc.stderr.close()
        self.tmp.cleanup()


def run_tests(extra_arguments=(), needs=("DISPLAY",), tools=("xdotool", "xprop", "xwininfo", "wmctrl")):
    """Parses the common arguments (and `extra_arguments`, pairs of name and
    type), checks what the tests need, and runs the calling script's tests.
    Returns nothing; exits with unittest's status, 77 when something needed
    is missing outside CI (ctest's skip) and 1 in CI."""
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--zelvane", required=True)
    parser.add_argument("--fake-bin", required=True)
    for name, kind in extra_arguments:
        parser.add_argument(name, type=kind, required=True)
    ARGS, rest = parser.parse_known_args()
    missing = [f"${name}" for name in needs if not os.environ.get(name)]
    missing += [tool for tool in tools
                if subprocess.run(["sh", "-c", "command -v " + tool], capture_output=True).returncode != 0]
    if missing:
        print("missing: " + ", ".join(missing) + " (run under scripts/with-x; scripts/test installs the tools)",
              file=sys.stderr)
        sys.exit(1 if os.environ.get("CI") else 77)
    unittest.main(module="__main__", argv=[sys.argv[0]] + rest, verbosity=2)
