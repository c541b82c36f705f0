#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Zelvane developers
# SPDX-License-Identifier: MIT
"""Zelvane on a real X server with a real window manager (scripts/with-x):
what only a window system shows, and how the program starts and ends as a
process. Drives it with xdotool and wmctrl; reads the windows with xprop."""

import argparse
import os
import re
import signal
import subprocess
import sys
import tempfile
import time
import unittest

ARGS = None
SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def run(*command, check=True):
    return subprocess.run(command, check=check, capture_output=True, text=True).stdout


def xprop(window, *props):
    return run("xprop", "-id", str(window), *props)


def wait_until(predicate, timeout=10.0, interval=0.05):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    return predicate()


def visible_windows(title):
    # xdotool gives up when a window it looks at goes away meanwhile: try again.
    for _ in range(5):
        proc = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^" + re.escape(title) + "$"],
                              capture_output=True, text=True)
        if proc.returncode == 0 or not proc.stderr.strip():
            return [int(w) for w in proc.stdout.split()]
        time.sleep(0.05)
    return [int(w) for w in proc.stdout.split()]


def window_geometry(window):
    """Client area in root coordinates: (x, y, width, height)."""
    out = run("xwininfo", "-id", str(window))
    get = lambda key: int(re.search(key + r":\s+(-?\d+)", out).group(1))
    return (get("Absolute upper-left X"), get("Absolute upper-left Y"), get("Width"), get("Height"))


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
        found = wait_until(lambda: visible_windows("Zelvane"))
        if not found:
            self.close()
            raise AssertionError("the main window did not appear")
        self.window = found[0]
        # Keys typed from here on reach the window: wait for the focus.
        wait_until(lambda: self.focused() == self.window, 5)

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

    def wait_exit(self, timeout=10.0):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def read_record(self, timeout=10.0):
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


class MainWindowTest(unittest.TestCase):
    def setUp(self):
        self.z = ZelvaneSession()
        self.addCleanup(self.z.close)

    def test_fixed_size_hints_and_no_maximise(self):
        w = self.z.window
        self.assertEqual(window_geometry(w)[2:], (273, 79))
        hints = xprop(w, "WM_NORMAL_HINTS")
        self.assertIn("program specified minimum size: 273 by 79", hints)
        self.assertIn("program specified maximum size: 273 by 79", hints)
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
        time.sleep(0.3)
        self.assertEqual(window_geometry(w)[2:], (273, 79))
        self.assertIn('"Zelvane"', xprop(w, "_NET_WM_NAME"))
        self.assertIn('"zelvane", "zelvane"', xprop(w, "WM_CLASS"))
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

    def test_focus_at_start_and_enter_launches(self):
        self.assertTrue(wait_until(lambda: self.z.focused() == self.z.window, 5), "no focus at start")
        self.z.type("my notes.txt")
        self.z.key("Return")
        record = self.z.read_record()
        self.assertIsNotNone(record, "the encoder was not started")
        self.assertEqual(record["argv"], ["TAVIK.EXE", "my", "notes.txt"])

    def test_escape_does_nothing(self):
        self.z.key("Escape")
        time.sleep(0.5)
        self.assertIsNone(self.z.proc.poll())
        self.assertEqual(visible_windows("Zelvane"), [self.z.window])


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
        z = ZelvaneSession(extra_env={"ZELVANE_FAKE_SLEEP_MS": "4000"})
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


class ErrorBoxTest(unittest.TestCase):
    def test_error_box_is_modal_above_and_leaves_the_window_as_it_was(self):
        z = ZelvaneSession(path_first=False)
        self.addCleanup(z.close)
        z.type("missing.txt")
        z.key("Return")
        boxes = wait_until(lambda: visible_windows("ERROR"))
        self.assertEqual(len(boxes), 1)
        box = boxes[0]
        self.assertTrue(wait_until(lambda: "_NET_WM_STATE_ABOVE" in atoms(box, "_NET_WM_STATE"), 3))
        self.assertIn("_NET_WM_STATE_MODAL", atoms(box, "_NET_WM_STATE"))
        self.assertIn(hex(z.window), xprop(box, "WM_TRANSIENT_FOR"))
        self.assertNotIn("_NET_WM_ACTION_MAXIMIZE_HORZ", atoms(box, "_NET_WM_ALLOWED_ACTIONS"))
        # The main window takes no input meanwhile.
        x, y, _, _ = window_geometry(z.window)
        run("xdotool", "mousemove", str(x + 236), str(y + 60), "click", "1")
        time.sleep(0.3)
        self.assertEqual(visible_windows("About Zelvane "), [])
        run("xdotool", "windowactivate", "--sync", str(box), check=False)
        z.key("Return")
        self.assertTrue(wait_until(lambda: not visible_windows("ERROR")))
        # Once more: one box per press.
        z.key("Return")
        self.assertEqual(len(wait_until(lambda: visible_windows("ERROR"))), 1)
        z.key("Return")
        self.assertTrue(wait_until(lambda: not visible_windows("ERROR")))
        self.assertIsNone(z.proc.poll())


class AboutWindowTest(unittest.TestCase):
    def test_about_is_a_centred_fixed_transient_dialog_each_time(self):
        z = ZelvaneSession()
        self.addCleanup(z.close)
        workarea = [int(v) for v in re.findall(r"\d+", run("xprop", "-root", "_NET_WORKAREA").split("=", 1)[1])][:4]
        places = []
        for _ in range(3):
            z.key("alt+a")
            found = wait_until(lambda: visible_windows("About Zelvane "))
            self.assertEqual(len(found), 1)
            about = found[0]
            x, y, width, height = window_geometry(about)
            self.assertEqual((width, height), (274, 63))
            hints = xprop(about, "WM_NORMAL_HINTS")
            self.assertIn("program specified minimum size: 274 by 63", hints)
            self.assertIn("program specified maximum size: 274 by 63", hints)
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
            # The main window takes no input while it is open.
            mx, my, _, _ = window_geometry(z.window)
            run("xdotool", "mousemove", str(mx + 108), str(my + 60), "click", "1")
            time.sleep(0.2)
            self.assertFalse(os.path.exists(z.record))
            z.key("Return")
            self.assertTrue(wait_until(lambda: not visible_windows("About Zelvane ")))
        self.assertEqual(places[1:], places[:1] * 2)
        self.assertTrue(wait_until(lambda: z.focused() == z.window, 5), "the focus did not come back")


class EndToEndTest(unittest.TestCase):
    def test_typed_name_enter_gives_the_morse_file_and_the_encoder_window(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        with open(os.path.join(folder.name, "my notes.txt"), "w") as f:
            f.write("SOS Paris\n73\n")
        z = ZelvaneSession(bin_dir=os.path.dirname(ARGS.zelvane), cwd=folder.name)
        self.addCleanup(z.close)
        z.type("my notes.txt")
        z.key("Return")
        output = os.path.join(folder.name, "my notes.txt.morse")
        self.assertTrue(wait_until(lambda: os.path.exists(output)), "no .morse file")
        with open(output) as f:
            self.assertEqual(f.read(), "... --- ... / .--. .- .-. .. ...\n--... ...--\n")
        windows = wait_until(lambda: visible_windows("TAVIK.EXE - my notes.txt"))
        self.assertEqual(len(windows), 1, "the encoder's window did not come up")
        self.assertTrue(wait_until(lambda: z.focused() == windows[0]), "the encoder's window does not have the focus")
        z.key("Return")
        self.assertTrue(wait_until(lambda: not visible_windows("TAVIK.EXE - my notes.txt")))
        self.assertIsNone(z.proc.poll())
        self.assertEqual(sorted(os.listdir(folder.name)), ["my notes.txt", "my notes.txt.morse"])


class NoDisplayTest(unittest.TestCase):
    def check_one_line_and_status_1(self, env, *names):
        proc = subprocess.run([ARGS.zelvane], env=env, capture_output=True, text=True, timeout=20)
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


if __name__ == "__main__":
    run_tests()
