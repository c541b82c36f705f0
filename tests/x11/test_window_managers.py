#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Zelvane developers
# SPDX-License-Identifier: MIT
"""Zelvane under the X11 window managers Debian packages, each on an X server
of its own (run under scripts/with-x, for the D-Bus session and a private
HOME): the windows keep their size after the manager's own maximise and
full-screen keys and after the requests a pager sends; About and ERROR stay
out of the task bar and the pager; the ERROR box leaves no state behind on
the main window; and the encoder started after it comes up focused, above
the main window. A manager that is not installed is skipped, with the
package to install (in CI it fails). Each row prints what the manager did.
The last row is a manager of the tests' own (state_only_manager.cpp), for
what none of them does: it gives a large state back and leaves the window
large."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

# The helpers are imported from the source tree: write no byte code there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import x11_support as x  # noqa: E402
from x11_support import (atoms, read, run, stop, visible_windows, wait_until, window_geometry,  # noqa: E402
                         window_manager_running, xprop)

MAXIMISED = {"_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_MAXIMIZED_VERT"}
LARGE = MAXIMISED | {"_NET_WM_STATE_FULLSCREEN"}
SKIP = {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}
MODAL = "_NET_WM_STATE_MODAL"
# The Motif hints' resize and maximise function bits, and the resize
# handles' and maximise button's decoration bits.
MOTIF_RESIZING = ((1, 0x02 | 0x10, "the resize or maximise function"), (2, 0x04 | 0x40, "resize handles or a maximise button"))
STACKING = {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_BELOW", "_NET_WM_STATE_STAYS_ON_TOP"}
# The states a pager or a task bar asks for (as wmctrl -b names them).
MAXIMISE = "maximized_vert,maximized_horz"
FULL_SCREEN = "fullscreen"


def fluxbox_home(home):
    # The style's wallpaper needs a program fluxbox does not depend on; without
    # it fluxbox shows a message window that takes the focus.
    os.makedirs(os.path.join(home, ".fluxbox"))
    with open(os.path.join(home, ".fluxbox", "overlay"), "w") as f:
        f.write("background: none\n")


def i3_home(home):
    # Debian's own configuration, without what starts other programs (the
    # first-run wizard, the bar), so that nothing else takes the focus, and
    # without its Alt+A, which would keep the key from About.
    with open("/etc/i3/config") as f:
        config = re.sub(r"^bar \{.*?^\}", "", f.read(), flags=re.S | re.M)
    config = "\n".join(line for line in config.splitlines()
                       if not line.startswith("exec ") and not line.startswith("bindsym Mod1+a "))
    os.makedirs(os.path.join(home, ".config", "i3"))
    with open(os.path.join(home, ".config", "i3", "config"), "w") as f:
        f.write(config + "\n")


def fvwm3_home(home):
    # The focus given to a new window, as the other managers give it (fvwm3's
    # own follows the pointer); none of the modules Debian's configuration
    # starts, which take the focus while they come up.
    os.makedirs(os.path.join(home, ".fvwm"))
    with open(os.path.join(home, ".fvwm", "config"), "w") as f:
        f.write("Style * ClickToFocus, FPGrabFocus\n")


def ctwm_home(home):
    # Without it ctwm waits for the user to place each new window with the
    # mouse, and its focus follows the pointer; the X server's own font, as
    # Xvfb has no other.
    with open(os.path.join(home, ".ctwmrc"), "w") as f:
        f.write("RandomPlacement\nClickToFocus\nDecorateTransients\n"
                + "".join(f'{kind}Font "fixed"\n' for kind in ("Title", "Resize", "Menu", "Icon", "IconManager")))


class Manager:
    """A manager's row: `command` a list, or a function that gives it once
    the arguments are read; `package` None for one built with the tests."""

    def __init__(self, name, command, package, keys=(), home=None, env=None, probe=None, places_dialogs=False,
                 keeps_maximised=False, ignores_state_requests=False, refocuses=True, lists_stacking=True):
        self.name = name
        self.command = command
        self.package = package
        self.keys = keys  # the manager's own maximise and full-screen keys
        self.home = home
        self.env = env or {}
        # The harmless state manager_done asks for, where the first one the
        # manager supports is not applied on request.
        self.probe = probe
        # The manager's own policies, recorded, not fought: it places a
        # dialog itself; it keeps a maximised state it was asked to remove.
        self.places_dialogs = places_dialogs
        self.keeps_maximised = keeps_maximised
        # It applies no request to change a window's state (so no state is
        # imposed on a request, and none asked for again comes back): it
        # keeps the states a window has when mapped that it knows, and drops
        # the others (pekwm 0.1.18: the modal state).
        self.ignores_state_requests = ignores_state_requests
        # It gives the focus to no window when a dialog closes: the user
        # clicks the main window (ctwm).
        self.refocuses = refocuses
        # Its _NET_CLIENT_LIST_STACKING lists every window (ctwm 4.0 lists
        # the first one alone).
        self.lists_stacking = lists_stacking


MANAGERS = (
    Manager("fluxbox", ["fluxbox"], "fluxbox", ("alt+F10", "alt+F11"), home=fluxbox_home),
    Manager("icewm", ["icewm"], "icewm", ("alt+F10", "alt+F11")),
    Manager("openbox", ["openbox", "--sm-disable"], "openbox"),
    Manager("xfwm4", ["xfwm4", "--compositor=off"], "xfwm4", ("alt+F10", "alt+F11")),
    # With its Breeze title bars, as Plasma draws them; without compositing,
    # which Xvfb would do in software, slowly.
    Manager("kwin_x11", ["kwin_x11"], "kwin-x11", env={"KWIN_COMPOSE": "N"}),
    Manager("metacity", ["metacity", "--sm-disable"], "metacity", ("alt+F10",)),
    # A tiling manager: it centres a floating dialog's client area itself.
    Manager("i3", ["i3"], "i3-wm", ("alt+f",), home=i3_home, places_dialogs=True),
    # awesome 4.3 applies no request to remove a maximised state (its merge
    # of the two states' requests drops a removal), so the state stays; it
    # honours the size hints, so the size holds.
    # It centres a dialog in its own screen area itself.
    Manager("awesome", ["awesome"], "awesome", ("super+m", "super+f"), keeps_maximised=True, places_dialogs=True),
    # fvwm3 lists the skip-pager state but applies no request for it.
    Manager("fvwm3", ["fvwm3"], "fvwm3", home=fvwm3_home, probe="_NET_WM_STATE_STICKY"),
    Manager("blackbox", ["blackbox"], "blackbox"),
    # Window Maker and pekwm are not in the table: under load Zelvane's main
    # thread was seen waiting for ever on a reply asked from its window-state
    # filter under both (docs/x11-and-wayland.md), and a row that fails at
    # random proves nothing. ZELVANE_WINDOW_MANAGERS cannot name them.
    # twm's descendant, which speaks EWMH (twm itself names no states).
    Manager("ctwm", ["ctwm", "-W"], "ctwm", home=ctwm_home, refocuses=False, probe="_NET_WM_STATE_ABOVE",
            lists_stacking=False),
    # The tests' own: it gives a large state back when asked and leaves the
    # window large, so that Zelvane must put its size back itself.
    Manager("state-only", lambda: [x.ARGS.state_only_manager], None),
)


def command(manager):
    return manager.command() if callable(manager.command) else manager.command


class StateSpy:
    """The values of a window's _NET_WM_STATE that xprop -spy reads, for the
    report: one that lasts shorter than its reading is missed."""

    def __init__(self, window):
        self.seen = []
        self.proc = subprocess.Popen(["xprop", "-spy", "-id", str(window), "_NET_WM_STATE"], stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True)
        self.thread = threading.Thread(target=self.read, daemon=True)
        self.thread.start()
        # The first line, the value at the start, comes once it listens.
        wait_until(lambda: self.seen or self.proc.poll() is not None)

    def read(self):
        for line in self.proc.stdout:
            self.seen.append(set(re.findall(r"_NET_WM_STATE_[A-Z_]+", line)))

    def large_states_seen(self):
        return set().union(*self.seen) & LARGE if self.seen else set()

    def stop(self):
        self.proc.terminate()
        self.proc.wait()
        self.thread.join()
        self.proc.stdout.close()


class ManagerDisplay:
    """An X server of its own with the manager running on it; DISPLAY names it
    meanwhile."""

    def __init__(self, test, manager):
        self.manager = manager
        self.folder = tempfile.mkdtemp()
        test.addCleanup(shutil.rmtree, self.folder, True)
        display_file = os.path.join(self.folder, "display")
        with open(display_file, "w") as out:
            # -noreset: a server that resets when its last client leaves
            # refuses the next one meanwhile.
            self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(out.fileno()), "-screen", "0", "1280x1024x24",
                                          "-nolisten", "tcp", "-noreset"], pass_fds=(out.fileno(),),
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        test.addCleanup(stop, self.xvfb)
        if not wait_until(lambda: read(display_file).endswith("\n"), x.START_TIMEOUT):
            raise AssertionError("Xvfb did not start")
        saved = os.environ["DISPLAY"]
        test.addCleanup(os.environ.__setitem__, "DISPLAY", saved)
        os.environ["DISPLAY"] = ":" + read(display_file).strip()
        if not wait_until(lambda: subprocess.run(["xprop", "-root", "-len", "0", "_NET_SUPPORTED"],
                                                 capture_output=True).returncode == 0, x.START_TIMEOUT):
            raise AssertionError("Xvfb does not answer")
        # A key held longer than the repeat delay, as on a loaded machine,
        # would press OK twice.
        run("xset", "r", "off")
        home = os.path.join(self.folder, "home")
        os.mkdir(home)
        if manager.home:
            manager.home(home)
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), **manager.env)
        self.log = os.path.join(self.folder, "manager.log")
        with open(self.log, "w") as log:
            self.proc = subprocess.Popen(command(manager), env=env, stdin=subprocess.DEVNULL, stdout=log,
                                         stderr=subprocess.STDOUT)
        test.addCleanup(stop, self.proc)
        if not wait_until(lambda: self.proc.poll() is not None or self.running(), x.START_TIMEOUT):
            raise AssertionError(f"{manager.name} did not take over the screen:\n" + read(self.log))
        if self.proc.poll() is not None:
            raise AssertionError(f"{manager.name} ended (status {self.proc.poll()}):\n" + read(self.log))
        if not x.wait_for_window_manager():
            raise AssertionError(f"{manager.name} took no window over:\n" + read(self.log))
        supported = run("xprop", "-root", "_NET_SUPPORTED", check=False)
        self.supported = set(re.findall(r"_NET_[A-Z_]+", supported.split("=", 1)[-1]))

    @staticmethod
    def running():
        return window_manager_running()


def manager_done(display, main):
    """Returns once the manager has handled every request sent before, about
    any window: it handles them in order, so a harmless one sent now (a state
    of the main window on, then off) and seen applied means that the earlier
    ones are done too. A manager that applies no state request has nothing
    to be done."""
    if display.manager.ignores_state_requests:
        return
    state = display.manager.probe or next(s for s in ("_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_STICKY")
                                          if s in display.supported)
    for action, present in (("add", True), ("remove", False)):
        run("wmctrl", "-i", "-r", str(main), "-b", action + "," + state[len("_NET_WM_STATE_"):].lower())
        if not wait_until(lambda: (state in atoms(main, "_NET_WM_STATE")) == present):
            raise AssertionError("the window manager does not answer")


def one_window(test, title, what):
    """The one visible window of that title. Under fluxbox xdotool was seen
    to find two for a moment, once under a loaded machine: wait for one."""
    found = wait_until(lambda: len(visible_windows(title)) == 1 and visible_windows(title))
    if not found:
        count = len(visible_windows(title))
        # Where the keys went: the X server's focus, and the manager's view.
        holder = x.ZelvaneSession.focused()
        active = run("xprop", "-root", "_NET_ACTIVE_WINDOW", check=False).strip()
        windows = run("xwininfo", "-root", "-tree", check=False)
        # Whether the manager had the request all along and only waited for
        # an event to wake it.
        run("xprop", "-root", "-f", "_ZELVANE_NUDGE", "8s", "-set", "_ZELVANE_NUDGE", "1", check=False)
        nudged = "appeared" if wait_until(lambda: visible_windows(title), 10) else "did not appear either"
        test.fail(f"{what}: {count} windows titled {title!r}, not 1; after a change on the root window it {nudged}; "
                  f"the focus on {holder if holder is None else hex(holder)}, {active}; the windows:\n{windows}")
    return found[0]


def client_size(window):
    return window_geometry(window)[2:]


class WindowManagerTest(unittest.TestCase):
    def test_managers(self):
        # ZELVANE_WINDOW_MANAGERS="fluxbox i3" runs those rows alone.
        chosen = os.environ.get("ZELVANE_WINDOW_MANAGERS", "").split()
        for manager in MANAGERS:
            if chosen and manager.name not in chosen:
                continue
            with self.subTest(manager.name):
                if not shutil.which(command(manager)[0]):
                    reason = f"{manager.name} is not installed (apt-get install {manager.package})"
                    if os.environ.get("CI"):
                        self.fail(reason)
                    self.skipTest(reason)
                try:
                    self.check_manager(manager)
                except Exception:
                    self.screenshot(f"window-manager-{manager.name}-failed")
                    raise
                finally:
                    # The row's Zelvane, manager and X server end with the
                    # row, not with the table: else every row's are still
                    # running, on one session bus, when the last rows run.
                    self.doCleanups()

    @staticmethod
    def screenshot(name):
        os.makedirs(x.ARGS.artifacts, exist_ok=True)
        run("import", "-window", "root", os.path.join(x.ARGS.artifacts, name + ".png"), check=False)

    def report(self, manager, what, result):
        print(f"{manager.name} {self.version}: {what}: {result}", file=sys.stderr, flush=True)

    def check_manager(self, manager):
        self.version = ("built with the tests" if manager.package is None
                        else run("dpkg-query", "-W", "-f", "${Version}", manager.package, check=False) or "?")
        display = ManagerDisplay(self, manager)
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder, True)
        with open(os.path.join(folder, "a.txt"), "w") as f:
            f.write("SOS\n")
        # No encoder at first, so that OK shows the ERROR box.
        bin_dir = os.path.join(folder, "bin")
        os.mkdir(bin_dir)
        try:
            z = x.ZelvaneSession(bin_dir=bin_dir, cwd=folder)
        except AssertionError as failure:
            raise AssertionError(f"{failure}\n{manager.name}'s threads:\n{x.where_stuck(display.proc.pid)}\n"
                                 f"its log:\n{read(display.log)[-3000:]}") from None
        self.addCleanup(z.close)
        main = z.window

        self.check_fixed_frame(manager, "MAIN", main)
        self.check_size_held(manager, display, "MAIN", main, z)
        self.screenshot(f"window-manager-{manager.name}")

        self.assertTrue(wait_until(lambda: z.focused() == main), "MAIN lost the focus")
        z.key("alt+a")
        about = one_window(self, x.ABOUT, "About did not open")
        self.check_centred(manager, about)
        self.screenshot(f"window-manager-{manager.name}-about")
        self.check_dialog(manager, display, "About", about, z)
        z.key("Return")
        self.assert_closed(display, z, x.ABOUT)

        self.give_focus_back(manager, main)
        self.assertTrue(wait_until(lambda: z.focused() == main),
                        "the focus did not come back from About" + self.stalled(display, lambda: z.focused() == main))
        before = atoms(main, "_NET_WM_STATE") & STACKING
        if manager.refocuses:
            # From About, where Alt+A left the focus, to the text box; where
            # the manager refocuses nothing, the click put it there already.
            z.key("Tab")
        z.type("a.txt")
        z.key("Return")
        box = one_window(self, x.ERROR, "no ERROR box")
        self.check_dialog(manager, display, "ERROR", box, z)
        z.key("Return")
        self.assert_closed(display, z, x.ERROR)
        self.assertTrue(wait_until(lambda: atoms(main, "_NET_WM_STATE") & STACKING == before),
                        f"the ERROR box left {sorted(atoms(main, '_NET_WM_STATE') & STACKING - before)} on MAIN")

        # The encoder started after the box comes up focused, above MAIN.
        os.symlink(os.path.join(os.path.dirname(x.ARGS.zelvane), "TAVIK.EXE"), os.path.join(bin_dir, "TAVIK.EXE"))
        self.give_focus_back(manager, main)
        self.assertTrue(wait_until(lambda: z.focused() == main),
                        "the focus did not come back from ERROR" + self.stalled(display, lambda: z.focused() == main))
        z.key("Return")
        encoder = one_window(self, x.ENCODER + " - a.txt", "the encoder's window did not come up")
        self.assertTrue(wait_until(lambda: z.focused() == encoder), "the encoder's window has no focus")
        if "_NET_CLIENT_LIST_STACKING" in display.supported and manager.lists_stacking:
            def stacking():
                out = run("xprop", "-root", "_NET_CLIENT_LIST_STACKING")
                return [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", out)]
            def above():
                # A manager may list a new window a moment after mapping it.
                order = stacking()
                return encoder in order and main in order and order.index(encoder) > order.index(main)
            self.assertTrue(wait_until(above), f"the encoder's window is under MAIN or not listed: {stacking()}")
        self.report(manager, "after ERROR", f"MAIN holds {sorted(atoms(main, '_NET_WM_STATE') & STACKING) or 'no'}"
                    " stacking state; the encoder's window focused, above MAIN")
        z.key("Return")
        self.assert_closed(display, z, x.ENCODER + " - a.txt")

    def assert_closed(self, display, z, title):
        """Return pressed in the window titled `title`: it closes."""
        if wait_until(lambda: not visible_windows(title)):
            return
        holder = z.focused()
        threads = x.where_stuck(z.proc.pid)
        self.fail(f"the window {title!r} did not close on Return (the focus on "
                  f"{holder if holder is None else hex(holder)})" + self.stalled(display, lambda: not visible_windows(title))
                  + f"\nZelvane's threads:\n{threads}")

    @staticmethod
    def stalled(display, condition):
        """For a failure's message: what the manager was doing, and whether
        the condition came once an event (a change on the root window) woke
        the manager."""
        stack = x.where_stuck(display.proc.pid)
        run("xprop", "-root", "-f", "_ZELVANE_NUDGE", "8s", "-set", "_ZELVANE_NUDGE", "1", check=False)
        woken = "held" if wait_until(condition, 10) else "did not hold either"
        return (f"; after a change on the root window it {woken}; the windows:\n"
                f"{run('xwininfo', '-root', '-tree', check=False)}\nthe manager's threads:\n{stack}")

    def give_focus_back(self, manager, main):
        """Where the manager gives the focus to no window once a dialog has
        gone, a click into the main window's text box, as the user's."""
        if manager.refocuses:
            return
        x.click_control(main, "MAIN", "FileName")
        self.report(manager, "the focus after a dialog", "on no window: the main window clicked")

    def check_fixed_frame(self, manager, name, window):
        with self.subTest(f"{manager.name}: {name} offers no resizing in its Motif hints"):
            motif = x.cardinals(window, "_MOTIF_WM_HINTS")
            self.assertGreaterEqual(len(motif), 3, f"{name} has no Motif hints")
            offered = [what for field, bits, what in MOTIF_RESIZING if motif[0] & field and motif[field] & bits]
            self.report(manager, f"{name}'s Motif hints", " ".join(hex(v) for v in motif[:3]))
            self.assertFalse(offered, f"{name}'s Motif hints {[hex(v) for v in motif[:3]]} offer {offered}")

    def check_centred(self, manager, window):
        """The frame the manager draws around About is centred on the work
        area (the screen where the manager names none), once it is shown."""
        with self.subTest(f"{manager.name}: About centred"):
            area = x.cardinals(x.root_window(), "_NET_WORKAREA")[:4] or [0, 0, 1280, 1024]
            wanted = (area[0] + area[2] / 2, area[1] + area[3] / 2)

            def centre():
                left, top, width, height = x.frame_geometry(window)
                return (left + width / 2, top + height / 2)
            centred = wait_until(lambda: max(abs(a - b) for a, b in zip(centre(), wanted)) <= 1.5)
            self.report(manager, "About's frame centre", f"{centre()} on a work area centred at {wanted}"
                        + (" (the manager places dialogs itself)" if manager.places_dialogs else ""))
            if not manager.places_dialogs:
                self.assertTrue(centred, f"About's frame is centred at {centre()}, not at {wanted}")

    def check_size_held(self, manager, display, name, window, z):
        size = client_size(window)
        requests = [(f"key {key}", lambda key=key: z.key(key)) for key in manager.keys] + [
            (f"{what} request", lambda state=state: run("wmctrl", "-i", "-r", str(window), "-b", "add," + state))
            for what, state in (("maximise", MAXIMISE), ("full-screen", FULL_SCREEN))]
        # The large states the window must not keep.
        refused = LARGE - MAXIMISED if manager.keeps_maximised else LARGE
        for what, send in requests:
            with self.subTest(f"{manager.name}: {name}, {what}"):
                # Keys go to the focused window.
                self.assertTrue(wait_until(lambda: z.focused() == window), f"{name} has no focus")
                spy = StateSpy(window)
                try:
                    send()
                    manager_done(display, z.window)
                    held = wait_until(lambda: client_size(window) == size
                                      and not atoms(window, "_NET_WM_STATE") & refused)
                finally:
                    spy.stop()
                imposed = spy.large_states_seen()
                now, state = client_size(window), sorted(atoms(window, "_NET_WM_STATE") & LARGE)
                self.report(manager, f"{name}, {what}",
                            ("imposed " + ", ".join(sorted(imposed)) if imposed else "no large state seen")
                            + (", given back" if imposed and held else "")
                            + f"; client size {now[0]}x{now[1]}" + (f", state {state}" if state else "")
                            + (" (the manager keeps a maximised state)" if state and manager.keeps_maximised else ""))
                if not held:
                    # Back to normal for the next request.
                    for large in (MAXIMISE, FULL_SCREEN):
                        run("wmctrl", "-i", "-r", str(window), "-b", "remove," + large)
                    wait_until(lambda: not atoms(window, "_NET_WM_STATE") & LARGE)
                self.assertTrue(held, f"{name} is at {now}, state {state}, not at {size} without {sorted(refused)}")

    def check_dialog(self, manager, display, name, window, z):
        self.assertTrue(wait_until(lambda: z.focused() == window), f"{name} has no focus")
        with self.subTest(f"{manager.name}: {name} out of the task bar and the pager"):
            # Where the manager knows them.
            skip = SKIP & display.supported
            self.assertTrue(wait_until(lambda: skip <= atoms(window, "_NET_WM_STATE")),
                            f"{name}'s state is {sorted(atoms(window, '_NET_WM_STATE'))}")
            # Kept when the state is rewritten without it.
            if skip and not manager.ignores_state_requests:
                run("wmctrl", "-i", "-r", str(window), "-b", "remove,skip_taskbar")
                manager_done(display, z.window)
            kept = wait_until(lambda: skip <= atoms(window, "_NET_WM_STATE"))
            self.report(manager, f"{name} out of the task bar", "yes" if kept else "no")
            self.assertTrue(kept, f"{name} did not ask again to stay out of the task bar")
        if MODAL in display.supported:
            with self.subTest(f"{manager.name}: {name} modal"):
                modal = wait_until(lambda: MODAL in atoms(window, "_NET_WM_STATE"),
                                   0 if manager.ignores_state_requests else x.TIMEOUT)
                self.report(manager, f"{name} modal", "yes" if modal else
                            "no (the manager dropped the state and applies no request for it)"
                            if manager.ignores_state_requests else "no")
                if not manager.ignores_state_requests:
                    self.assertTrue(modal, f"{name}'s state is {sorted(atoms(window, '_NET_WM_STATE'))}, not modal")
        self.check_fixed_frame(manager, name, window)
        self.check_size_held(manager, display, name, window, z)
        self.assertTrue(wait_until(lambda: z.focused() == window), f"{name} lost the focus")


if __name__ == "__main__":
    for i, argument in enumerate(sys.argv):
        if argument in ("--zelvane", "--fake-bin", "--artifacts") and i + 1 < len(sys.argv):
            sys.argv[i + 1] = os.path.abspath(sys.argv[i + 1])
    x.run_tests(extra_arguments=(("--artifacts", str), ("--state-only-manager", os.path.abspath)),
                tools=("xdotool", "xprop", "xwininfo", "wmctrl", "xset", "Xvfb", "import", "dpkg-query"))
