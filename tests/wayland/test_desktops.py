#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Zelvane developers
# SPDX-License-Identifier: MIT
"""The window system Zelvane and the encoder choose, the focus handed to the
encoder, and Zelvane's windows on Wayland: on nested compositors (weston,
mutter, sway, KWin, labwc) on the private X server of scripts/with-x and on
headless ones, read from WAYLAND_DEBUG logs, and on X under
metacity on an X server of its own, read from the window properties and the
startup-notification messages. Keys are sent with xdotool to the nested
compositor's window, as a user's keyboard would."""

import json
import os
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "x11"))
import x11_support as test_x11  # noqa: E402
from x11_support import (ABOUT, ERROR, MAIN, layouts, read, run, stop, wait_until, visible_windows,  # noqa: E402
                         window_manager_running, xprop)

# Generous: compositors start slowly on a loaded machine.
START_TIMEOUT = 120.0
TIMEOUT = 30.0
# An object in a WAYLAND_DEBUG log, as libwayland writes it: "wl_seat@7" up
# to 1.22, "wl_seat#7" from 1.23 on (which also puts the event queue's name
# before each line).
ID = r"[@#]\d+"


def loaded_platforms(pid):
    """The platform plugins the process has loaded: xcb and/or wayland."""
    return set(re.findall(r"/platforms/libq(xcb|wayland)[^/\n]*\.so", read(f"/proc/{pid}/maps")))


def settled_screenshot(name):
    """The X screen once two grabs in a row are the same (the compositor's
    animations done), as a PNG in the artefacts folder."""
    folder = test_x11.ARGS.artifacts
    os.makedirs(folder, exist_ok=True)
    raw = os.path.join(folder, name + ".rgb")
    last = [None]

    def settled():
        run("import", "-window", "root", "-depth", "8", "rgb:" + raw)
        with open(raw, "rb") as f:
            pixels = f.read()
        same, last[0] = pixels == last[0], pixels
        return same
    wait_until(settled, TIMEOUT, 0.2)
    run("convert", "-size", "%sx%s" % screen_size(), "-depth", "8", "rgb:" + raw, os.path.join(folder, name + ".png"))
    os.remove(raw)


def settled_grab():
    """The whole X screen as RGB bytes once two grabs in a row agree (the
    compositor's animations done); None if it did not settle."""
    last = [None]

    def settled():
        pixels = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"], check=True,
                                capture_output=True).stdout
        same, last[0] = pixels == last[0], pixels
        return same
    return last[0] if wait_until(settled, TIMEOUT, 0.2) else None


def screen_size():
    found = re.search(r"dimensions:\s+(\d+)x(\d+)", run("xdpyinfo"))
    return int(found.group(1)), int(found.group(2))


def x_windows_of(pid):
    proc = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], capture_output=True, text=True)
    return proc.stdout.split()


def x_window_of(name):
    return wait_until(lambda: visible_windows(name), TIMEOUT)


class Compositor:
    """A nested Wayland compositor on the X server in DISPLAY."""

    def __init__(self, kind, folder):
        """`kind`: weston, mutter, mutter-headless, sway, labwc, kwin, or
        kwin-plain (KWin told to load no decoration plugin)."""
        self.kind = kind
        self.folder = folder
        self.socket = f"wl-zelvane-{kind}-{os.getpid()}"
        self.log = os.path.join(folder, kind + ".log")
        runtime = os.environ["XDG_RUNTIME_DIR"]
        env = dict(os.environ)
        if kind == "weston":
            command = ["weston", "--backend=x11-backend.so", "--use-pixman", "--socket=" + self.socket, "--idle-time=0",
                       "--width=800", "--height=600"]
            title = re.escape("Weston Compositor - screen0")
        elif kind == "mutter":
            command = ["mutter", "--nested", "--wayland", "--no-x11", "--wayland-display=" + self.socket]
            title = "mutter"
        elif kind == "mutter-headless":
            # mutter 50 has no nested mode; headless, it has no window on the
            # X server, and takes keys through its remote-desktop interface.
            command = ["mutter", "--headless", "--virtual-monitor", "800x600", "--wayland", "--no-x11",
                       "--wayland-display=" + self.socket]
            title = None
        elif kind == "sway":
            # sway refuses to run as root: as root it runs as nobody, in a
            # runtime folder of that user's.
            config = os.path.join(folder, "sway.config")
            with open(config, "w") as f:
                f.write("xwayland disable\noutput * mode 800x600\n")
            command = ["sway", "-c", config]
            runtime = os.path.join(folder, "sway-runtime")
            os.mkdir(runtime, 0o700)
            if os.getuid() == 0:
                os.chmod(folder, 0o755)
                os.chown(runtime, 65534, 65534)
                command = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] + command
            env.update(XDG_RUNTIME_DIR=runtime, WLR_BACKENDS="x11", WLR_RENDERER="pixman")
            self.socket = os.path.join(runtime, "wayland-1")
            title = re.escape("wlroots - X11-1")
        elif kind == "labwc":
            # Its own keys and mouse bindings, and one more key for the full
            # screen, which it binds none to. The inactive title bar drawn as
            # the active one, so that a grab of the screen differs from the
            # one before a dialog opened by the dialog alone.
            config = os.path.join(folder, "labwc")
            os.mkdir(config)
            with open(os.path.join(config, "rc.xml"), "w") as f:
                f.write('<?xml version="1.0"?>\n<labwc_config><keyboard><default/>'
                        '<keybind key="W-f"><action name="ToggleFullscreen"/></keybind>'
                        '</keyboard><mouse><default/></mouse></labwc_config>\n')
            with open(os.path.join(config, "themerc-override"), "w") as f:
                f.write("window.active.title.bg.color: #dddad6\nwindow.inactive.title.bg.color: #dddad6\n"
                        "window.active.label.text.color: #000000\nwindow.inactive.label.text.color: #000000\n"
                        "window.active.button.unpressed.image.color: #000000\n"
                        "window.inactive.button.unpressed.image.color: #000000\n"
                        "window.active.border.color: #aaaaaa\nwindow.inactive.border.color: #aaaaaa\n")
            command = ["labwc", "-C", config]
            runtime = os.path.join(folder, "labwc-runtime")
            os.mkdir(runtime, 0o700)
            env.update(XDG_RUNTIME_DIR=runtime, WLR_BACKENDS="x11", WLR_RENDERER="pixman")
            # labwc names its socket wayland-0 or the next free name, in its runtime folder of its own.
            self.socket = None
            title = re.escape("wlroots - X11-1")
        else:
            # A copy without the file capability the installed program has,
            # which a container may not grant (exec then fails).
            program = os.path.join(folder, "kwin_wayland")
            shutil.copy(shutil.which("kwin_wayland"), program)
            config = os.path.join(folder, "config")
            os.mkdir(config)
            with open(os.path.join(config, "kwinrc"), "w") as f:
                f.write("[org.kde.kdecoration2]\nNoPlugin=%s\n" % ("true" if kind == "kwin-plain" else "false"))
            env.update(XDG_CONFIG_HOME=config, QT_LOGGING_RULES="kwin_scripting=true")
            command = [program, "--x11-display", os.environ["DISPLAY"], "--socket", self.socket, "--width", "800",
                       "--height", "600", "--no-lockscreen", "--no-global-shortcuts"]
            # KWin 5 names its socket in the title, KWin 6 not.
            title = (r"KDE Wayland Compositor(?: \(" + re.escape(self.socket)
                     + r"\))? - Press right control key to grab input")
        with open(self.log, "w") as log:
            self.proc = subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT, env=env)
        if self.socket is None:
            named = wait_until(lambda: sorted(name for name in os.listdir(runtime)
                                              if re.fullmatch(r"wayland-\d+", name)), START_TIMEOUT)
            self.socket = os.path.join(runtime, named[0] if named else "wayland-0")
        path = os.path.join(runtime, self.socket)
        if not wait_until(lambda: os.path.exists(path), START_TIMEOUT):
            self.stop()
            raise AssertionError(f"{kind} did not start:\n" + read(self.log))
        self.window = None
        self.remote = None
        self.client_log = None
        if title is None:
            return
        # xdotool's search does not find the nested window by its name;
        # xwininfo's listing does.
        self.window = wait_until(lambda: self.find_window(title), START_TIMEOUT)
        if not self.window:
            self.stop()
            raise AssertionError(f"{kind}'s window did not appear:\n" + read(self.log))
        # The X window manager places the window as it takes it over, which a
        # loaded one does a while after the window is made: until then its
        # place on the screen, where the tests point and look, is not yet its
        # own, and the manager gives it no focus.
        if window_manager_running() and not wait_until(lambda: self.managed(self.window), START_TIMEOUT):
            self.stop()
            raise AssertionError(f"the X window manager did not take {kind}'s window {self.window:#x} over: "
                                 + run("xwininfo", "-id", str(self.window), check=False))

    # The keysyms the tests press on a headless compositor.
    KEYSYMS = {"alt": 0xffe9, "super": 0xffeb, "shift": 0xffe1, "Up": 0xff52, "Return": 0xff0d, "Tab": 0xff09}

    def key(self, *combinations):
        """Presses each combination ("alt+a") as xdotool names it: on the
        nested compositor's X window, or through a headless mutter's
        remote-desktop session."""
        if self.window is not None:
            run("xdotool", "key", *combinations)
            return
        from gi.repository import Gio, GLib
        if self.remote is None:
            # Kept: mutter ends the session when the connection that made it
            # closes, which it does once nothing holds it.
            self.bus = Gio.bus_get_sync(Gio.BusType.SESSION)

        def call(path, interface, method, arguments=None):
            return self.bus.call_sync("org.gnome.Mutter.RemoteDesktop", path, "org.gnome.Mutter.RemoteDesktop" + interface,
                                 method, arguments, None, 0, -1, None)
        if self.remote is None:
            # mutter registers the interface a moment after its socket.
            def created():
                try:
                    return call("/org/gnome/Mutter/RemoteDesktop", "", "CreateSession").unpack()[0]
                except GLib.Error:
                    return None
            self.remote = wait_until(created, START_TIMEOUT)
            if not self.remote:
                raise AssertionError("mutter's remote-desktop interface did not answer")
            call(self.remote, ".Session", "Start")

        def press(combination):
            syms = [self.KEYSYMS.get(name, ord(name[0]) if len(name) == 1 else None) for name in combination.split("+")]
            for sym, pressed in [(sym, True) for sym in syms] + [(sym, False) for sym in reversed(syms)]:
                call(self.remote, ".Session", "NotifyKeyboardKeysym", GLib.Variant("(ub)", (sym, pressed)))
        for combination in ("shift",) + combinations:
            # mutter gives the seat its virtual keyboard only with a key,
            # whose press is then lost, and takes it away a few seconds
            # after the last: Shift first, until the client has a keyboard.
            if combination == "shift":
                mark = len(read(self.client_log))

                def keyboard():
                    press("shift")
                    return re.search(r"wl_keyboard" + ID + r"\.(?:enter|modifiers|key)\(", read(self.client_log)[mark:])
                if not wait_until(keyboard, TIMEOUT, 0.5):
                    raise AssertionError("mutter gave Zelvane no keyboard")
                continue
            press(combination)

    def sway_socket(self):
        return next(os.path.join(os.path.dirname(self.socket), name)
                    for name in os.listdir(os.path.dirname(self.socket)) if name.startswith("sway-ipc."))

    def kwin_script(self, body):
        """Runs `body` as a KWin script, with `all` the list of its windows;
        its print() goes to KWin's log."""
        from gi.repository import Gio, GLib
        script = os.path.join(self.folder, "script.js")
        with open(script, "w") as f:
            f.write("const all = workspace.windowList ? workspace.windowList() : workspace.clientList();\n" + body)
        bus = Gio.bus_get_sync(Gio.BusType.SESSION)

        def call(path, interface, method, arguments=None):
            return bus.call_sync("org.kde.KWin", path, interface, method, arguments, None, 0, -1, None)
        name = f"zelvane-{time.monotonic_ns()}"
        number = call("/Scripting", "org.kde.kwin.Scripting", "loadScript", GLib.Variant("(ss)", (script, name)))
        number = number.unpack()[0]
        # KWin 5 names a script's object /N, KWin 6 /Scripting/ScriptN.
        for path in (f"/Scripting/Script{number}", f"/{number}"):
            try:
                call(path, "org.kde.kwin.Script", "run")
                break
            except GLib.Error:
                continue
        else:
            raise AssertionError("KWin ran no script")
        call("/Scripting", "org.kde.kwin.Scripting", "unloadScript", GLib.Variant("(s)", (name,)))
        return name

    def lists(self, title):
        """Whether the compositor has the window `title` in its list of
        windows, which a compositor still setting up a new window may not
        have it in yet: sway's tree, or KWin's list as a script that only
        looks at it says in KWin's log."""
        if self.kind == "sway":
            def named(node):
                return node.get("name") == title or any(
                    named(child) for child in node.get("nodes", []) + node.get("floating_nodes", []))
            return named(json.loads(run("swaymsg", "-s", self.sway_socket(), "-r", "-t", "get_tree")))
        # KWin drops the blanks at a caption's end.
        token = time.monotonic_ns()
        self.kwin_script(f"print('zelvane-listed {token} ' + all.filter(w => w.caption.trim() === "
                         f"{title.strip()!r}).length);\n")
        answer = r"zelvane-listed " + str(token) + r" (\d+)"
        if not wait_until(lambda: re.search(answer, read(self.log)), TIMEOUT):
            raise AssertionError("KWin's script printed no answer into its log:\n" + read(self.log)[-2000:])
        return int(re.search(answer, read(self.log)).group(1)) > 0

    def impose(self, state, title):
        """Makes the window `title` maximised or full screen, as the
        compositor's own command does: sway's, or a KWin script."""
        if self.kind == "sway":
            run("swaymsg", "-s", self.sway_socket(), f'[title="^{re.escape(title)}$"] fullscreen enable')
            return
        change = "w.fullScreen = true;" if state == "full screen" else "w.setMaximize(true, true);"
        # KWin drops the blanks at a caption's end.
        self.kwin_script(f"for (const w of all) if (w.caption.trim() === {title.strip()!r}) {{ {change} }}\n")

    @staticmethod
    def managed(window):
        """Whether the X window manager has taken `window` over: listed
        among its clients, and shown in its frame."""
        clients = re.findall(r"0x[0-9a-f]+", run("xprop", "-root", "_NET_CLIENT_LIST", check=False).split("=")[-1])
        return window in {int(client, 16) for client in clients} and "IsViewable" in run(
            "xwininfo", "-id", str(window), check=False)

    @staticmethod
    def find_window(title):
        """The X window whose name matches the pattern `title`."""
        found = re.search(r"^\s*(0x[0-9a-f]+) \"" + title + r"\": .*\d+x\d+",
                          run("xwininfo", "-root", "-tree", check=False), re.M)
        return int(found.group(1), 16) if found else None

    def focus(self):
        """Gives the nested compositor the X keyboard focus, so that keys reach
        its focused client (a headless one needs none)."""
        if self.window is None:
            return

        def focused():
            run("xdotool", "windowactivate", "--sync", str(self.window), check=False)
            return test_x11.ZelvaneSession.focused() == self.window
        if not wait_until(focused, TIMEOUT, 0.2):
            holder = test_x11.ZelvaneSession.focused()
            active = run("xprop", "-root", "_NET_ACTIVE_WINDOW", check=False).strip()
            raise AssertionError(f"the nested compositor's X window {self.window:#x} did not get the focus: it is on "
                                 f"{holder if holder is None else hex(holder)}, {active}; the windows:\n"
                                 + run("xwininfo", "-root", "-tree", check=False) + f"\n{self.kind}'s log:\n"
                                 + read(self.log)[-3000:])

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(20)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


class WaylandRun:
    """Zelvane natively on a compositor (no DISPLAY), with WAYLAND_DEBUG logs
    for Zelvane and, through a wrapper first on PATH, for the encoder."""

    def __init__(self, test, compositor, encoder):
        """`encoder` None: none on PATH, so that each OK shows the ERROR box."""
        self.folder = tempfile.mkdtemp()
        test.addCleanup(shutil.rmtree, self.folder, True)
        self.log = os.path.join(self.folder, "zelvane.log")
        self.encoder_log = os.path.join(self.folder, "encoder.log")
        self.record = os.path.join(self.folder, "record")
        bin_dir = os.path.join(self.folder, "bin")
        os.mkdir(bin_dir)
        if encoder:
            wrapper = os.path.join(bin_dir, "TAVIK.EXE")
            with open(wrapper, "w") as f:
                f.write(f'#!/bin/sh\nexec "{encoder}" "$@" 2>"{self.encoder_log}"\n')
            os.chmod(wrapper, 0o755)
        with open(os.path.join(self.folder, "a.txt"), "w") as f:
            f.write("SOS\n")
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "QT_QPA_PLATFORM")}
        env.update(WAYLAND_DISPLAY=compositor.socket, WAYLAND_DEBUG="1", PATH=bin_dir + ":" + env["PATH"],
                   ZELVANE_FAKE_RECORD=self.record, QT_ACCESSIBILITY="0")
        with open(self.log, "w") as log:
            self.proc = subprocess.Popen([test_x11.ARGS.zelvane], env=env, cwd=self.folder,
                                         stdout=subprocess.DEVNULL, stderr=log)
        test.addCleanup(self.stop)
        compositor.client_log = self.log
        if compositor.window is None:
            # A headless compositor gives a keyboard only with the first key.
            if not wait_until(lambda: re.search(r"set_window_geometry\(", read(self.log)), START_TIMEOUT):
                raise AssertionError("Zelvane's window did not appear:\n" + read(self.log)[-3000:])
            compositor.key()
        # Mapped and holding the keyboard focus.
        if not wait_until(lambda: re.search(r"wl_keyboard" + ID + r"\.enter\(", read(self.log)), START_TIMEOUT):
            raise AssertionError("Zelvane's window did not get the keyboard focus:\n" + read(self.log)[-3000:]
                                 + f"\n{compositor.kind}'s log:\n" + read(compositor.log)[-3000:])
        compositor.focus()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


class PlatformChoiceTest(unittest.TestCase):
    """Which window system each program runs on, as the running process shows
    it: the platform plugin it loaded, or its one-line report."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp()
        cls.weston = Compositor("weston", cls.folder)

    @classmethod
    def tearDownClass(cls):
        cls.weston.stop()
        shutil.rmtree(cls.folder, True)

    def check(self, program, arguments, variables, expected):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE")}
        for name, value in variables.items():
            env[name] = {"X": os.environ["DISPLAY"], "W": self.weston.socket}.get(value, value)
        env["PATH"] = test_x11.ARGS.fake_bin + ":" + env["PATH"]
        env["ZELVANE_FAKE_RECORD"] = os.path.join(self.folder, "record")
        proc = subprocess.Popen([program] + arguments, env=env, cwd=self.folder,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            if expected == "xcb":
                # A window on the X server, and Wayland never tried.
                self.assertTrue(wait_until(lambda: x_windows_of(proc.pid) or proc.poll() is not None, TIMEOUT)
                                and proc.poll() is None, f"{variables}: no X window")
                self.assertEqual(loaded_platforms(proc.pid), {"xcb"}, variables)
            elif expected == "wayland":
                # X, when named, is tried first; the Wayland plugin is loaded
                # only once X failed or when X is not to be used.
                self.assertTrue(wait_until(lambda: "wayland" in loaded_platforms(proc.pid) or proc.poll() is not None,
                                           TIMEOUT) and proc.poll() is None,
                                f"{variables}: {proc.stderr.read() if proc.poll() is not None else ''}")
                self.assertEqual(x_windows_of(proc.pid), [], variables)
            else:
                _, err = proc.communicate(timeout=TIMEOUT)
                lines = err.strip().splitlines()
                self.assertEqual(len(lines), 1, err)
                self.assertIn(expected, lines[0])
        finally:
            if proc.poll() is None:
                proc.kill()
            proc.communicate()

    def test_table(self):
        tavik = os.path.join(os.path.dirname(test_x11.ARGS.zelvane), "TAVIK.EXE")
        with open(os.path.join(self.folder, "a.txt"), "w") as f:
            f.write("SOS\n")
        rows = [
            # variables (X: the X server, W: the compositor) -> plugin or words of the report
            ({"DISPLAY": "X", "WAYLAND_DISPLAY": "W"}, "xcb"),
            ({"DISPLAY": "X", "WAYLAND_DISPLAY": "W", "XDG_SESSION_TYPE": "wayland"}, "xcb"),
            ({"DISPLAY": "X"}, "xcb"),
            ({"WAYLAND_DISPLAY": "W"}, "wayland"),
            ({"WAYLAND_DISPLAY": "W", "XDG_SESSION_TYPE": "x11"}, "wayland"),
            ({"DISPLAY": "X", "WAYLAND_DISPLAY": "W", "QT_QPA_PLATFORM": "wayland"}, "wayland"),
            ({"DISPLAY": "X", "WAYLAND_DISPLAY": "W", "QT_QPA_PLATFORM": "xcb"}, "xcb"),
            # X unreachable: Wayland, when named, is the fall-back.
            ({"DISPLAY": ":9876", "WAYLAND_DISPLAY": "W"}, "wayland"),
            # The user's choice stands even where it fails.
            ({"DISPLAY": "X", "WAYLAND_DISPLAY": "wl-nothing", "QT_QPA_PLATFORM": "wayland"},
             "WAYLAND_DISPLAY=wl-nothing"),
            ({}, "neither DISPLAY nor WAYLAND_DISPLAY is set"),
            ({"WAYLAND_DISPLAY": "wl-nothing"}, "WAYLAND_DISPLAY=wl-nothing"),
            ({"DISPLAY": ":9876"}, "DISPLAY=:9876"),
        ]
        for variables, expected in rows:
            with self.subTest(program="zelvane", variables=variables):
                self.check(test_x11.ARGS.zelvane, [], variables, expected)
            # The encoder chooses the same; where no window can be opened it
            # reports on the console instead, naming why.
            if not variables:
                continue  # Without any display the encoder reports on the console, as it should.
            with self.subTest(program="TAVIK.EXE", variables=variables):
                self.check(tavik, ["a.txt"], variables, expected)


class WestonTest(unittest.TestCase):
    """weston 10 offers no xdg-activation: the encoder starts at once, without
    a token."""

    def setUp(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder, True)
        self.weston = Compositor("weston", folder)
        self.addCleanup(self.weston.stop)

    def test_start_without_a_token(self):
        z = WaylandRun(self, self.weston, os.path.join(test_x11.ARGS.fake_bin, "TAVIK.EXE"))
        self.assertRegex(read(z.log), r"xdg_toplevel" + ID)
        self.assertIn('set_app_id("org.zelvane.zelvane")', read(z.log))
        run("xdotool", "type", "--delay", "20", "a.txt")
        run("xdotool", "key", "Return")
        self.assertTrue(wait_until(lambda: os.path.exists(z.record), TIMEOUT), "the encoder was not started")
        record = read(z.record)
        self.assertIn("argv a.txt", record)
        self.assertIn("XDG_ACTIVATION_TOKEN -", record)
        self.assertIn("DESKTOP_STARTUP_ID -", record)
        self.assertNotIn("get_activation_token", read(z.log))
        self.assertIsNone(z.proc.poll())
        settled_screenshot("weston-main-window")


class MutterTest(unittest.TestCase):
    """mutter 43 gives tokens: the encoder's first window activates with the
    one Zelvane asked for at the key press."""

    def setUp(self):
        # mutter 50 (Debian testing) runs only headless or in its own
        # development viewer, with no window on the X server to type into.
        if "--nested" not in run("mutter", "--help", check=False):
            self.skipTest("this mutter has no --nested mode")
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder, True)
        self.mutter = Compositor("mutter", folder)
        self.addCleanup(self.mutter.stop)

    def test_token_from_the_key_press_activates_the_encoder(self):
        encoder = os.path.join(os.path.dirname(test_x11.ARGS.zelvane), "TAVIK.EXE")
        z = WaylandRun(self, self.mutter, encoder)
        try:
            self.check_token(z)
        except AssertionError as failure:
            raise AssertionError(f"{failure}\nwhole logs kept in {self.keep_logs(z)}") from None

    def keep_logs(self, z):
        """Copies the WAYLAND_DEBUG logs of both programs and mutter's own
        to a fresh folder among the artefacts, for a failure to be read."""
        os.makedirs(test_x11.ARGS.artifacts, exist_ok=True)
        folder = tempfile.mkdtemp(prefix="mutter-failure-", dir=test_x11.ARGS.artifacts)
        for path in (z.log, z.encoder_log, self.mutter.log):
            if os.path.exists(path):
                shutil.copy(path, folder)
        return folder

    @staticmethod
    def handover_request(log):
        """The token request Zelvane made for the encoder, as (serial, token)
        with None for what the log does not show yet; None when there is no
        such request. The toolkit asks tokens of its own (app id
        org.zelvane.zelvane, to activate its own window, at whatever input it
        last saw), and object ids are reused once freed, so each request is
        read from its creation on."""
        found = None
        creation = r"-> xdg_activation_v1" + ID + r"\.get_activation_token\(new id xdg_activation_token_v1[@#](\d+)\)"
        for created in re.finditer(creation, log):
            rest = log[created.end():]
            token = r"xdg_activation_token_v1[@#]" + created.group(1) + r"\."
            app_id = re.search(token + r'set_app_id\("([^"]*)"\)', rest)
            if not app_id or app_id.group(1) != "org.zelvane.tavik":
                continue
            if found:
                raise AssertionError("more than one token asked for the encoder")
            serial = re.search(token + r"set_serial\((\d+), wl_seat" + ID + r"\)", rest)
            done = re.search(token + r'done\("([^"]+)"\)', rest)
            found = (int(serial.group(1)) if serial else None, done.group(1) if done else None)
        return found

    def check_token(self, z):
        run("xdotool", "type", "--delay", "20", "a.txt")
        run("xdotool", "key", "Return")
        self.assertTrue(wait_until(lambda: (self.handover_request(read(z.log)) or (None, None))[1], TIMEOUT),
                        "no token came for the encoder")
        # The Enter key's press and release, as the toolkit dispatched them:
        # the release may be logged after the token came.
        enter = r"wl_keyboard" + ID + r"\.key\((\d+), \d+, 28, ([01])\)"
        self.assertTrue(wait_until(lambda: {"0", "1"} <= {state for _, state in re.findall(enter, read(z.log))},
                                   TIMEOUT), "the Enter key's press and release are not in the log")
        log = read(z.log)
        serial, token = self.handover_request(log)
        # Asked for with the serial of the key press, for the encoder's app
        # id. The toolkit's serial of the input being handled: that of the
        # Enter press, or of its release when both were read before the press
        # was handled (compositors accept either).
        self.assertIsNotNone(serial, "no serial")
        key_serials = [int(s) for s, _ in re.findall(enter, log)]
        self.assertIn(serial, key_serials, "the serial is not the Enter key's")
        activated = wait_until(lambda: re.search(r"xdg_activation_v1" + ID + r'\.activate\("([^"]+)"',
                                                 read(z.encoder_log)), TIMEOUT)
        self.assertTrue(activated, "the encoder did not activate")
        self.assertEqual(activated.group(1), token)
        elog = read(z.encoder_log)
        self.assertIn('set_app_id("org.zelvane.tavik")', elog)
        # The encoder's window gets the keyboard.
        self.assertTrue(wait_until(lambda: re.search(r"wl_keyboard" + ID + r"\.enter\(", read(z.encoder_log)), TIMEOUT),
                        "the encoder's window did not get the keyboard focus")
        settled_screenshot("mutter-encoder-activated")


class Toplevels:
    """Zelvane's windows as its WAYLAND_DEBUG log shows them: each toplevel
    with its xdg_surface, title, parent and the window geometries it set, read
    from its creation on (object ids are reused once freed)."""

    def __init__(self, log):
        self.log = log
        self.windows = []
        surfaces, dialogs = {}, {}
        for line in log.splitlines():
            found = re.search(r"-> xdg_wm_base" + ID
                              + r"\.get_xdg_surface\(new id xdg_surface[@#](\d+), wl_surface[@#](\d+)", line)
            if found:
                surfaces[found.group(1)] = found.group(2)
                continue
            found = re.search(r"-> xdg_surface[@#](\d+)\.get_toplevel\(new id xdg_toplevel[@#](\d+)\)", line)
            if found:
                self.windows.append({"surface": found.group(1), "toplevel": found.group(2), "title": None,
                                     "wl_surface": surfaces.get(found.group(1)), "parent": None, "geometry": [],
                                     "destroyed": False, "modal": False})
                continue
            found = re.search(r"-> xdg_wm_dialog_v1" + ID + r"\.get_xdg_dialog\(new id xdg_dialog_v1[@#](\d+), "
                              r"xdg_toplevel[@#](\d+)\)", line)
            if found:
                dialogs[found.group(1)] = found.group(2)
                continue
            found = re.search(r"-> xdg_dialog_v1[@#](\d+)\.set_modal\(", line)
            if found:
                for window in self.windows:
                    if not window["destroyed"] and window["toplevel"] == dialogs.get(found.group(1)):
                        window["modal"] = True
                continue
            for window in self.windows:
                if window["destroyed"]:
                    continue
                toplevel = r"-> xdg_toplevel[@#]" + window["toplevel"] + r"\."
                surface = r"-> xdg_surface[@#]" + window["surface"] + r"\."
                if re.search(toplevel + r'set_title\("(.*)"\)', line):
                    window["title"] = re.search(toplevel + r'set_title\("(.*)"\)', line).group(1)
                elif re.search(toplevel + r"set_parent\(xdg_toplevel[@#](\d+)\)", line):
                    window["parent"] = re.search(toplevel + r"set_parent\(xdg_toplevel[@#](\d+)\)", line).group(1)
                elif re.search(surface + r"set_window_geometry\(", line):
                    window["geometry"].append(tuple(int(n) for n in re.search(
                        surface + r"set_window_geometry\((\d+), (\d+), (\d+), (\d+)\)", line).groups()[2:]))
                elif re.search(toplevel + r"destroy\(", line):
                    window["destroyed"] = True

    def keyboard_on(self, window):
        """Whether the keyboard's latest enter or leave put it on `window`."""
        changes = re.findall(r"wl_keyboard" + ID + r"\.(enter|leave)\(\d+, (?:wl_surface[@#](\d+)|nil)", self.log)
        return bool(changes) and changes[-1] == ("enter", window["wl_surface"])

    def last(self, title, since=0):
        """The latest window with this title after the first `since`, or None."""
        found = [w for w in self.windows[since:] if w["title"] == title]
        return found[-1] if found else None


def box_of_change(before, after, width, area):
    """The bounding box (left, top, right, bottom) of the pixels that differ
    clearly between two RGB grabs of the screen, within `area`; None when none
    do. mutter draws its background's gradient with a slightly different
    dither from one frame to the next."""
    left, top, right, bottom = area

    def differs(x, y):
        at = (y * width + x) * 3
        return any(abs(a - b) > 24 for a, b in zip(before[at:at + 3], after[at:at + 3]))
    rows = [y for y in range(top, bottom) if before[(y * width + left) * 3:(y * width + right) * 3]
            != after[(y * width + left) * 3:(y * width + right) * 3] and any(differs(x, y) for x in range(left, right))]
    if not rows:
        return None
    # The longest run of rows, then of columns, that all differ: a speck apart
    # from the window (the pointer, should the compositor have drawn it
    # elsewhere when the background was taken) is not part of its box.
    top, bottom = longest_run(rows)
    rows = range(top, bottom + 1)
    left, right = longest_run([x for x in range(left, right) if any(differs(x, y) for y in rows)])
    return left, top, right, bottom


def longest_run(values):
    """The first and last of the longest run of consecutive numbers in a
    sorted list."""
    best = start = 0
    for i in range(1, len(values) + 1):
        if i == len(values) or values[i] != values[i - 1] + 1:
            if i - start > best:
                best, first = i - start, start
            start = i
    return values[first], values[first + best - 1]


class OwnTitleBarTest(unittest.TestCase):
    """Natively on compositors that draw no title bars (weston, mutter),
    Zelvane's windows carry a title bar of their own: no compositor state
    (weston's keys maximise or make full screen any window) ends Zelvane or
    leaves a window at another size, the bar moves the window, minimises and
    closes it, the dialogs are children of the main window, and the keys
    work as on X. Sizes are read from the WAYLAND_DEBUG log and the screen."""

    KEYS = {"weston": {"maximise": "super+shift+m", "full screen": "super+shift+f"},
            "mutter": {"maximise": "super+Up"}}

    def start(self, kind, encoder=True):
        if kind == "mutter" and "--nested" not in run("mutter", "--help", check=False):
            self.skipTest("this mutter has no --nested mode")
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder, True)
        self.kind = kind
        self.compositor = Compositor(kind, folder)
        self.addCleanup(self.compositor.stop)
        geometry = test_x11.window_geometry(self.compositor.window)
        # The output, below weston's panel; the pointer parked in a corner of
        # it, out of the way of every window.
        self.origin = geometry[:2]
        panel = 40 if kind == "weston" else 0
        self.area = (geometry[0], geometry[1] + panel, geometry[0] + geometry[2], geometry[1] + geometry[3])
        self.park = (geometry[2] - 3, geometry[3] - 3)
        # weston's X backend moves its pointer by the X pointer's motion and
        # takes its position only as it enters the window: it enters here.
        run("xdotool", "mousemove", "0", "0")
        self.pointer(*self.park)
        self.background = self.drawn_background()
        if encoder is True:
            encoder = os.path.join(test_x11.ARGS.fake_bin, "TAVIK.EXE")
        self.z = WaylandRun(self, self.compositor, encoder or None)

    def pointer(self, x, y, *actions):
        run("xdotool", "mousemove", "--window", str(self.compositor.window), str(x), str(y), *actions)

    def grab(self):
        """The whole X screen as RGB bytes, once two grabs in a row agree (the
        compositor's animations done)."""
        screen = settled_grab()
        self.assertTrue(screen, "the screen did not settle")
        return screen

    def drawn_background(self):
        """The screen once the compositor has drawn its output: until its first
        frame the output is black (its X window has no background of its
        own), which neither weston's background nor mutter's is. A grab
        taken before would make the whole output differ from it."""
        width = screen_size()[0]
        left, top, right, bottom = self.area

        def drawn():
            screen = self.grab()
            return screen if any(screen[(y * width + left) * 3:(y * width + right) * 3].strip(b"\0")
                                 for y in range(top, bottom)) else None
        background = wait_until(drawn, START_TIMEOUT, 0.2)
        self.assertTrue(background, f"{self.kind} drew nothing on its output")
        return background

    def window_box(self):
        """MAIN's box on the X screen, alone on the output, as (left, top,
        right, bottom), and the height of its title bar: the client area
        begins at the first row of the window's background colour. Read once
        the box has the size MAIN last set (a loaded compositor may hold a
        frame of its opening animation long enough to look settled)."""
        width = screen_size()[0]
        seen = [None, None, None]

        def measure():
            screen = self.grab()
            box = box_of_change(self.background, screen, width, self.area)
            size = self.window(MAIN)["geometry"][-1]
            seen[:] = screen, box, size
            if not box or (box[2] - box[0] + 1, box[3] - box[1] + 1) != size:
                return None
            left, top, _, bottom = box

            def pixel(x, y):
                return screen[(y * width + x) * 3:(y * width + x) * 3 + 3]
            ground = pixel(left + 1, bottom - 1)
            return box, next(y for y in range(top, bottom) if pixel(left + 1, y) == ground) - top
        found = wait_until(measure, TIMEOUT, 0.2)
        if not found:
            kept = self.keep_grabs("main-not-at-its-size", seen[0])
            self.fail(f"MAIN is not on the screen at the size it set, {seen[2]}: the screen differs from the "
                      f"background in {seen[1]} (left, top, right, bottom); the grabs are in {kept}")
        return found

    def keep_grabs(self, name, screen):
        """The background and `screen` as PNGs in a fresh folder among the
        artefacts, with the logs, for a failure to be read."""
        os.makedirs(test_x11.ARGS.artifacts, exist_ok=True)
        folder = tempfile.mkdtemp(prefix=f"{self.kind}-{name}-", dir=test_x11.ARGS.artifacts)
        size = "%sx%s" % screen_size()
        for label, pixels in (("background", self.background), ("screen", screen)):
            if pixels:
                subprocess.run(["convert", "-size", size, "-depth", "8", "rgb:-", os.path.join(folder, label + ".png")],
                               input=pixels, check=False)
        for path in (self.z.log, self.compositor.log):
            if os.path.exists(path):
                shutil.copy(path, folder)
        return folder

    def log(self):
        return Toplevels(read(self.z.log))

    def alive(self):
        self.assertIsNone(self.z.proc.poll(), "Zelvane ended:\n" + read(self.z.log)[-3000:])
        self.assertNotRegex(read(self.z.log), r"wl_display" + ID + r"\.error\(")

    def window(self, title, since=0):
        """The latest window with this title among those made after the
        first `since`, once it has set its size."""
        def found():
            window = self.log().last(title, since)
            return window if window and window["geometry"] else None
        window = wait_until(found, TIMEOUT)
        self.assertTrue(window, f"no window {title!r}")
        return window

    def keyboard_on(self, window):
        """Waits until `window` holds the keyboard: weston 10 gives it back to
        MAIN only once a closed dialog has faded out, and keys sent before
        then reach no window."""
        self.assertTrue(wait_until(lambda: self.log().keyboard_on(window), TIMEOUT),
                        f"{window['title']} did not get the keyboard")
        self.compositor.focus()

    def survives_states(self, title, since=0):
        """Each of the compositor's keys on the focused window `title`: the
        window takes the large size (the compositor's due), then comes back to
        its own, and Zelvane keeps running."""
        if self.kind == "mutter" and title != MAIN:
            return  # mutter 48 keeps a modal dialog on its parent and maximises it not at all
        size = self.window(title, since)["geometry"][-1]
        for state, key in self.KEYS[self.kind].items():
            with self.subTest(window=title, state=state):
                count = len(self.window(title, since)["geometry"])
                self.keyboard_on(self.window(title, since))
                run("xdotool", "key", key)

                def back():
                    sizes = self.window(title, since)["geometry"][count:]
                    return any(s != size for s in sizes) and sizes[-1] == size
                self.assertTrue(wait_until(back, TIMEOUT), f"{title}: sizes {self.window(title, since)['geometry']}")
                self.alive()

    def test_main_window(self):
        for kind in ("weston", "mutter"):
            with self.subTest(compositor=kind):
                self.start(kind)
                box, bar = self.window_box()
                left, top, right, bottom = box
                settled_screenshot(f"{kind}-own-title-bar")
                # The client area exactly as on X, below a bar of the window's width.
                self.assertEqual((right - left + 1, bottom - top + 1 - bar), layouts.client_size("MAIN"))
                self.survives_states(MAIN)
                self.pointer(*self.park)
                box, _ = self.window_box()
                self.check_drag(box)
                # Enter, as on X, starts the encoder; Alt+X ends Zelvane.
                self.keyboard_on(self.window(MAIN))
                run("xdotool", "type", "--delay", "20", "a.txt")
                run("xdotool", "key", "Return")
                self.assertTrue(wait_until(lambda: os.path.exists(self.z.record), TIMEOUT), "no encoder started")
                self.alive()
                self.keyboard_on(self.window(MAIN))
                run("xdotool", "key", "alt+x")
                self.assertEqual(self.z.proc.wait(TIMEOUT), 0)
                self.assertNotRegex(read(self.z.log), r"-> xdg_toplevel" + ID + r"\.set_maximized\(")
                self.doCleanups()

    def test_token_from_a_click_on_ok(self):
        """A click on OK asks for the encoder's token with the serial of the
        button's press: mutter gives no focus for a release's."""
        self.start("mutter", os.path.join(os.path.dirname(test_x11.ARGS.zelvane), "TAVIK.EXE"))
        box, bar = self.window_box()
        self.keyboard_on(self.window(MAIN))
        run("xdotool", "type", "--delay", "20", "a.txt")
        # OK's centre in the client area at 96 dpi, pressed and let go
        # as a hand does: the release once Zelvane has drawn the button down.
        button = r"wl_pointer" + ID + r"\.button\((\d+), \d+, 272, ([01])\)"
        ok_x, ok_y = layouts.centre("MAIN", "Command1")
        self.pointer(box[0] - self.origin[0] + ok_x, box[1] - self.origin[1] + bar + ok_y, "mousedown", "1")

        def drawn_down():
            log = read(self.z.log)
            press = re.search(button.replace("([01])", "1"), log)
            return press and re.search(r"-> wl_surface" + ID + r"\.commit\(", log[press.end():])
        self.assertTrue(wait_until(drawn_down, TIMEOUT), "OK was not drawn pressed")
        run("xdotool", "mouseup", "1")
        request = wait_until(lambda: (MutterTest.handover_request(read(self.z.log)) or (None, None))[0], TIMEOUT)
        self.assertTrue(request, "no token asked for with a serial")
        presses = [int(serial) for serial, state in re.findall(button, read(self.z.log)) if state == "1"]
        self.assertIn(request, presses, "the serial is not the button press's")
        self.assertTrue(wait_until(lambda: re.search(r"wl_keyboard" + ID + r"\.enter\(", read(self.z.encoder_log)),
                                   TIMEOUT), "the encoder's window did not get the keyboard focus")

    def check_drag(self, box):
        """Drags MAIN by its bar: the window follows the pointer."""
        left, top, right, bottom = box
        origin = self.origin
        start = (left - origin[0] + 40, top - origin[1] + 8)
        self.pointer(*start, "mousedown", "1")
        # The compositor moves the window only while the button is held:
        # released before it has Zelvane's request (a loaded Zelvane answers
        # the press late), the window stays. Held until the compositor began
        # the move Zelvane asked for: it takes the pointer (weston) or the
        # keyboard (mutter) from the window.
        move = r"-> xdg_toplevel" + ID + r"\.move\(wl_seat" + ID

        def moving():
            log = read(self.z.log)
            found = re.search(move, log)
            return found and re.search(r"wl_(?:pointer|keyboard)" + ID + r"\.leave\(", log[found.end():])
        if not wait_until(moving, TIMEOUT):
            run("xdotool", "mouseup", "1")
            self.fail("no move request, or the compositor did not begin the move")
        # A path of motions, as a hand makes, before the release.
        for step in range(1, 11):
            self.pointer(start[0] + 6 * step, start[1] + 4 * step)
        self.pointer(start[0] + 60, start[1] + 40, "mouseup", "1")
        self.pointer(*self.park)
        moved = [None]

        def followed():
            moved[0] = self.window_box()[0]
            return (moved[0][0] - left, moved[0][1] - top) == (60, 40)
        self.assertTrue(wait_until(followed, TIMEOUT), f"the window moved from {box} to {moved[0]}")

    def click(self, place, done):
        """Clicks at `place` once the compositor has brought the pointer there
        onto Zelvane's window (its log shows the pointer's entry or motion),
        and waits until `done` holds."""
        mark = len(read(self.z.log))
        self.pointer(*place)
        pointed = r"wl_pointer" + ID + r"\.(?:enter\(\d+, wl_surface" + ID + r", |motion\(\d+, )"
        if not wait_until(lambda: re.search(pointed, read(self.z.log)[mark:]), TIMEOUT):
            return False
        self.pointer(*place, "click", "1")
        return wait_until(done, TIMEOUT)

    def bar_button(self, offset):
        """MAIN's bar button whose centre is `offset` pixels from the
        window's right edge, in the compositor's window's coordinates."""
        box, bar = self.window_box()
        return box[2] - self.origin[0] - offset, box[1] - self.origin[1] + bar // 2

    def test_minimise_and_close(self):
        for kind in ("weston", "mutter"):
            with self.subTest(compositor=kind):
                # The bar's buttons: close at the end, minimise before it.
                self.start(kind)
                minimised = r"-> xdg_toplevel" + ID + r"\.set_minimized\("
                self.assertTrue(self.click(self.bar_button(47), lambda: re.search(minimised, read(self.z.log))),
                                "no minimise request")
                self.pointer(*self.park)
                self.assertTrue(wait_until(lambda: box_of_change(self.background, self.grab(), screen_size()[0],
                                                                 self.area) is None, TIMEOUT),
                                "the window is still shown")
                self.alive()
                self.doCleanups()
                self.start(kind)
                if not self.click(self.bar_button(17), lambda: self.z.proc.poll() is not None):
                    stuck = test_x11.where_stuck(self.z.proc.pid) if self.z.proc.poll() is None else "(ended)"
                    kept = self.keep_grabs("close-did-not-end", self.grab())
                    self.fail(f"Zelvane did not end on a click on its bar's close button; the logs are in {kept}; "
                              f"its threads:\n{stuck}")
                self.assertEqual(self.z.proc.wait(TIMEOUT), 0)
                self.doCleanups()

    def test_dialogs(self):
        for kind in ("weston", "mutter"):
            with self.subTest(compositor=kind):
                self.start(kind, encoder=False)
                box, bar = self.window_box()
                main_only = self.grab()
                main = self.window(MAIN)
                # About and ERROR: children of MAIN, About's client area
                # exact, and each survives what the compositor does to it;
                # Enter and Alt+O close About, Enter closes ERROR. Alt+A
                # left the focus on About: Tab takes it to the text box.
                for title, open_keys, close_key in ((ABOUT, ["alt+a"], "Return"),
                                                    (ABOUT, ["alt+a"], "alt+o"),
                                                    (ERROR, ["Tab", "x", "Return"], "Return")):
                    known = len(self.log().windows)
                    self.keyboard_on(main)
                    run("xdotool", "key", *open_keys)
                    dialog = self.window(title, known)
                    self.assertEqual(dialog["parent"], main["toplevel"])
                    # Qt 6.8 tells a compositor that offers it (mutter 48) that the dialog is modal.
                    if re.search(r'global\(\d+, "xdg_wm_dialog_v1"', read(self.z.log)):
                        self.assertTrue(dialog["modal"], f"{title} is not modal to the compositor")
                    if title != ERROR:
                        about_width, about_height = layouts.client_size("FrmAbout")
                        self.assertEqual(dialog["geometry"][-1], (about_width, about_height + bar))
                    settled_screenshot(f"{kind}-own-title-bar-{title.split()[0].lower()}")
                    self.survives_states(title, known)
                    self.keyboard_on(dialog)
                    run("xdotool", "key", close_key)
                    self.assertTrue(wait_until(lambda: self.log().windows[-1]["destroyed"], TIMEOUT),
                                    f"{title} did not close")
                # While ERROR is open, a click on MAIN does nothing.
                known = len(self.log().windows)
                self.keyboard_on(main)
                run("xdotool", "key", "Return")
                self.window(ERROR, known)
                self.check_blocked(box, bar, main_only, known)
                self.assertNotRegex(read(self.z.log), r"-> xdg_toplevel" + ID + r"\.set_maximized\(")
                self.doCleanups()

    def check_blocked(self, box, bar, main_only, known):
        """Where the compositor is told of the modal dialog (Qt 6.8 on mutter
        48), it keeps MAIN from input itself. Elsewhere Qt does: a click on
        one of MAIN's buttons that the dialog leaves uncovered opens no
        window, Zelvane keeps running and the dialog stays open. Zelvane's
        answer to the compositor's maximise key, sent after the click, shows
        that the click has been handled."""
        if self.log().windows[-1]["modal"]:
            return
        left, top, _, _ = box
        screen = self.grab()
        width = screen_size()[0]
        for name in ("Command2", "Command3", "Command1"):  # Exit, About, OK
            button_left, button_top, button_width, button_height = layouts.rect("MAIN", name)
            x, y = left + button_left, top + bar + button_top
            area = (x, y, x + button_width, y + button_height)
            if box_of_change(main_only, screen, width, area) is None:
                break
        else:
            return  # weston placed the dialog over all three
        windows = len(self.log().windows)
        clicks = len(re.findall(r"wl_pointer" + ID + r"\.button\(", read(self.z.log)))
        self.pointer(x - self.origin[0] + button_width // 2, y - self.origin[1] + button_height // 2, "click", "1")
        self.assertTrue(wait_until(lambda: len(re.findall(r"wl_pointer" + ID + r"\.button\(", read(self.z.log)))
                                   >= clicks + 2 or self.z.proc.poll() is not None, TIMEOUT), "the click did not come")
        self.pointer(*self.park)
        # The keyboard stays on the dialog (mutter 48 with Qt 6.8) or goes to
        # MAIN (weston; mutter 43), whose keys Qt then drops.
        log = self.log()
        holder = next((w for w in (log.windows[-1], log.last(MAIN)) if log.keyboard_on(w)), None)
        self.assertIsNotNone(holder, "neither window holds the keyboard")
        self.survives_states(holder["title"], known if holder["title"] == ERROR else 0)
        self.assertEqual(len(self.log().windows), windows)
        self.assertFalse(self.log().windows[-1]["destroyed"])


class WaylandWindowsTest(unittest.TestCase):
    """What the tests of Zelvane's windows on a compositor share: each window
    as the WAYLAND_DEBUG log shows it, and the keyboard on it."""

    def window(self, title):
        def found():
            window = Toplevels(read(self.z.log)).last(title)
            return window if window and window["geometry"] and not window["destroyed"] else None
        window = wait_until(found, TIMEOUT)
        self.assertTrue(window, f"no window {title!r}:\n" + read(self.z.log)[-2000:])
        return window

    def alive(self):
        self.assertIsNone(self.z.proc.poll(), "Zelvane ended:\n" + read(self.z.log)[-3000:])
        self.assertNotRegex(read(self.z.log), r"wl_display" + ID + r"\.error\(")

    def keyboard_on(self, window):
        self.assertTrue(wait_until(lambda: Toplevels(read(self.z.log)).keyboard_on(window), TIMEOUT),
                        f"{window['title']} did not get the keyboard")
        self.compositor.focus()


class CompositorTitleBarTest(WaylandWindowsTest):
    """Under compositors that offer to draw the title bars: sway and KWin
    with its decoration draw them, and Zelvane none; KWin without a
    decoration plugin offers, but answers "client side", and Zelvane draws
    its own. Either way each window, the ERROR box too, gives back a state
    the compositor imposes and keeps its size. Read from the WAYLAND_DEBUG
    log: the window's geometry and its request to leave the state."""

    # sway has no maximised state; KWin does not maximise a window of a
    # fixed size.
    STATES = {"sway": ("full screen",), "kwin": ("full screen",), "kwin-plain": ("full screen", "maximised")}

    def start(self, kind):
        for tool in {"sway": ("sway", "swaymsg"), "kwin": ("kwin_wayland",), "kwin-plain": ("kwin_wayland",)}[kind]:
            if not shutil.which(tool):
                if os.environ.get("CI"):
                    raise AssertionError(f"{tool} is missing")
                self.skipTest(f"{tool} is not installed")
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder, True)
        self.compositor = Compositor(kind, folder)
        self.addCleanup(self.compositor.stop)
        # No encoder: OK shows the ERROR box.
        self.z = WaylandRun(self, self.compositor, None)

    def test_title_bars_and_sizes(self):
        for kind in ("sway", "kwin", "kwin-plain"):
            with self.subTest(compositor=kind):
                self.start(kind)
                main = self.window(MAIN)
                self.check_decoration_probe()
                width, height = main["geometry"][-1]
                if kind == "kwin-plain":
                    # The bar of Zelvane's own above the client area, and not
                    # the toolkit's frame, which is wider and offers maximise.
                    self.assertEqual(width, layouts.client_size("MAIN")[0])
                    self.assertGreater(height, layouts.client_size("MAIN")[1])
                else:
                    # One title bar, the compositor's: nothing above the client area.
                    self.assertEqual((width, height), layouts.client_size("MAIN"))
                # Alt+A leaves the focus on About: Tab takes it to the text box.
                for title, keys in ((MAIN, []), (ABOUT, ["alt+a"]), (ERROR, ["Tab", "Return"])):
                    if keys:
                        self.keyboard_on(main)
                        self.compositor.key(*keys)
                    window = self.window(title)
                    size = window["geometry"][-1]
                    for state in self.STATES[kind]:
                        with self.subTest(window=title, state=state):
                            self.check_given_back(window, size, state)
                    if keys:
                        self.keyboard_on(self.window(title))
                        self.compositor.key("Return")
                        self.assertTrue(wait_until(lambda: Toplevels(read(self.z.log)).last(title)["destroyed"],
                                                   TIMEOUT), f"{title} did not close")
                if kind == "sway":
                    self.check_new_global()
                self.doCleanups()

    def check_decoration_probe(self):
        """Before its first window Zelvane asks the compositor whether it draws
        the title bars, about a window of its own that it never shows: with
        the mode left to the compositor (unset_mode before the first
        commit), as the toolkit asks, so that the answer is the compositor's
        choice for the toolkit's windows."""
        log = read(self.z.log)
        probe = Toplevels(log).windows[0]
        self.assertIsNone(probe["title"], f"the first window is not the probe: {probe}")
        asked = re.search(r"-> zxdg_decoration_manager_v1" + ID + r"\.get_toplevel_decoration\("
                          r"new id zxdg_toplevel_decoration_v1[@#](\d+), xdg_toplevel[@#]" + probe["toplevel"] + r"\)",
                          log)
        self.assertTrue(asked, "no decoration asked for the probe's window:\n" + log[:6000])
        after = log[asked.end():]
        unset = re.search(r"-> zxdg_toplevel_decoration_v1[@#]" + asked.group(1) + r"\.(\w+)\(", after)
        commit = re.search(r"-> wl_surface[@#]" + probe["wl_surface"] + r"\.commit\(", after)
        self.assertTrue(commit, "the probe's window was never committed")
        self.assertTrue(unset and unset.group(1) == "unset_mode" and unset.start() < commit.start(),
                        "expected the probe's decoration to ask unset_mode() before its window's first commit, saw: "
                        + (unset.group(1) + "()" if unset and unset.start() < commit.start() else "no request"))
        self.assertFalse(re.search(r"-> wl_surface[@#]" + probe["wl_surface"] + r"\.attach\(", after[:commit.start()]),
                         "the probe's window was given a buffer")

    def check_given_back(self, window, size, state):
        """The compositor imposes `state` on `window`: Zelvane asks to leave it
        and ends at its own size, and keeps running."""
        # Imposed once the compositor lists the window: one still setting up
        # a new window may not have it yet, and would do nothing.
        self.assertTrue(wait_until(lambda: self.compositor.lists(window["title"]), TIMEOUT),
                        f"{self.compositor.kind} never listed the window {window['title']!r}")
        mark = len(read(self.z.log))
        leave = r"-> xdg_toplevel[@#]" + window["toplevel"] + r"\.unset_(fullscreen|maximized)\("
        self.compositor.impose(state, window["title"])

        def back():
            log = read(self.z.log)
            return re.search(leave, log[mark:]) and Toplevels(log).last(window["title"])["geometry"][-1] == size
        self.assertTrue(wait_until(back, TIMEOUT),
                        f"{window['title']} in {state}: expected it to ask to leave the state and come back to "
                        f"{size}; sizes {Toplevels(read(self.z.log)).last(window['title'])}")
        self.alive()

    def check_new_global(self):
        """A global the compositor announces later (sway's new output) reaches
        only the toolkit's registry: a registry of Zelvane's own left on the
        event queue it freed takes the announcement onto freed memory
        (Zelvane ended with SIGSEGV on Debian 12 and on testing)."""
        socket = self.compositor.sway_socket()
        outputs = len(re.findall(r'\.global\(\d+, "wl_output"', read(self.z.log)))
        run("swaymsg", "-s", socket, "create_output")
        announced = wait_until(lambda: len(re.findall(r'\.global\(\d+, "wl_output"', read(self.z.log))) > outputs,
                               TIMEOUT)
        self.assertTrue(announced, f"the new output was not announced; Zelvane's status {self.z.proc.poll()}:\n"
                        + read(self.z.log)[-1500:])
        self.alive()


class HeadlessMutterTest(WaylandWindowsTest):
    """mutter headless, as mutter 50 (Debian testing) runs only (it has no
    nested mode): it draws no title bars, so Zelvane draws its own; Super+Up
    maximises MAIN, which comes back to its size; About and ERROR open over
    MAIN and close on Enter. mutter 48 and 50 keep a modal dialog
    unmaximised."""

    def test_own_title_bar_and_maximise(self):
        if "--nested" in run("mutter", "--help", check=False):
            self.skipTest("this mutter runs nested, as the other tests run it")
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder, True)
        self.compositor = Compositor("mutter-headless", folder)
        self.addCleanup(self.compositor.stop)
        self.z = WaylandRun(self, self.compositor, None)
        main = self.window(MAIN)
        width, height = main["geometry"][-1]
        client_width, client_height = layouts.client_size("MAIN")
        self.assertEqual(width, client_width)
        self.assertGreater(height, client_height)
        bar = height - client_height
        count = len(main["geometry"])
        self.compositor.key("super+Up")

        def back():
            sizes = self.window(MAIN)["geometry"][count:]
            return any(size != (width, height) for size in sizes) and sizes[-1] == (width, height)
        self.assertTrue(wait_until(back, TIMEOUT), f"sizes {self.window(MAIN)['geometry']}")
        self.alive()
        # Alt+A leaves the focus on About: Tab takes it to the text box.
        about_width, about_height = layouts.client_size("FrmAbout")
        about_size = (about_width, about_height + bar)
        for title, keys, size in ((ABOUT, ["alt+a"], about_size), (ERROR, ["Tab", "Return"], None)):
            self.keyboard_on(main)
            self.compositor.key(*keys)
            dialog = self.window(title)
            self.assertEqual(dialog["parent"], main["toplevel"])
            if size:
                self.assertEqual(dialog["geometry"][-1], size)
            self.keyboard_on(dialog)
            self.compositor.key("Return")
            self.assertTrue(wait_until(lambda: Toplevels(read(self.z.log)).last(title)["destroyed"], TIMEOUT),
                            f"{title} did not close")
            self.alive()
        self.assertNotRegex(read(self.z.log), r"-> xdg_toplevel" + ID + r"\.set_maximized\(")


def debian_release():
    """The Debian release's number, None on the testing release (which has
    none yet) or another system."""
    found = re.search(r'^VERSION_ID="?(\d+)', read("/etc/os-release"), re.M)
    return int(found.group(1)) if found else None


class LabwcTest(WaylandWindowsTest):
    """labwc (Debian 13 on; Debian 12 has none), a stacking compositor that
    draws the title bars, nested on its wlroots X11 backend: MAIN under
    labwc's bar at 273 x 79 and at that size after labwc's maximise and
    full-screen keys, a double click on its bar and a resize drag; About and
    ERROR MAIN's children at their sizes, placed over MAIN, above it when MAIN
    is clicked, each giving back the maximised state; the keys as on X. The
    windows' boxes are read from grabs of the screen, the sizes and states
    from the WAYLAND_DEBUG log."""

    def setUp(self):
        if not shutil.which("labwc"):
            # Debian 12 has no labwc to install: a skip there, in CI too.
            if debian_release() == 12:
                self.skipTest("labwc is not in Debian 12's archive; it comes with Debian 13 (apt-get install labwc)")
            reason = "labwc is not installed (apt-get install labwc)"
            if os.environ.get("CI"):
                self.fail(reason)
            self.skipTest(reason)
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder, True)
        self.compositor = Compositor("labwc", folder)
        self.addCleanup(self.compositor.stop)
        x, y, width, height = test_x11.window_geometry(self.compositor.window)
        self.origin = (x, y)
        self.area = (x, y, x + width, y + height)
        # The pointer in a corner of the output, out of every window's way.
        self.park = (width - 3, height - 3)
        self.pointer(*self.park)
        self.background = settled_grab()
        # No encoder: OK shows the ERROR box.
        self.z = WaylandRun(self, self.compositor, None)

    def pointer(self, x, y, *actions):
        run("xdotool", "mousemove", "--window", str(self.compositor.window), str(x), str(y), *actions)

    def box(self, before, size):
        """The box (left, top, right, bottom) on the screen in which it differs
        from `before`, once that box is `size` (a window's frame) or the
        deadline passed; the last box seen."""
        seen = [None]

        def measure():
            screen = settled_grab()
            seen[0] = screen and box_of_change(before, screen, screen_size()[0], self.area)
            return seen[0] and (seen[0][2] - seen[0][0] + 1, seen[0][3] - seen[0][1] + 1) == size
        wait_until(measure, TIMEOUT, 0.2)
        return seen[0]

    def frame(self, window):
        """The box of labwc's frame around `window` at the window's size: its
        title bar and borders added, as measured on MAIN."""
        width, height = window["geometry"][-1]
        return width + self.frame_extra[0], height + self.frame_extra[1]

    def given_back(self, title, action):
        """Does `action` (labwc's key, a double click on the bar) to `title`:
        labwc makes the window large, Zelvane gives the state back and the
        window ends at its own size."""
        window = self.window(title)
        size, count = window["geometry"][0], len(window["geometry"])
        toplevel = r"xdg_toplevel[@#]" + window["toplevel"] + r"\."
        mark = len(read(self.z.log))
        action()

        def back():
            log = read(self.z.log)[mark:]
            sizes = self.window(title)["geometry"][count:]
            return (re.search(r"-> " + toplevel + r"unset_(?:maximized|fullscreen)\(", log)
                    and any(s != size for s in sizes) and sizes[-1] == size)
        self.assertTrue(wait_until(back, TIMEOUT), f"{title}: expected a large size, the state given back and "
                        f"{size} again; saw the sizes {self.window(title)['geometry'][count:]}")
        self.alive()

    def test_windows_and_keys(self):
        main = self.window("Zelvane")
        # One title bar, labwc's (xdg-decoration's server-side mode, 2).
        self.assertEqual(main["geometry"][-1], (273, 79))
        self.assertRegex(read(self.z.log), r"zxdg_toplevel_decoration_v1" + ID + r"\.configure\(2\)")
        main_box = wait_until(lambda: box_of_change(self.background, settled_grab(), screen_size()[0], self.area),
                              TIMEOUT)
        self.assertTrue(main_box, "MAIN is not on the screen")
        self.frame_extra = (main_box[2] - main_box[0] + 1 - 273, main_box[3] - main_box[1] + 1 - 79)
        border = self.frame_extra[0] // 2
        bar = self.frame_extra[1] - 2 * border
        settled_screenshot("labwc-main-window")
        # labwc maximises and makes full screen a window of a fixed size:
        # each state given back.
        for name, action in (("maximise key", lambda: self.compositor.key("super+a")),
                             ("full-screen key", lambda: self.compositor.key("super+f")),
                             ("double click on the bar", lambda: self.pointer(
                                 main_box[0] - self.origin[0] + 40, main_box[1] - self.origin[1] + bar // 2,
                                 "click", "--repeat", "2", "--delay", "80", "1"))):
            with self.subTest(window="Zelvane", action=name):
                self.keyboard_on(main)
                self.given_back("Zelvane", action)
                self.pointer(*self.park)
        # A resize drag (Alt and the right button, labwc's binding) leaves the size.
        self.keyboard_on(main)
        count = len(self.window("Zelvane")["geometry"])
        corner = (main_box[2] - self.origin[0] - 5, main_box[3] - self.origin[1] - 5)
        run("xdotool", "keydown", "alt")
        self.pointer(*corner, "mousedown", "3")
        for step in range(1, 11):
            self.pointer(corner[0] + 8 * step, corner[1] + 6 * step)
        self.pointer(corner[0] + 80, corner[1] + 60, "mouseup", "3")
        run("xdotool", "keyup", "alt")
        self.pointer(*self.park)
        self.assertEqual(self.box(self.background, self.frame(main)), main_box, "MAIN's frame after a resize drag")
        self.assertEqual(set(self.window("Zelvane")["geometry"][count:]) - {(273, 79)}, set(),
                         "MAIN took another size after a resize drag")
        main_only = settled_grab()
        # About: Alt+A and Return close it, and leave the focus on About,
        # so that Return opens it again; Alt+O closes it too.
        known = len(Toplevels(read(self.z.log)).windows)
        self.keyboard_on(main)
        self.compositor.key("alt+a")
        about = self.window("About Zelvane ")
        self.check_dialog(about, main, main_box, main_only, (274, 63), border, bar)
        self.compositor.key("Return")
        self.assertTrue(wait_until(lambda: Toplevels(read(self.z.log)).windows[known]["destroyed"], TIMEOUT),
                        "About did not close on Return")
        self.keyboard_on(main)
        self.compositor.key("Return")
        again = wait_until(lambda: len(Toplevels(read(self.z.log)).windows) > known + 1
                           and self.window("About Zelvane "), TIMEOUT)
        self.assertTrue(again, "Return after About closed did not open About again (the focus left its button)")
        self.keyboard_on(again)
        self.compositor.key("alt+o")
        self.assertTrue(wait_until(lambda: Toplevels(read(self.z.log)).last("About Zelvane ")["destroyed"], TIMEOUT),
                        "About did not close on Alt+O")
        # ERROR: Tab takes the focus on to the text box, where Return presses OK.
        self.keyboard_on(main)
        self.compositor.key("Tab", "Return")
        error = self.window("ERROR")
        self.check_dialog(error, main, main_box, main_only, None, border, bar)
        self.compositor.key("Return")
        self.assertTrue(wait_until(lambda: Toplevels(read(self.z.log)).last("ERROR")["destroyed"], TIMEOUT),
                        "ERROR did not close on Return")
        self.keyboard_on(main)
        self.assertNotRegex(read(self.z.log), r"-> xdg_toplevel" + ID + r"\.set_maximized\(")
        self.compositor.key("alt+x")
        self.assertEqual(self.z.proc.wait(TIMEOUT), 0)

    def check_dialog(self, dialog, main, main_box, main_only, size, border, bar):
        """`dialog` is MAIN's child, at `size` (if given), centred over MAIN's
        client area as labwc centres a child, gives the maximised state back,
        and stays above MAIN when MAIN's bar is clicked; it has the keyboard
        at the end."""
        title = dialog["title"]
        self.assertEqual(dialog["parent"], main["toplevel"], f"{title} is not MAIN's child")
        if re.search(r'global\(\d+, "xdg_wm_dialog_v1"', read(self.z.log)):
            self.assertTrue(dialog["modal"], f"{title} is not modal to the compositor")
        if size:
            self.assertEqual(dialog["geometry"][-1], size)
        box = self.box(main_only, self.frame(dialog))
        self.assertEqual(box and (box[2] - box[0] + 1, box[3] - box[1] + 1), self.frame(dialog),
                         f"{title}'s frame on the screen: the screen differs from MAIN alone in {box}")
        settled_screenshot(f"labwc-{title.split()[0].lower()}")
        # labwc centres a child's frame on its parent's client area (its
        # content, below the bar), to the pixel it rounds to.
        client = (main_box[0] + border, main_box[1] + border + bar, main_box[2] - border, main_box[3] - border)
        centre, over = ((box[0] + box[2]) / 2, (box[1] + box[3]) / 2), ((client[0] + client[2]) / 2,
                                                                        (client[1] + client[3]) / 2)
        print(f"labwc: {title.strip()}'s frame {box}, centre {centre}; MAIN's frame {main_box}, its client area's "
              f"centre {over}", file=sys.stderr)
        self.assertLessEqual(max(abs(centre[0] - over[0]), abs(centre[1] - over[1])), 1,
                             f"{title}'s frame is not centred on MAIN's client area")
        self.keyboard_on(dialog)
        self.given_back(title, lambda: self.compositor.key("super+a"))
        # A click on MAIN's bar, which the dialog leaves uncovered: the
        # dialog stays above MAIN, and gets the keyboard back from a click.
        with_dialog = settled_grab()
        self.pointer(main_box[0] - self.origin[0] + 40, main_box[1] - self.origin[1] + bar // 2, "click", "1")
        self.pointer(*self.park)
        self.assertIsNone(box_of_change(with_dialog, settled_grab(), screen_size()[0], box),
                          f"{title} was not kept above MAIN when MAIN's bar was clicked")
        self.alive()
        if not Toplevels(read(self.z.log)).keyboard_on(dialog):
            self.pointer(box[0] - self.origin[0] + 10, box[3] - self.origin[1] - 5, "click", "1")
        self.keyboard_on(dialog)


class StartupNotificationTest(unittest.TestCase):
    """On X under metacity, on an X server of its own: the id Zelvane passes,
    the messages on the root window, and the focus. (metacity, xfwm4 and
    kwin_x11 all gave the encoder the focus here even without an id: Qt sets
    a fresh _NET_WM_USER_TIME on a new window.)"""

    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.saved_display = os.environ["DISPLAY"]
        self.addCleanup(os.environ.__setitem__, "DISPLAY", self.saved_display)
        display_file = os.path.join(self.folder, "display")
        with open(display_file, "w") as out:
            self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(out.fileno()), "-screen", "0", "1024x768x24",
                                          "-nolisten", "tcp"], pass_fds=(out.fileno(),),
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(stop, self.xvfb)
        # Xvfb writes the number with a newline once it listens.
        self.assertTrue(wait_until(lambda: read(display_file).endswith("\n"), START_TIMEOUT), "Xvfb did not start")
        os.environ["DISPLAY"] = ":" + read(display_file).strip()
        self.assertTrue(wait_until(self.display_answers, START_TIMEOUT), "Xvfb does not answer")
        # A window manager that ends before it took over (seen once under
        # load: "Unable to open X display" from a display that had answered)
        # is started again, twice at most.
        wm_log = os.path.join(self.folder, "metacity.log")
        with open(wm_log, "w") as log:
            for _ in range(3):
                self.wm = subprocess.Popen(["metacity", "--replace", "--sm-disable"], stdout=log,
                                           stderr=subprocess.STDOUT)
                self.addCleanup(stop, self.wm)
                wait_until(lambda: self.wm.poll() is not None or window_manager_running(), START_TIMEOUT)
                if self.wm.poll() is None:
                    break
        self.assertTrue(window_manager_running(), f"no window manager (status {self.wm.poll()}):\n" + read(wm_log))
        self.assertTrue(test_x11.wait_for_window_manager(), "metacity took no window over:\n" + read(wm_log))
        monitor = os.path.join(os.path.dirname(test_x11.ARGS.zelvane), "startup_monitor")
        self.messages = os.path.join(self.folder, "messages")
        with open(self.messages, "w") as out:
            self.monitor = subprocess.Popen([monitor], stdout=out)
        self.addCleanup(stop, self.monitor)
        self.assertTrue(wait_until(lambda: "ready" in read(self.messages), TIMEOUT))

    @staticmethod
    def display_answers():
        return subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True,
                              check=False).returncode == 0

    def test_startup_id_and_messages_and_focus(self):
        with open(os.path.join(self.folder, "a.txt"), "w") as f:
            f.write("SOS\n")
        z = test_x11.ZelvaneSession(bin_dir=os.path.dirname(test_x11.ARGS.zelvane), cwd=self.folder)
        self.addCleanup(z.close)
        z.type("a.txt")
        z.key("Return")
        windows = wait_until(lambda: visible_windows("TAVIK.EXE - a.txt"), TIMEOUT)
        self.assertEqual(len(windows), 1, "the encoder's window did not come up")
        encoder = windows[0]
        new = wait_until(lambda: re.search(r'^new: ID="([^"]+)".*$', read(self.messages), re.M), TIMEOUT)
        self.assertTrue(new, read(self.messages))
        startup_id = new.group(1)
        # The id carries the X server time of the key press, which Qt also
        # wrote as the main window's user time.
        time_window = re.search(r"window id # (0x[0-9a-f]+)", xprop(z.window, "_NET_WM_USER_TIME_WINDOW"))
        time_holder = int(time_window.group(1), 16) if time_window else z.window
        user_time = int(re.search(r"= (\d+)", xprop(time_holder, "_NET_WM_USER_TIME")).group(1))
        self.assertTrue(startup_id.endswith(f"_TIME{user_time}"), (startup_id, user_time))
        self.assertIn(f"TIMESTAMP={user_time}", new.group(0))
        self.assertIn('NAME="TAVIK.EXE"', new.group(0))
        self.assertIn("SCREEN=0", new.group(0))
        self.assertTrue(wait_until(lambda: f'"{startup_id}"' in xprop(encoder, "_NET_STARTUP_ID"), TIMEOUT),
                        xprop(encoder, "_NET_STARTUP_ID"))
        # The encoder took the id and ends the sequence.
        self.assertTrue(wait_until(lambda: f"remove: ID={startup_id}" in read(self.messages)
                                   or f'remove: ID="{startup_id}"' in read(self.messages), TIMEOUT))
        self.assertTrue(wait_until(lambda: z.focused() == encoder, TIMEOUT), "the encoder did not get the focus")
        # The encoder's window class matches its desktop entry's StartupWMClass.
        self.assertIn('"TAVIK.EXE"', xprop(encoder, "WM_CLASS"))

    def mark(self):
        """The messages the monitor had been sent before now: up to the mark
        it prints when the root window's _ZELVANE_TEST_MARK is set."""
        marks = read(self.messages).count("\nmark\n")
        run("xprop", "-root", "-f", "_ZELVANE_TEST_MARK", "8s", "-set", "_ZELVANE_TEST_MARK", "1")
        self.assertTrue(wait_until(lambda: read(self.messages).count("\nmark\n") > marks, TIMEOUT))
        return read(self.messages).rsplit("\nmark\n", 1)[0]

    def test_a_failed_start_ends_its_sequence(self):
        # No encoder on PATH: each press announces a launch, then fails. The
        # launch is ended before the error box comes up, not by the window
        # manager's timeout, which shows the busy pointer until then.
        z = test_x11.ZelvaneSession(path_first=False, cwd=self.folder)
        self.addCleanup(z.close)
        z.type("a.txt")
        ids = []
        for _ in range(2):
            z.key("Return")
            boxes = wait_until(lambda: visible_windows(ERROR), TIMEOUT)
            self.assertEqual(len(boxes), 1, "no error box")
            sent = self.mark()
            new = [i for i in re.findall(r'^new: ID="([^"]+)"', sent, re.M) if i not in ids]
            self.assertEqual(len(new), 1, sent)
            ids.append(new[0])
            removed = re.findall(r'^remove: ID="?([^"\s]+)"?', sent, re.M)
            self.assertIn(ids[-1], removed, sent)
            self.assertTrue(wait_until(lambda: z.focused() == boxes[0], TIMEOUT), "the box has no focus")
            z.key("Return")
            self.assertTrue(wait_until(lambda: not visible_windows(ERROR), TIMEOUT))
            self.assertTrue(wait_until(lambda: z.focused() == z.window, TIMEOUT), "the focus did not come back")
        self.assertNotEqual(ids[0], ids[1])


def namespaces_work():
    """Whether a mount and network namespace can be had here: not in a
    chroot, whose root is no mount point (unshare then cannot make the
    mounts private), where the compositors run without one."""
    if not hasattr(namespaces_work, "answer"):
        namespaces_work.answer = subprocess.run(["unshare", "--mount", "--net", "true"],
                                                capture_output=True).returncode == 0
    return namespaces_work.answer


def group_members(group):
    """The processes of a process group."""
    members = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    # The fields after the command's name, which is in parentheses.
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[2]) == group:
                members.append(int(entry))
    return members


def reachable_by_others(path):
    """Whether a user of no group of ours may run the program at `path`:
    every folder on the way and the file itself executable by others."""
    path = os.path.abspath(path)
    while True:
        if not os.stat(path).st_mode & stat.S_IXOTH:
            return False
        parent = os.path.dirname(path)
        if parent == path:
            return True
        path = parent


class KioskCompositorTest(unittest.TestCase):
    """Under the compositors that maximise every window (cage, phoc): Zelvane
    gives the maximised state back, twice at most, and when the compositor
    answers with it again keeps the compositor's size, with no loop of
    requests; under cage the dialogs open. cage and phoc start Xwayland,
    which wants a free X display: as root each runs in a mount and network
    namespace of its own, with an X socket folder of its own, and as nobody,
    as they refuse root."""

    ROWS = (("cage", "cage", lambda zelvane: ["cage", "--", zelvane]),
            ("phoc", "phoc", lambda zelvane: ["phoc", "-E", zelvane]))

    def test_maximised_state_given_back_no_more_than_twice(self):
        for name, package, command in self.ROWS:
            with self.subTest(name):
                if not shutil.which(name):
                    reason = f"{name} is not installed (apt-get install {package})"
                    if os.environ.get("CI"):
                        self.fail(reason)
                    self.skipTest(reason)
                self.check(name, command(test_x11.ARGS.zelvane))

    def run_folders(self):
        """A folder of the run's own, its runtime folder and the client's log."""
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder, True)
        runtime = os.path.join(folder, "runtime")
        os.mkdir(runtime, 0o700)
        return folder, runtime, os.path.join(folder, "client.log")

    def as_nobody_where_root(self, command, folder, runtime):
        """The kiosk compositors refuse to run as root: as root, `command` as
        nobody, who is given the run's folders and must reach Zelvane."""
        if os.getuid() != 0:
            return command
        if not reachable_by_others(test_x11.ARGS.zelvane):
            self.skipTest("as root the kiosk compositors run as nobody, who cannot reach the build folder here")
        os.chmod(folder, 0o755)
        os.chown(runtime, 65534, 65534)
        return ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] + command

    def launch(self, command, env, log):
        """`command` in a session of its own, its output in `log`, ended
        with the test."""
        with open(log, "w") as out:
            proc = subprocess.Popen(command, env=env, stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
        self.addCleanup(self.end, proc)
        return proc

    def check(self, name, command):
        folder, runtime, log = self.run_folders()
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime, HOME=runtime, WLR_BACKENDS="headless",
                   WLR_RENDERER="pixman", WLR_LIBINPUT_NO_DEVICES="1", WAYLAND_DEBUG="client",
                   QT_QPA_PLATFORM="wayland")
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("DISPLAY", None)
        command = self.as_nobody_where_root(command, folder, runtime)
        if os.getuid() == 0 and namespaces_work():
            command = ["unshare", "--mount", "--net", "sh", "-c",
                       'mount -t tmpfs tmpfs /tmp/.X11-unix && exec "$@"', "sh"] + command
        proc = self.launch(command, env, log)
        toplevel = r"xdg_toplevel" + ID

        def answered():
            # The compositor's configure that answers the second state given
            # back, acknowledged: by then a loop would have asked again. (The
            # first large state after a give-back may be the report of the
            # earlier one: the second give-back is the last.) Or the
            # compositor has handled the last give-back and answered nothing,
            # as cage 0.3 and phoc 0.58 do: a frame Zelvane asked for after it
            # is done, with no configure before.
            text = read(log)
            given_back = list(re.finditer(r"-> " + toplevel + r"\.unset_maximized\(", text))
            if len(given_back) >= 2 and re.search(r"-> xdg_surface" + ID + r"\.ack_configure\(",
                                                  text[given_back[1].end():]):
                return True
            if not given_back:
                return False
            after = text[given_back[-1].end():]
            frame = re.search(r"-> wl_surface" + ID + r"\.frame\(new id wl_callback#(\d+)\)", after)
            done = frame and re.search(r"wl_callback#" + frame.group(1) + r"\.done\(", after[frame.end():])
            return bool(done) and not re.search(r"\] " + toplevel + r"\.configure\(",
                                                after[:frame.end() + done.end()])
        self.assertTrue(wait_until(lambda: answered() or proc.poll() is not None, START_TIMEOUT),
                        f"{name}: Zelvane gave no maximised state back:\n" + read(log)[-3000:])
        self.assertIsNone(proc.poll(), f"{name} ended:\n" + read(log)[-3000:])
        text = read(log)
        requests = len(re.findall(r"-> " + toplevel + r"\.unset_maximized\(", text))
        configures = len(re.findall(r"\] " + toplevel + r"\.configure\(", text))
        print(f"{name}: {configures} configures, {requests} maximised states given back", file=sys.stderr)
        self.assertLessEqual(requests, 2, f"{name}: the maximised state was given back {requests} times")

    def test_dialogs_shown_under_cage(self):
        """cage 0.2.0 shows no toplevel that has a parent: About and ERROR
        have none there, and open, take the keys and close. On cage's X11
        backend, in the nested window the keys go to."""
        if not shutil.which("cage"):
            reason = "cage is not installed (apt-get install cage)"
            if os.environ.get("CI"):
                self.fail(reason)
            self.skipTest(reason)
        folder, runtime, log = self.run_folders()
        # No encoder on the PATH: OK shows the ERROR box.
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime, HOME=runtime, WLR_BACKENDS="x11", WLR_RENDERER="pixman",
                   WAYLAND_DEBUG="client", QT_QPA_PLATFORM="wayland", PATH="/usr/bin:/bin")
        env.pop("WAYLAND_DISPLAY", None)
        command = self.as_nobody_where_root(["cage", "--", test_x11.ARGS.zelvane], folder, runtime)
        if os.getuid() == 0:
            # The X server's socket alone in an X socket folder of the
            # namespace's own, for Xwayland to find a free display there.
            display = os.environ["DISPLAY"].lstrip(":").split(".")[0]
            outside = os.path.join(folder, "x11")
            os.mkdir(outside)
            if namespaces_work():
                command = ["unshare", "--mount", "--net", "sh", "-c",
                           'mount --bind /tmp/.X11-unix "$0" && mount -t tmpfs tmpfs /tmp/.X11-unix'
                           ' && touch /tmp/.X11-unix/X"$1" && mount --bind "$0/X$1" /tmp/.X11-unix/X"$1"'
                           ' && shift && exec "$@"', outside, display] + command
        proc = self.launch(command, env, log)

        def shown(title):
            window = Toplevels(read(log)).last(title)
            return window if window and window["geometry"] and not window["destroyed"] else None

        def closed(title):
            window = Toplevels(read(log)).last(title)
            return window is not None and window["destroyed"]
        self.assertTrue(wait_until(lambda: shown(MAIN) or proc.poll() is not None, START_TIMEOUT)
                        and proc.poll() is None, "cage or Zelvane ended:\n" + read(log)[-3000:])
        # Alt+A leaves the focus on About: Tab takes it on to the text box,
        # where Return presses OK.
        for title, keys in ((ABOUT, ("alt+a",)), (ERROR, ("Tab", "Return"))):
            with self.subTest(title):
                # Keys typed before cage gives the main window the keyboard
                # are lost.
                self.assertTrue(wait_until(lambda: Toplevels(read(log)).keyboard_on(shown(MAIN)), TIMEOUT),
                                "the main window did not get the keyboard")
                run("xdotool", "key", *keys)
                window = wait_until(lambda: shown(title), TIMEOUT)
                self.assertTrue(window, f"{title} was not shown:\n" + read(log)[-3000:])
                self.assertIsNone(window["parent"], f"{title} has a parent under cage")
                self.assertTrue(wait_until(lambda: Toplevels(read(log)).keyboard_on(window), TIMEOUT),
                                f"{title} did not get the keyboard")
                run("xdotool", "key", "Return")
                self.assertTrue(wait_until(lambda: closed(title), TIMEOUT), f"{title} did not close")

    @staticmethod
    def end(proc):
        """Ends what the compositor started first (Zelvane, Xwayland): the
        compositor then ends by itself and removes the X display socket and
        lock it made in /tmp, which it leaves behind when SIGTERM ends it
        (cage 0.1 aborts, phoc dies); then its whole group, should it stay."""
        if proc.poll() is not None:
            return
        for pid in group_members(proc.pid):
            if pid != proc.pid:
                try:
                    os.kill(pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        try:
            proc.wait(10)
            return
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGTERM)
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()


if __name__ == "__main__":
    for i, argument in enumerate(sys.argv):
        if argument in ("--zelvane", "--fake-bin", "--artifacts") and i + 1 < len(sys.argv):
            sys.argv[i + 1] = os.path.abspath(sys.argv[i + 1])
    test_x11.run_tests(extra_arguments=(("--artifacts", str),),
                       tools=("xdotool", "xprop", "xwininfo", "weston", "mutter", "metacity", "Xvfb", "import"))
