#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Zelvane developers
# SPDX-License-Identifier: MIT
"""Zelvane on a real X server with a real window manager (scripts/with-x):
what only a window system shows, and how the program starts and ends as a
process. Drives it with xdotool and wmctrl; reads the windows with xprop."""

import configparser
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import unittest

# The helpers are imported from the source tree: write no byte code there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from x11_support import (ABOUT, ENCODER, ERROR, MAIN, ZelvaneSession, atoms, cardinals, children,  # noqa: E402
                         click_control, layouts, run, run_tests, source_icon, visible_windows, wait_until,
                         window_geometry, window_manager_done, xprop)
import x11_support  # noqa: E402


PANEL = None


def startup_wm_class(desktop_file):
    """The StartupWMClass of a desktop entry."""
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str  # keys are case-sensitive
    entry.read(desktop_file, encoding="utf-8")
    return entry["Desktop Entry"]["StartupWMClass"]


def wm_class(window):
    """A window's WM_CLASS: its instance and its class."""
    return re.findall(r'"((?:[^"\\]|\\.)*)"', xprop(window, "WM_CLASS"))


def setUpModule():
    """Panels along the left and top edges, as a desktop has: the work area
    then starts at neither 0 nor 0, and is smaller than the screen."""
    global PANEL

    def workarea():
        return [int(v) for v in re.findall(r"\d+", run("xprop", "-root", "_NET_WORKAREA").split("=", 1)[1])][:4]

    full = workarea()
    PANEL = subprocess.Popen([x11_support.ARGS.panel, "64", "32"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    if PANEL.stdout.readline().strip() != b"ready":
        raise AssertionError("the panels did not start")
    expected = [full[0] + 64, full[1] + 32, full[2] - 64, full[3] - 32]
    if not wait_until(lambda: workarea() == expected):
        raise AssertionError(f"the window manager's work area is {workarea()}, not {expected}")


def tearDownModule():
    if PANEL:
        PANEL.stdin.close()
        PANEL.wait()
        PANEL.stdout.close()


class MainWindowTest(unittest.TestCase):
    def setUp(self):
        self.z = ZelvaneSession()
        self.addCleanup(self.z.close)

    def test_fixed_size_hints_and_no_maximise(self):
        w = self.z.window
        size = layouts.client_size("MAIN")
        self.assertEqual(window_geometry(w)[2:], size)
        hints = xprop(w, "WM_NORMAL_HINTS")
        self.assertIn("program specified minimum size: %d by %d" % size, hints)
        self.assertIn("program specified maximum size: %d by %d" % size, hints)
        allowed = atoms(w, "_NET_WM_ALLOWED_ACTIONS")
        self.assertIn("_NET_WM_ACTION_MINIMIZE", allowed)
        self.assertIn("_NET_WM_ACTION_CLOSE", allowed)
        self.assertFalse({"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
                          "_NET_WM_ACTION_RESIZE"} & allowed)
        # Motif hints: functions and decorations without maximise.
        motif = cardinals(w, "_MOTIF_WM_HINTS")
        self.assertFalse(motif[1] & 0x10, "maximise function offered")
        self.assertFalse(motif[2] & 0x40, "maximise box requested")
        self.assertTrue(motif[1] & 0x08 and motif[1] & 0x20, "minimise and close expected")
        # A request to maximise changes nothing.
        run("wmctrl", "-i", "-r", str(w), "-b", "add,maximized_vert,maximized_horz")
        window_manager_done(w)
        self.assertEqual(window_geometry(w)[2:], size)
        self.assertFalse({"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"} & atoms(w, "_NET_WM_STATE"))
        self.assertIn(f'"{MAIN}"', xprop(w, "_NET_WM_NAME"))
        self.assertIn('"zelvane", "zelvane"', xprop(w, "WM_CLASS"))
        # The desktop entry names this class, so that the desktop ties the
        # window to its entry (and the launch's busy pointer to the window).
        self.assertIn(startup_wm_class(x11_support.ARGS.desktop_file), wm_class(w))
        # A normal window, in the task bar.
        self.assertFalse({"_NET_WM_STATE_SKIP_TASKBAR"} & atoms(w, "_NET_WM_STATE"))

    def test_window_icon_is_the_program_icon(self):
        data = cardinals(self.z.window, "_NET_WM_ICON")
        icons = {}
        while len(data) >= 2:
            width, height = data[0], data[1]
            icons[(width, height)] = data[2:2 + width * height]
            data = data[2 + width * height:]
        source = source_icon()
        for scale in (1, 2):
            pixels = icons[(32 * scale, 32 * scale)]
            for y in range(32 * scale):
                for x in range(32 * scale):
                    argb = pixels[y * 32 * scale + x]
                    expected = 0xFF000000 if source[y // scale][x // scale] else None
                    if expected is None:
                        self.assertEqual(argb >> 24, 0, f"scale {scale}: pixel {x},{y} not transparent")
                    else:
                        self.assertEqual(argb, expected, f"scale {scale}: pixel {x},{y} not black")

    def check_paste_ends_at_the_first_line_break(self, selection, text, argv):
        # Offered by another program, as a terminal or an editor offers a
        # copied line.
        owner = subprocess.Popen(["xclip", "-quiet", "-selection", selection, "-i"], stdin=subprocess.PIPE,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(owner.wait)
        self.addCleanup(owner.kill)
        owner.stdin.write(text)
        owner.stdin.close()
        self.assertTrue(wait_until(lambda: run("xclip", "-o", "-selection", selection, check=False).encode() == text),
                        f"xclip does not hold the {selection} selection")
        if selection == "clipboard":
            self.z.key("ctrl+v")
        else:
            click_control(self.z.window, "MAIN", "FileName", "2")
        self.z.key("Return")
        self.assertIsNotNone(self.z.read_record(), "the encoder was not started")
        # Read as written: a line break kept in an argument would split its line.
        with open(self.z.record, encoding="utf-8") as f:
            written = f.read()
        self.assertEqual(written[:written.index("argc ")], "".join(f"argv {word}\n" for word in argv))

    def test_ctrl_v_ends_at_the_first_line_break(self):
        self.check_paste_ends_at_the_first_line_break("clipboard", b"cpu.txt\n", ["TAVIK.EXE", "cpu.txt"])

    def test_middle_click_ends_at_the_first_line_break(self):
        self.check_paste_ends_at_the_first_line_break("primary", b"line1\nline2\ttab", ["TAVIK.EXE", "line1"])

    def test_which_paste_reads_which_selection(self):
        """With the clipboard and the primary selection held by another
        program, each holding another text, each way to paste reads its own:
        Ctrl+V and Shift+Insert the clipboard, Ctrl+Shift+Insert and the
        middle button the primary selection."""
        texts = {"clipboard": b"clip.txt\nmore", "primary": b"primary.txt\nmore"}
        for selection, text in texts.items():
            owner = subprocess.Popen(["xclip", "-quiet", "-selection", selection, "-i"], stdin=subprocess.PIPE,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.addCleanup(owner.wait)
            self.addCleanup(owner.kill)
            owner.stdin.write(text)
            owner.stdin.close()
        for selection, text in texts.items():
            self.assertTrue(wait_until(lambda: run("xclip", "-o", "-selection", selection, check=False).encode()
                                       == text), f"xclip does not hold the {selection} selection")
        ways = (("ctrl+v", "clipboard"), ("shift+Insert", "clipboard"), ("ctrl+shift+Insert", "primary"),
                ("middle click", "primary"))
        z = None
        for way, selection in ways:
            with self.subTest(way=way):
                # A window of its own for each way, the last one gone.
                if z is None:
                    z = self.z
                else:
                    z.close()
                    z = ZelvaneSession()
                    self.addCleanup(z.close)
                if way == "middle click":
                    click_control(z.window, "MAIN", "FileName", "2")
                else:
                    z.key(way)
                z.key("Return")
                record = z.read_record()
                self.assertIsNotNone(record, "the encoder was not started")
                expected = texts[selection].split(b"\n")[0].decode()
                self.assertEqual(record["argv"], ["TAVIK.EXE", expected],
                                 f"{way} should paste the {selection} selection's first line")

    def test_focus_at_start_and_enter_launches(self):
        self.assertTrue(wait_until(lambda: self.z.focused() == self.z.window), "no focus at start")
        self.z.type("my notes.txt")
        self.z.key("Return")
        record = self.z.read_record()
        self.assertIsNotNone(record, "the encoder was not started")
        self.assertEqual(record["argv"], ["TAVIK.EXE", "my", "notes.txt"])

    def test_escape_does_nothing(self):
        self.z.key("Escape")
        # Keys are handled in order: once Alt+A has opened the About window,
        # Escape has been handled too.
        self.z.key("alt+a")
        about = wait_until(lambda: visible_windows(ABOUT))
        self.assertTrue(about, "Alt+A after Escape did nothing")
        self.assertTrue(wait_until(lambda: self.z.focused() == about[0]), "the About window has no focus")
        self.z.key("Return")
        self.assertTrue(wait_until(lambda: not visible_windows(ABOUT)))
        self.assertIsNone(self.z.proc.poll())
        self.assertEqual(visible_windows(MAIN), [self.z.window])


class EndingTest(unittest.TestCase):
    """Every way to end the program ends it at once with status 0."""

    def check_ends(self, action):
        z = ZelvaneSession()
        self.addCleanup(z.close)
        z.type("typed text")
        action(z)
        self.assertEqual(z.wait_exit(), 0)

    def test_alt_x(self):
        self.check_ends(lambda z: z.key("alt+x"))

    def test_enter_on_focused_exit(self):
        self.check_ends(lambda z: z.key("Tab", "Tab", "Return"))

    def test_close_box(self):
        # _NET_CLOSE_WINDOW: what the window manager's close box and menu do.
        self.check_ends(lambda z: run("wmctrl", "-i", "-c", str(z.window)))

    def test_alt_f4(self):
        self.check_ends(lambda z: z.key("alt+F4"))

    def test_encoder_outlives_zelvane(self):
        # Alive until killed here, however long Zelvane takes to end.
        z = ZelvaneSession(extra_env={"ZELVANE_FAKE_SLEEP_MS": "600000"})
        self.addCleanup(z.close)
        z.key("Return")
        record = z.read_record()
        self.assertIsNotNone(record)
        pid = int(record["pid"])
        z.key("alt+x")
        self.assertEqual(z.wait_exit(), 0)
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            self.fail("the encoder ended with Zelvane")
        os.kill(pid, signal.SIGKILL)


class UncleanStartTest(unittest.TestCase):
    def test_encoder_starts_clean_from_an_unclean_zelvane(self):
        leaked = os.open("/dev/null", os.O_RDONLY)
        self.addCleanup(os.close, leaked)

        def unclean():
            for sig in (signal.SIGHUP, signal.SIGINT, signal.SIGPIPE, signal.SIGUSR2):
                signal.signal(sig, signal.SIG_IGN)
            signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGUSR1, signal.SIGTERM})

        z = ZelvaneSession(preexec=unclean, pass_fds=(leaked,))
        self.addCleanup(z.close)
        z.key("Return")
        record = z.read_record()
        self.assertIsNotNone(record)
        self.assertEqual(record["argv"], ["TAVIK.EXE"])
        self.assertEqual(record["fds"].split(), ["0", "1", "2"])
        self.assertEqual(record["SigBlk"], "0" * 16)
        self.assertEqual(record["SigIgn"], "0" * 16)
        self.assertEqual(record["session_leader"], "1")


class ClosedDescriptorsStartTest(unittest.TestCase):
    """Zelvane started with standard descriptors closed: each is open on
    /dev/null from the start, so that no connection lands on one and takes
    the toolkit's messages."""

    CASES = (
        # (what, descriptors closed, extra environment)
        ("standard error closed while the toolkit writes messages", (2,), {"QT_LOGGING_RULES": "qt.*=true"}),
        ("0, 1 and 2 closed", (0, 1, 2), {}),
    )

    def test_starts(self):
        for what, closed, env in self.CASES:
            with self.subTest(what):
                def close_them(closed=closed):
                    for fd in closed:
                        os.close(fd)

                z = ZelvaneSession(preexec=close_them, extra_env=env)
                try:
                    for fd in closed:
                        self.assertEqual(os.readlink(f"/proc/{z.proc.pid}/fd/{fd}"), "/dev/null")
                    z.key("Return")
                    record = z.read_record()
                    self.assertIsNotNone(record)
                    self.assertEqual(record["fds"].split(), ["0", "1", "2"])
                finally:
                    z.close()


class ErrorBoxTest(unittest.TestCase):
    def test_error_box_is_modal_above_and_leaves_the_window_as_it_was(self):
        z = ZelvaneSession(path_first=False)
        self.addCleanup(z.close)
        z.type("missing.txt")
        z.key("Return")
        boxes = wait_until(lambda: visible_windows(ERROR))
        self.assertEqual(len(boxes), 1)
        box = boxes[0]
        self.assertTrue(wait_until(lambda: "_NET_WM_STATE_ABOVE" in atoms(box, "_NET_WM_STATE")))
        self.assertIn("_NET_WM_STATE_MODAL", atoms(box, "_NET_WM_STATE"))
        self.assertIn(hex(z.window), xprop(box, "WM_TRANSIENT_FOR"))
        self.assertNotIn("_NET_WM_ACTION_MAXIMIZE_HORZ", atoms(box, "_NET_WM_ALLOWED_ACTIONS"))
        # The main window takes no input meanwhile: a click on About opens
        # nothing. Zelvane handles the click before the Return that closes the
        # box, and the window manager maps windows in the order asked, so once
        # the box is gone and the window manager has caught up, an About
        # window opened by the click would be there.
        click_control(z.window, "MAIN", "Command3")
        run("xdotool", "windowactivate", "--sync", str(box), check=False)
        z.key("Return")
        self.assertTrue(wait_until(lambda: not visible_windows(ERROR)))
        window_manager_done(z.window)
        self.assertEqual(visible_windows(ABOUT), [])
        # Once more: one box per press.
        self.assertTrue(wait_until(lambda: z.focused() == z.window), "the focus did not come back")
        z.key("Return")
        boxes = wait_until(lambda: visible_windows(ERROR))
        self.assertEqual(len(boxes), 1)
        self.assertTrue(wait_until(lambda: z.focused() == boxes[0]), "the box has no focus")
        z.key("Return")
        self.assertTrue(wait_until(lambda: not visible_windows(ERROR)))
        self.assertIsNone(z.proc.poll())


class AboutWindowTest(unittest.TestCase):
    def test_about_is_a_centred_fixed_transient_dialog_each_time(self):
        # An encoder started by mistake stays running, so that it is seen.
        z = ZelvaneSession(extra_env={"ZELVANE_FAKE_SLEEP_MS": "60000"})
        self.addCleanup(z.close)
        workarea = [int(v) for v in re.findall(r"\d+", run("xprop", "-root", "_NET_WORKAREA").split("=", 1)[1])][:4]
        places = []
        for _ in range(3):
            self.assertTrue(wait_until(lambda: z.focused() == z.window), "the focus did not come back")
            z.key("alt+a")
            found = wait_until(lambda: visible_windows(ABOUT))
            self.assertEqual(len(found), 1)
            about = found[0]
            x, y, width, height = window_geometry(about)
            size = layouts.client_size("FrmAbout")
            self.assertEqual((width, height), size)
            hints = xprop(about, "WM_NORMAL_HINTS")
            self.assertIn("program specified minimum size: %d by %d" % size, hints)
            self.assertIn("program specified maximum size: %d by %d" % size, hints)
            self.assertIn(hex(z.window), xprop(about, "WM_TRANSIENT_FOR"))
            self.assertIn("_NET_WM_WINDOW_TYPE_DIALOG", atoms(about, "_NET_WM_WINDOW_TYPE"))
            motif = cardinals(about, "_MOTIF_WM_HINTS")
            self.assertFalse(motif[1] & (0x08 | 0x10), "minimise or maximise offered")
            self.assertFalse(atoms(about, "_NET_WM_ALLOWED_ACTIONS")
                             & {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_RESIZE"})
            left, right, top, bottom = wait_until(lambda: cardinals(about, "_NET_FRAME_EXTENTS"))
            frame_centre = (x - left + (left + width + right) / 2, y - top + (top + height + bottom) / 2)
            screen_centre = (workarea[0] + workarea[2] / 2, workarea[1] + workarea[3] / 2)
            self.assertLessEqual(abs(frame_centre[0] - screen_centre[0]), 1.5)
            self.assertLessEqual(abs(frame_centre[1] - screen_centre[1]), 1.5)
            places.append((x, y))
            # The main window takes no input while it is open: a click on OK
            # starts nothing. Zelvane handles the click before the Return that
            # closes the window, and starts an encoder at once, so once the
            # window is gone an encoder started by the click would be running.
            click_control(z.window, "MAIN", "Command1")
            self.assertTrue(wait_until(lambda: z.focused() == about), "the About window has no focus")
            z.key("Return")
            self.assertTrue(wait_until(lambda: not visible_windows(ABOUT)))
            self.assertEqual(children(z.proc.pid), [], "a click on the main window started the encoder")
            self.assertFalse(os.path.exists(z.record))
        self.assertEqual(places[1:], places[:1] * 2)
        self.assertTrue(wait_until(lambda: z.focused() == z.window), "the focus did not come back")


def writing_temporary(pid, folder, input_path):
    """Whether the process has its temporary output open in `folder`, with a
    name or none yet (O_TMPFILE)."""
    prefix = os.path.realpath(folder) + "/"
    try:
        fds = os.listdir(f"/proc/{pid}/fd")
    except OSError:
        return False
    for fd in fds:
        try:
            target = os.readlink(f"/proc/{pid}/fd/{fd}")
        except OSError:
            continue
        if target.startswith(prefix) and target != os.path.realpath(input_path):
            return True
    return False


class EndToEndTest(unittest.TestCase):
    def test_typed_name_enter_gives_the_morse_file_and_the_encoder_window(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        with open(os.path.join(folder.name, "my notes.txt"), "w") as f:
            f.write("SOS Paris\n73\n")
        z = ZelvaneSession(bin_dir=os.path.dirname(x11_support.ARGS.zelvane), cwd=folder.name)
        self.addCleanup(z.close)
        z.type("my notes.txt")
        z.key("Return")
        output = os.path.join(folder.name, "my notes.txt.morse")
        self.assertTrue(wait_until(lambda: os.path.exists(output)), "no .morse file")
        with open(output) as f:
            self.assertEqual(f.read(), "... --- ... / .--. .- .-. .. ...\n--... ...--\n")
        windows = wait_until(lambda: visible_windows(ENCODER + " - my notes.txt"))
        self.assertEqual(len(windows), 1, "the encoder's window did not come up")
        self.assertTrue(wait_until(lambda: z.focused() == windows[0]), "the encoder's window does not have the focus")
        self.assertIn(startup_wm_class(x11_support.ARGS.tavik_desktop_file), wm_class(windows[0]))
        z.key("Return")
        self.assertTrue(wait_until(lambda: not visible_windows(ENCODER + " - my notes.txt")))
        self.assertIsNone(z.proc.poll())
        self.assertEqual(sorted(os.listdir(folder.name)), ["my notes.txt", "my notes.txt.morse"])

    def test_empty_name_shows_the_usage_in_the_encoders_window(self):
        z = ZelvaneSession(bin_dir=os.path.dirname(x11_support.ARGS.zelvane))
        self.addCleanup(z.close)
        z.key("Return")
        windows = wait_until(lambda: visible_windows(ENCODER))
        self.assertEqual(len(windows), 1, "the encoder showed no window for a missing name")
        self.assertTrue(wait_until(lambda: z.focused() == windows[0]), "the encoder's window does not have the focus")
        z.key("Return")
        self.assertTrue(wait_until(lambda: not visible_windows(ENCODER)))

    def test_close_while_the_read_waits_ends_the_encoder(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        fifo = os.path.join(folder.name, "pipe")
        os.mkfifo(fifo)
        encoder = os.path.join(os.path.dirname(x11_support.ARGS.zelvane), "TAVIK.EXE")
        env = {k: v for k, v in os.environ.items() if k != "QT_QPA_PLATFORM"}
        proc = subprocess.Popen([encoder, fifo], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: proc.poll() is None and (proc.kill(), proc.wait()))
        windows = wait_until(lambda: visible_windows(ENCODER + " - pipe"))
        self.assertEqual(len(windows), 1)
        run("xdotool", "windowactivate", "--sync", str(windows[0]))
        run("xdotool", "key", "--clearmodifiers", "Escape")
        try:
            status = proc.wait(x11_support.TIMEOUT)
        except subprocess.TimeoutExpired:
            status = None
        self.assertEqual(status, 1, "the encoder did not end when its window was closed")
        self.assertEqual(os.listdir(folder.name), ["pipe"])

    def test_x_server_dying_mid_run_leaves_no_temporary_output(self):
        # An X server of its own, killed while the encoder writes (a logout).
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp"], pass_fds=(write_end,),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Ended with SIGTERM, as at a logout: it then removes its socket and lock in /tmp.
        self.addCleanup(lambda: xvfb.poll() is None and (xvfb.terminate(), xvfb.wait()))
        os.close(write_end)
        with os.fdopen(read_end) as f:
            display = ":" + f.readline().strip()
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        fifo = os.path.join(folder.name, "pipe")
        os.mkfifo(fifo)
        encoder = os.path.join(os.path.dirname(x11_support.ARGS.zelvane), "TAVIK.EXE")
        env = {k: v for k, v in os.environ.items() if k not in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY")}
        env["DISPLAY"] = display
        proc = subprocess.Popen([encoder, fifo], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: proc.poll() is None and (proc.kill(), proc.wait()))
        with open(fifo, "wb") as writer:
            writer.write(b"sos sos\n" * 100000)
            self.assertTrue(wait_until(lambda: writing_temporary(proc.pid, folder.name, fifo)), "no temporary output")
            xvfb.terminate()
            xvfb.wait()
            try:
                proc.wait(x11_support.TIMEOUT)
            except subprocess.TimeoutExpired:
                self.fail("the encoder did not end with its X server")
        self.assertEqual(os.listdir(folder.name), ["pipe"])


class UnusableScaleTest(unittest.TestCase):
    """A scale setting the toolkit cannot work with (0 gave a window of one
    pixel, never shown, and a process that never ended; -1 a crash) is left
    out with one line on stderr, in both programs."""

    SETTINGS = (("QT_SCALE_FACTOR", "0"), ("QT_SCALE_FACTOR", "-1"), ("QT_SCALE_FACTOR", "nan"),
                ("QT_SCREEN_SCALE_FACTORS", "1e9"))

    def check_warning(self, stderr, program, variable, value):
        lines = [line for line in stderr.splitlines() if variable in line]
        self.assertEqual(len(lines), 1, stderr)
        self.assertRegex(lines[0], "^" + re.escape(f"{program}: {variable}={value} ignored: "))

    def test_zelvane(self):
        for variable, value in self.SETTINGS:
            with self.subTest(f"{variable}={value}"):
                z = ZelvaneSession(extra_env={variable: value})
                try:
                    self.assertEqual(window_geometry(z.window)[2:], layouts.client_size("MAIN"))
                    z.key("alt+x")
                    self.assertEqual(z.wait_exit(), 0)
                    self.check_warning(z.proc.stderr.read().decode(), "zelvane", variable, value)
                finally:
                    z.close()

    def test_encoder(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        name = os.path.join(folder.name, "notes.txt")
        with open(name, "w", encoding="utf-8") as f:
            f.write("sos\n")
        encoder = os.path.join(os.path.dirname(x11_support.ARGS.zelvane), "TAVIK.EXE")
        for variable, value in self.SETTINGS:
            with self.subTest(f"{variable}={value}"):
                env = {k: v for k, v in os.environ.items() if k != "QT_QPA_PLATFORM"}
                env[variable] = value
                proc = subprocess.Popen([encoder, name], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                try:
                    wait_until(lambda: proc.poll() is not None or visible_windows(ENCODER + " - notes.txt"))
                    windows = visible_windows(ENCODER + " - notes.txt")
                    self.assertTrue(windows and proc.poll() is None, f"no window (exit status {proc.poll()})")
                    width, height = window_geometry(windows[0])[2:]
                    self.assertTrue(100 < width < 2000 and 50 < height < 2000, (width, height))
                    # Escape while the work runs cancels it (status 1), and a
                    # loaded machine shows the window before the result: the
                    # window grows to show the Morse text (120 dialog units
                    # high, some 225 pixels at the reference font, which the
                    # ignored settings leave) once the result is there.
                    self.assertTrue(wait_until(lambda: window_geometry(windows[0])[3] >= 250),
                                    f"no result shown: the window is {window_geometry(windows[0])[2:]}")
                    run("xdotool", "windowactivate", "--sync", str(windows[0]))
                    run("xdotool", "key", "--clearmodifiers", "Escape")
                    self.assertEqual(proc.wait(x11_support.TIMEOUT), 0)
                    self.check_warning(proc.stderr.read().decode(), "TAVIK.EXE", variable, value)
                finally:
                    if proc.poll() is None:
                        proc.kill()
                        proc.wait()
                    proc.stderr.close()


class CommandLineTest(unittest.TestCase):
    """Zelvane takes no arguments: given some, it says so in one line and
    starts as usual, and none of them reaches the toolkit as an option. The
    encoder takes its arguments as the file's name, and none as an option."""

    @staticmethod
    def fifo_has_reader(path):
        try:
            os.close(os.open(path, os.O_WRONLY | os.O_NONBLOCK))
            return True
        except OSError:
            return False

    @staticmethod
    def windows_of(pid):
        proc = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], capture_output=True, text=True)
        return [int(w) for w in proc.stdout.split()]

    def start(self, program, arguments, fifo=None, cwd=None):
        """Starts `program` on X; returns it and its window, once the window
        is up, the program has ended, or it opened `fifo`."""
        env = {k: v for k, v in os.environ.items() if k != "QT_QPA_PLATFORM"}
        env["PATH"] = x11_support.ARGS.fake_bin + ":" + env.get("PATH", "")
        proc = subprocess.Popen([program, *arguments], env=env, cwd=cwd, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, text=True)
        self.addCleanup(lambda: proc.poll() is None and (proc.kill(), proc.wait()))
        self.addCleanup(proc.stderr.close)
        wait_until(lambda: proc.poll() is not None or (fifo and self.fifo_has_reader(fifo))
                   or self.windows_of(proc.pid), x11_support.START_TIMEOUT)
        if fifo:
            self.assertFalse(self.fifo_has_reader(fifo), f"{arguments}: the toolkit opened {fifo}")
        windows = self.windows_of(proc.pid)
        self.assertTrue(windows, f"{arguments}: no window on this display (exit status {proc.poll()})")
        return proc, windows[0]

    def test_zelvane_hands_no_argument_to_the_toolkit(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        style = os.path.join(folder.name, "style.qss")
        os.mkfifo(style)
        rows = (["-qwindowtitle", "Hacked", "-reverse"], ["-platform", "offscreen"], ["-display", ":9876"],
                ["-stylesheet", style], ["notes.txt"])
        for arguments in rows:
            with self.subTest(" ".join(arguments)):
                proc, window = self.start(x11_support.ARGS.zelvane, arguments, fifo=style)
                self.assertEqual(run("xdotool", "getwindowname", str(window)).strip(), MAIN)
                self.assertEqual(window_geometry(window)[2:], layouts.client_size("MAIN"))
                run("xdotool", "windowactivate", "--sync", str(window))
                run("xdotool", "key", "--clearmodifiers", "alt+x")
                self.assertEqual(proc.wait(x11_support.TIMEOUT), 0)
                # Zelvane's own word, once; beside it the toolkit may log what
                # it finds of the session (Qt 6.11: no desktop portal on the
                # bus), in lines of its logging categories.
                lines = [line for line in proc.stderr.read().splitlines() if not re.match(r"qt\.[\w.]+: ", line)]
                self.assertEqual(len(lines), 1, f"expected one line of Zelvane's on stderr, saw {lines}")
                self.assertRegex(lines[0], r"^zelvane: .*argument")

    def test_encoder_takes_its_arguments_as_the_name(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        encoder = os.path.join(os.path.dirname(x11_support.ARGS.zelvane), "TAVIK.EXE")
        for arguments in (["-reverse"], ["-qwindowtitle", "Hacked"], ["-platform", "offscreen"]):
            name = " ".join(arguments)
            with self.subTest(name):
                with open(os.path.join(folder.name, name), "w") as f:
                    f.write("sos\n")
                proc, window = self.start(encoder, arguments, cwd=folder.name)
                self.assertTrue(wait_until(lambda: run("xdotool", "getwindowname", str(window)).strip()
                                           == ENCODER + " - " + name),
                                run("xdotool", "getwindowname", str(window)))
                # The window may come before the result on a loaded machine.
                output = os.path.join(folder.name, name + ".morse")
                self.assertTrue(wait_until(lambda: os.path.exists(output)), f"no {output}")
                with open(output) as f:
                    self.assertEqual(f.read(), "... --- ...\n")
                run("xdotool", "windowactivate", "--sync", str(window))
                run("xdotool", "key", "--clearmodifiers", "Escape")
                self.assertEqual(proc.wait(x11_support.TIMEOUT), 0)


class PidsCgroup:
    """A cgroup of the pids controller (cgroup v2 or v1) whose tasks, threads
    included, are at most `limit`; root only. `path` is None where there is
    none to be made."""

    def __init__(self, limit):
        self.path = None
        if os.geteuid() != 0:
            return
        with open("/proc/self/mountinfo") as f:
            mounts = [line.split() for line in f]
        for fields in mounts:
            dash = fields.index("-")
            kind, options, point = fields[dash + 1], fields[dash + 3].split(","), fields[4]
            try:
                if kind == "cgroup2":
                    with open(os.path.join(point, "cgroup.controllers")) as f:
                        if "pids" not in f.read().split():
                            continue
                    with open(os.path.join(point, "cgroup.subtree_control"), "w") as f:
                        f.write("+pids")
                elif kind != "cgroup" or "pids" not in options:
                    continue
                path = os.path.join(point, f"zelvane-test-{os.getpid()}-{limit}")
                os.mkdir(path)
                with open(os.path.join(path, "pids.max"), "w") as f:
                    f.write(str(limit))
                self.path = path
                return
            except OSError:
                continue

    def enter(self):
        """Moves the calling process into it: a child's preexec_fn."""
        with open(os.path.join(self.path, "cgroup.procs"), "w") as f:
            f.write("0")

    def remove(self):
        if self.path:
            os.rmdir(self.path)


class FewThreadsTest(unittest.TestCase):
    """Where few threads can be had (a cgroup's pids.max, the user's process
    limit), the encoder shows its window with the result or, where the
    toolkit would not come up, says so in one line and reports on the
    console: it never aborts or hangs, and the .morse file is written."""

    def test_encoder_at_a_low_pids_max(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        name = os.path.join(folder.name, "a.txt")
        encoder = os.path.join(os.path.dirname(x11_support.ARGS.zelvane), "TAVIK.EXE")
        env = {k: v for k, v in os.environ.items() if k != "QT_QPA_PLATFORM"}
        for limit in (1, 2, 3, 4, 64):
            with self.subTest(f"pids.max {limit}"):
                cgroup = PidsCgroup(limit)
                if not cgroup.path:
                    self.skipTest("needs root and a writable pids cgroup controller (v1 or v2)")
                self.addCleanup(cgroup.remove)
                with open(name, "w") as f:
                    f.write("sos\n" * 10)
                if os.path.exists(name + ".morse"):
                    os.remove(name + ".morse")
                proc = subprocess.Popen([encoder, name], env=env, preexec_fn=cgroup.enter, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)
                self.addCleanup(lambda proc=proc: proc.poll() is None and (proc.kill(), proc.wait()))
                windows = wait_until(lambda: proc.poll() is not None or visible_windows(ENCODER + " - a.txt"),
                                     x11_support.START_TIMEOUT)
                if proc.poll() is None:
                    self.assertTrue(windows, f"neither a window nor an end at pids.max {limit}")
                    # Closed before its result, the window would end the work.
                    self.assertTrue(wait_until(lambda: os.path.exists(name + ".morse")), "no .morse file")
                    run("xdotool", "windowactivate", "--sync", str(windows[0]))
                    run("xdotool", "key", "--clearmodifiers", "Escape")
                out, err = proc.communicate(timeout=x11_support.TIMEOUT)
                self.assertEqual(proc.returncode, 0, f"pids.max {limit}: {err}")
                if windows is True:  # it ended without a window: one line says why
                    self.assertLess(limit, 64, "no window with threads enough")
                    lines = err.splitlines()
                    self.assertEqual(len(lines), 1, f"expected one line on stderr, saw {lines}")
                    self.assertRegex(lines[0], r"^TAVIK.EXE: cannot open its window \(.+\), reporting here$")
                    self.assertIn("10 lines", out)
                with open(name + ".morse") as f:
                    self.assertEqual(f.read(), "... --- ...\n" * 10)


class SilentBusTest(unittest.TestCase):
    """A session bus or accessibility bus that takes connections and never
    answers held the window back for minutes (the accessibility bridge waits
    25 s for each reply); now it is left out with one line on stderr."""

    # Well below the wait on a silent bus (67 s and more), well above a start.
    BOUND = 50.0

    def silent_bus(self):
        folder = tempfile.mkdtemp()  # 0700, as a runtime folder is
        self.addCleanup(lambda: shutil.rmtree(folder, ignore_errors=True))
        path = os.path.join(folder, "bus")
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        server.bind(path)
        server.listen(16)
        held = []

        def accept():
            while True:
                try:
                    held.append(server.accept()[0])
                except OSError:
                    return

        threading.Thread(target=accept, daemon=True).start()

        def close():
            server.shutdown(socket.SHUT_RDWR)
            server.close()
            for connection in held:
                connection.close()

        self.addCleanup(close)
        return "unix:path=" + path

    def test_window_comes_up_without_waiting_for_a_silent_bus(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        name = os.path.join(folder.name, "notes.txt")
        with open(name, "w") as f:
            f.write("sos\n")
        zelvane = x11_support.ARGS.zelvane
        encoder = os.path.join(os.path.dirname(zelvane), "TAVIK.EXE")
        # The third: no session bus named, and a silent one where libdbus
        # then looks, $XDG_RUNTIME_DIR/bus.
        for variable in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
            for program, arguments, title in ((zelvane, [], MAIN), (encoder, [name], ENCODER + " - notes.txt")):
                with self.subTest(f"{os.path.basename(program)}, {variable}"):
                    env = {k: v for k, v in os.environ.items() if k != "QT_QPA_PLATFORM"}
                    address = self.silent_bus()
                    if variable == "XDG_RUNTIME_DIR":
                        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
                        env[variable] = os.path.dirname(address[len("unix:path="):])
                    else:
                        env[variable] = address
                    if os.path.exists(name + ".morse"):
                        os.remove(name + ".morse")
                    proc = subprocess.Popen([program, *arguments], env=env, stdout=subprocess.DEVNULL,
                                            stderr=subprocess.PIPE, text=True)
                    try:
                        windows = wait_until(lambda: proc.poll() is not None or visible_windows(title), self.BOUND)
                        self.assertTrue(windows and proc.poll() is None,
                                        f"no window within {self.BOUND} s (exit status {proc.poll()})")
                        if program == encoder:  # closed before its result, the window would end the work
                            self.assertTrue(wait_until(lambda: os.path.exists(name + ".morse")), "no .morse file")
                        run("xdotool", "windowactivate", "--sync", str(windows[0]))
                        run("xdotool", "key", "--clearmodifiers", "alt+x" if program == zelvane else "Escape")
                        self.assertEqual(proc.wait(x11_support.TIMEOUT), 0)
                        lines = [line for line in proc.stderr.read().splitlines() if variable in line]
                        self.assertEqual(len(lines), 1, f"expected one line naming {variable}, saw {lines}")
                    finally:
                        if proc.poll() is None:
                            proc.kill()
                            proc.wait()
                        proc.stderr.close()


class NoDisplayTest(unittest.TestCase):
    def check_one_line_and_status_1(self, env, *names):
        proc = subprocess.run([x11_support.ARGS.zelvane], env=env, capture_output=True, text=True, timeout=20)
        self.assertEqual(proc.returncode, 1)
        lines = proc.stderr.strip().splitlines()
        self.assertEqual(len(lines), 1, proc.stderr)
        self.assertRegex(lines[0], r"^zelvane: cannot open a window: ")
        for name in names:
            self.assertIn(name, lines[0])

    @staticmethod
    def environment(**values):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        env.update(values)
        return env

    def test_no_display_set(self):
        self.check_one_line_and_status_1(self.environment(), "DISPLAY", "WAYLAND_DISPLAY")

    def test_display_unreachable(self):
        self.check_one_line_and_status_1(self.environment(DISPLAY=":9876"), "DISPLAY=:9876")

    def test_wayland_display_unreachable(self):
        self.check_one_line_and_status_1(self.environment(WAYLAND_DISPLAY="wayland-nothing"),
                                         "WAYLAND_DISPLAY=wayland-nothing", "DISPLAY is not set")

    def test_both_unreachable(self):
        self.check_one_line_and_status_1(self.environment(DISPLAY=":9876", WAYLAND_DISPLAY="wayland-nothing"),
                                         "DISPLAY=:9876", "WAYLAND_DISPLAY=wayland-nothing")


if __name__ == "__main__":
    run_tests(extra_arguments=(("--panel", str), ("--desktop-file", str), ("--tavik-desktop-file", str)),
              tools=("xdotool", "xprop", "xwininfo", "wmctrl", "xclip"))
