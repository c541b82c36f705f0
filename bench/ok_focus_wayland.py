#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Zelvane developers
# SPDX-License-Identifier: MIT
"""From the press of OK to the encoder's window holding the keyboard focus,
natively on a nested Wayland compositor (mutter or weston, run on the X
server in DISPLAY, as scripts/with-x gives one).

    ok_focus_wayland.py ROUNDS ZELVANE ENCODER [--compositor mutter|weston]

The keys and clicks are sent with XTest to the compositor's window, as a
keyboard would; the time runs from just before they are sent to the
encoder's wl_keyboard.enter, read from its WAYLAND_DEBUG log, whose lines
carry the wall clock (microseconds modulo 2^32, printed as milliseconds).
Zelvane's log and the encoder's give the steps in between: the input
reaching Zelvane, its asking for an activation token and the token's
coming, the encoder's first request and its activation request.

One warm-up round, then ROUNDS rounds of: Zelvane started (not timed) with
a.txt typed into its text box, "enter" (Enter in the text box), "click" (a
click on OK), "beside" (the encoder started from a shell with Zelvane's
window open and focused), "session" (the same in a session of its own, as
Zelvane starts it), Zelvane ended, "shell" (the encoder alone, started from
a shell). Each encoder is closed with Escape, and Zelvane has the keyboard
again, before the next. Prints one line per measurement, in milliseconds
from the press (-1 where the step did not happen, all -1 on a time-out of
20 s):
    MODE ROUND TOTAL INPUT HANDOVER TOKEN ENCODER_FIRST ACTIVATE MAPPED
INPUT: the press reaches Zelvane; HANDOVER: Zelvane starts asking for the
token (the registry it asks for first); TOKEN: the token comes;
ENCODER_FIRST: the encoder's first request; ACTIVATE: the encoder asks to be
activated with the token; MAPPED: the encoder attaches its window's first
picture; TOTAL: the encoder's window has the keyboard.
"""

import ctypes
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

TIMEOUT = 20.0
# The main window's client area and OK's centre in it at 96 dpi (the form's
# twips divided by 15).
CLIENT_WIDTH, CLIENT_HEIGHT = 273, 79
OK_X, OK_Y = 108, 60
# evdev key codes and button numbers, as wl_keyboard.key and wl_pointer.button
# give them.
KEY_ENTER, BUTTON_LEFT = 28, 272

# A WAYLAND_DEBUG line: "[  1234.567]", from libwayland 1.23 on an event
# queue's name in braces, "-> " for a request, then the message; objects are
# "wl_seat@7" up to 1.22, "wl_seat#7" from 1.23 on.
LINE = re.compile(r"^\[\s*(\d+\.\d+)\]\s*(?:\{[^}]*\}\s*)?(->\s*)?(.*)$")
ID = r"[@#]\d+"
WRAP_MS = 2 ** 32 / 1000


def wall_ms():
    """The wall clock as WAYLAND_DEBUG prints it."""
    return (time.clock_gettime_ns(time.CLOCK_REALTIME) // 1000 % 2 ** 32) / 1000


def since(start, stamp):
    return (stamp - start) % WRAP_MS


def read(path, offset=0):
    try:
        with open(path, errors="replace") as f:
            f.seek(offset)
            return f.read()
    except FileNotFoundError:
        return ""


def size(path):
    try:
        return os.path.getsize(path)
    except FileNotFoundError:
        return 0


def messages(text):
    """(stamp, is_request, message) for each complete line of a log."""
    for line in text.splitlines():
        found = LINE.match(line)
        if found:
            yield float(found.group(1)), bool(found.group(2)), found.group(3)


def wait_until(condition, timeout=TIMEOUT, step=0.002):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(step)


def run(*command):
    return subprocess.run(command, capture_output=True, text=True, check=False).stdout


class XTest:
    """Keys, pointer motion and clicks on the X server, through libXtst."""

    def __init__(self):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            sys.exit("ok_focus_wayland: cannot open the X display")

    def key(self, name):
        code = self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(name.encode()))
        self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x11.XFlush(self.display)

    def move(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.x11.XSync(self.display, 0)

    def click(self):
        self.xtst.XTestFakeButtonEvent(self.display, 1, 1, 0)
        self.xtst.XTestFakeButtonEvent(self.display, 1, 0, 0)
        self.x11.XFlush(self.display)


class Compositor:
    def __init__(self, kind, folder):
        self.socket = f"wl-okbench-{kind}-{os.getpid()}"
        if kind == "weston":
            command = ["weston", "--backend=x11-backend.so", "--use-pixman", "--socket=" + self.socket,
                       "--idle-time=0", "--width=800", "--height=600"]
            title = "Weston Compositor - screen0"
        else:
            command = ["mutter", "--nested", "--wayland", "--no-x11", "--wayland-display=" + self.socket]
            title = "mutter"
        with open(os.path.join(folder, kind + ".log"), "w") as log:
            self.proc = subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT)
        path = os.path.join(os.environ["XDG_RUNTIME_DIR"], self.socket)
        pattern = re.compile(r"^\s*(0x[0-9a-f]+) \"" + re.escape(title) + r"\": .*\d+x\d+", re.M)
        found = wait_until(lambda: os.path.exists(path) and pattern.search(run("xwininfo", "-root", "-tree")), 120)
        if not found:
            self.stop()
            sys.exit(f"ok_focus_wayland: {kind} did not start")
        self.window = found.group(1)
        info = run("xwininfo", "-id", self.window)
        self.x = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", info).group(1))
        self.y = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1))
        self.width = int(re.search(r"Width:\s+(\d+)", info).group(1))
        self.height = int(re.search(r"Height:\s+(\d+)", info).group(1))

    def focus(self):
        """Gives the compositor's window the X keyboard focus, so that keys
        reach its focused client."""
        def focused():
            run("xdotool", "windowactivate", "--sync", self.window)
            return int(run("xdotool", "getactivewindow").strip() or 0) == int(self.window, 16)
        if not wait_until(focused, TIMEOUT, 0.1):
            sys.exit("ok_focus_wayland: the compositor's window did not get the focus")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(20)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


class Bench:
    def __init__(self, zelvane, encoder, kind):
        self.folder = tempfile.mkdtemp(prefix="ok-focus-")
        self.zelvane = zelvane
        self.compositor = Compositor(kind, self.folder)
        self.xtest = XTest()
        bin_dir = os.path.join(self.folder, "bin")
        os.mkdir(bin_dir)
        # Zelvane starts TAVIK.EXE from PATH: a shell that gives the encoder a
        # log of its own, named by its process id, and execs it.
        self.wrapper = os.path.join(bin_dir, "TAVIK.EXE")
        with open(self.wrapper, "w") as f:
            f.write(f'#!/bin/sh\nexec "{encoder}" "$@" 2>"{self.folder}/encoder.$$.log"\n')
        os.chmod(self.wrapper, 0o755)
        with open(os.path.join(self.folder, "a.txt"), "w") as f:
            f.write("SOS\n")
        self.env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "QT_QPA_PLATFORM")}
        self.env.update(WAYLAND_DISPLAY=self.compositor.socket, WAYLAND_DEBUG="1",
                        PATH=bin_dir + ":" + os.environ["PATH"])
        self.round = 0
        self.measured = 0

    def close(self):
        self.compositor.stop()
        shutil.rmtree(self.folder, True)

    def new_encoder_log(self):
        for name in os.listdir(self.folder):
            if name.startswith("encoder."):
                return os.path.join(self.folder, name)
        return None

    def set_aside(self, path):
        """Renames a measured encoder's log (it goes on writing there), so
        that a later encoder given the same process id starts a log of its
        own; returns the encoder's process id."""
        self.measured += 1
        os.rename(path, os.path.join(self.folder, f"measured.{self.measured}.log"))
        return int(re.search(r"encoder\.(\d+)\.log", path).group(1))

    @staticmethod
    def keyboard_entered(text):
        return re.search(r"wl_keyboard" + ID + r"\.enter\(", text)

    def start_zelvane(self):
        self.zlog = os.path.join(self.folder, f"zelvane.{self.round}.log")
        with open(self.zlog, "w") as log:
            self.zproc = subprocess.Popen([self.zelvane], env=self.env, cwd=self.folder, stdout=subprocess.DEVNULL,
                                          stderr=log)
        if not wait_until(lambda: self.keyboard_entered(read(self.zlog)), 60):
            sys.exit("ok_focus_wayland: Zelvane's window did not get the keyboard")
        self.compositor.focus()
        def releases():
            return len(re.findall(r"wl_keyboard" + ID + r"\.key\(\d+, \d+, \d+, 0\)", read(self.zlog)))
        before = releases()
        for key in ("a", "period", "t", "x", "t"):
            self.xtest.key(key)
            time.sleep(0.01)
        if not wait_until(lambda: releases() >= before + 5):
            sys.exit("ok_focus_wayland: the typed keys did not reach Zelvane")
        time.sleep(0.15)

    def stop_zelvane(self):
        self.zproc.terminate()
        self.zproc.wait()
        time.sleep(0.15)

    def locate_ok(self):
        """OK's centre on the X screen: the pointer moved over the
        compositor's window until it enters Zelvane's surface, whose
        surface-local coordinates give the surface's place; the window
        geometry Zelvane set gives the client area's inside it (borders alike
        left, right and below, the title bar above)."""
        c = self.compositor
        enter = re.compile(r"wl_pointer" + ID + r"\.enter\(\d+, wl_surface" + ID + r", (-?[\d.]+), (-?[\d.]+)\)")
        motion = re.compile(r"wl_pointer" + ID + r"\.motion\(\d+, (-?[\d.]+), (-?[\d.]+)\)")
        for y in range(c.y + 10, c.y + c.height, 30):
            for x in range(c.x + 10, c.x + c.width, 30):
                offset = size(self.zlog)
                self.xtest.move(x, y)
                if not wait_until(lambda: enter.search(read(self.zlog, offset)), 0.05):
                    continue
                # A slow compositor may have answered an earlier move: one
                # more move, and the surface-local place of that alone.
                offset = size(self.zlog)
                self.xtest.move(x + 1, y + 1)
                found = wait_until(lambda: motion.search(read(self.zlog, offset)), 2)
                if found:
                    time.sleep(0.1)
                    found = motion.findall(read(self.zlog, offset))[-1]
                    left, top = x + 1 - float(found[0]), y + 1 - float(found[1])
                    geometry = re.findall(r"set_window_geometry\((-?\d+), (-?\d+), (\d+), (\d+)\)", read(self.zlog))
                    gx, gy, gw, gh = (int(v) for v in geometry[-1])
                    border = (gw - CLIENT_WIDTH) // 2
                    ok = (round(left + gx + border + OK_X), round(top + gy + gh - border - CLIENT_HEIGHT + OK_Y))
                    self.xtest.move(*ok)
                    time.sleep(0.1)  # the button shows its hover state first
                    return ok
        sys.exit("ok_focus_wayland: the pointer found no Zelvane window")

    def measure(self, mode):
        zelvane_running = mode != "shell"
        offset = size(self.zlog) if zelvane_running else 0
        start = wall_ms()
        if mode == "enter":
            self.xtest.key("Return")
        elif mode == "click":
            self.xtest.click()
        else:
            shell = subprocess.Popen([self.wrapper, "a.txt"], env=self.env, cwd=self.folder,
                                     stdout=subprocess.DEVNULL, start_new_session=(mode == "session"))
        elog = wait_until(lambda: (lambda p: p if p and self.keyboard_entered(read(p)) else None)(
            self.new_encoder_log()))
        if not elog:
            self.report(mode, [-1] * 7)
            # An encoder whose window did not get the keyboard is ended.
            late = self.new_encoder_log()
            if late:
                os.kill(self.set_aside(late), signal.SIGKILL)
            if mode not in ("enter", "click"):
                shell.kill()
                shell.wait()
            return
        elog_text = read(elog)
        pid = self.set_aside(elog)
        steps = self.steps(start, read(self.zlog, offset) if mode in ("enter", "click") else "", elog_text, mode)
        self.report(mode, steps)
        # Closed as a user would; then Zelvane has the keyboard again.
        offset = size(self.zlog) if zelvane_running else 0
        self.xtest.key("Escape")
        # Zelvane's encoders are reaped by the kernel; ours is our child.
        if mode in ("enter", "click"):
            gone = lambda: not os.path.exists(f"/proc/{pid}")  # noqa: E731
        else:
            gone = lambda: shell.poll() is not None  # noqa: E731
        if not wait_until(gone):
            os.kill(pid, signal.SIGKILL)
        if mode not in ("enter", "click"):
            shell.wait()
        if zelvane_running and not wait_until(lambda: self.keyboard_entered(read(self.zlog, offset))):
            sys.exit("ok_focus_wayland: Zelvane did not get the keyboard back")
        time.sleep(0.15)

    @staticmethod
    def steps(start, zelvane, encoder, mode):
        """The times of the steps, from the two logs' lines."""
        got = {}
        if mode == "enter":
            press = re.compile(r"wl_keyboard" + ID + r"\.key\(\d+, \d+, %d, 1\)" % KEY_ENTER)
        else:
            press = re.compile(r"wl_pointer" + ID + r"\.button\(\d+, \d+, %d, 1\)" % BUTTON_LEFT)
        token_id = None
        for stamp, request, message in messages(zelvane):
            if "input" not in got:
                if not request and press.match(message):
                    got["input"] = stamp
                continue
            if "handover" not in got and request and re.match(r"wl_display" + ID + r"\.get_registry\(", message):
                got["handover"] = stamp
            # The token asked for the encoder, among any the toolkit asks for
            # its own window.
            app_id = re.match(r'xdg_activation_token_v1([@#]\d+)\.set_app_id\("org\.zelvane\.tavik"\)', message)
            if request and app_id:
                token_id = app_id.group(1)
            elif token_id and message.startswith(f"xdg_activation_token_v1{token_id}.done("):
                got["token"] = stamp
                break
        surface = None
        for stamp, request, message in messages(encoder):
            if "first" not in got:
                got["first"] = stamp
            toplevel = re.match(r"xdg_wm_base" + ID + r"\.get_xdg_surface\(new id xdg_surface" + ID
                                + r", (wl_surface" + ID + r")\)", message)
            if request and toplevel and surface is None:
                surface = toplevel.group(1)
            if request and surface and message.startswith(surface + ".attach(wl_buffer"):
                got.setdefault("mapped", stamp)
            if request and re.match(r"xdg_activation_v1" + ID + r"\.activate\(", message):
                got.setdefault("activate", stamp)
            if not request and re.match(r"wl_keyboard" + ID + r"\.enter\(", message):
                got["total"] = stamp
                break
        return [since(start, got[k]) if k in got else -1
                for k in ("total", "input", "handover", "token", "first", "activate", "mapped")]

    def report(self, mode, steps):
        if self.round > 0:  # round 0 is the warm-up
            print(mode, self.round, " ".join(f"{s:.2f}" for s in steps), flush=True)


def main():
    arguments = sys.argv[1:]
    kind = "mutter"
    if "--compositor" in arguments:
        i = arguments.index("--compositor")
        kind = arguments[i + 1]
        del arguments[i:i + 2]
    if len(arguments) != 3:
        sys.exit(__doc__)
    rounds, zelvane, encoder = int(arguments[0]), os.path.abspath(arguments[1]), os.path.abspath(arguments[2])
    bench = Bench(zelvane, encoder, kind)
    try:
        for bench.round in range(rounds + 1):
            bench.start_zelvane()
            bench.measure("enter")
            bench.locate_ok()
            bench.measure("click")
            bench.measure("beside")
            bench.measure("session")
            bench.stop_zelvane()
            bench.measure("shell")
    finally:
        bench.close()


if __name__ == "__main__":
    main()
