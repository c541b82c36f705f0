#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Zelvane developers
# SPDX-License-Identifier: MIT
"""Zelvane as a screen reader sees it, through AT-SPI (run under
scripts/with-x, which starts a D-Bus session): roles, names, shortcuts and
states of every control, focus events, what each window gives to be read out
(every text once), and the program driven through the accessible actions
alone. Roles are compared by their constants: their names differ between
at-spi2-core releases ("push button", later "button")."""

import os
import subprocess
import sys
import tempfile
import time
import unittest

# The helpers are imported from the source tree: write no byte code there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "x11"))
import x11_support as x  # noqa: E402
from x11_support import layouts  # noqa: E402

import gi  # noqa: E402

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

Role = Atspi.Role

OK = layouts.spoken("MAIN", "Command1")
CLOSE = layouts.spoken("ResultWindow", "close")
ENCODED, FAILED = layouts.heading_start("encoded"), layouts.heading_start("failed")
SUMMARY = layouts.caption("ResultWindow", "summary")
MORSE = layouts.caption("ResultWindow", "morse")


def push_buttons(window):
    """A window's push buttons in the table's order: in MAIN, the tab order."""
    return [p for p in layouts.controls(window) if p.kind in ("button", "default")]


def enable_accessibility():
    """What a screen reader does as it starts: tell applications to expose
    themselves on the accessibility bus."""
    subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                    "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:IsEnabled",
                    "variant:boolean:true"], check=True, capture_output=True)


def pump(seconds):
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while context.pending():
            context.iteration(False)
        time.sleep(0.01)


def wait_for(predicate, timeout=x.TIMEOUT):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        pump(0.05)
    return predicate()


# A window can close while its tree is walked: an object that has gone away
# answers with an error, and counts as absent.
def application(pid):
    desktop = Atspi.get_desktop(0)
    for app in children(desktop):
        try:
            if app.get_process_id() == pid:
                return app
        except GLib.GError:
            continue
    return None


def children(node):
    """The children of `node` that are still there."""
    try:
        count = node.get_child_count()
    except GLib.GError:
        return []
    found = []
    for i in range(count):
        try:
            child = node.get_child_at_index(i)
        except GLib.GError:
            continue
        if child is not None:
            found.append(child)
    return found


def find(node, role, name=None):
    """The first node of this role (and name) under `node`, depth first."""
    try:
        if node.get_role() == role and (name is None or node.get_name() == name):
            return node
    except GLib.GError:
        return None
    for child in children(node):
        found = find(child, role, name)
        if found is not None:
            return found
    return None


def text_of(node):
    """The text of a text field."""
    return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))


def presented(window):
    """What a screen reader is given to read out for `window`: the role, name,
    description and (of a text field) the text of the window and of each part
    of it that shows and has any of them, depth first."""
    found = []

    def walk(node):
        try:
            if not node.get_state_set().contains(Atspi.StateType.SHOWING):
                return
            role, name, description = node.get_role(), node.get_name(), node.get_description()
            text = text_of(node) if role == Role.TEXT else ""
        except GLib.GError:
            return
        if name or description or text:
            found.append((role, name, description, text))
        for child in children(node):
            walk(child)

    walk(window)
    return found


def repeats(parts):
    """The texts among `parts` (as `presented` gives them) that a screen
    reader would read twice: a description that repeats its own name or a
    label, and a name or a text field's text given by two parts."""
    found = []
    labels = [name for role, name, _, _ in parts if role == Role.LABEL]
    for role, name, description, _ in parts:
        if description and any(description in other for other in [name] + labels):
            found.append(f"the description of {role.value_nick} {name!r}: {description!r}")
    given = [text for _, name, _, content in parts for text in (name, content) if text]
    found += [f"{text!r} is given {given.count(text)} times" for text in sorted(set(given)) if given.count(text) > 1]
    return found


def states(node):
    state_set = node.get_state_set()
    return {name for name in ("focused", "focusable", "is-default", "editable", "showing", "modal", "active")
            if state_set.contains(getattr(Atspi.StateType, name.upper().replace("-", "_")))}


def actions(node):
    count = Atspi.Action.get_n_actions(node)
    return {Atspi.Action.get_action_name(node, i): Atspi.Action.get_key_binding(node, i) for i in range(count)}


def press(node):
    for i in range(Atspi.Action.get_n_actions(node)):
        if Atspi.Action.get_action_name(node, i) == "Press":
            return Atspi.Action.do_action(node, i)
    raise AssertionError(f"{node.get_name()!r} has no Press action")


class AccessibilityTest(unittest.TestCase):
    def start(self, **kwargs):
        enable_accessibility()
        z = x.ZelvaneSession(**kwargs)
        self.addCleanup(z.close)
        app = wait_for(lambda: application(z.proc.pid))
        self.assertIsNotNone(app, "Zelvane is not on the accessibility bus")
        frame = wait_for(lambda: find(app, Role.FRAME, x.MAIN))
        self.assertIsNotNone(frame, f"no frame named {x.MAIN}")
        return z, app, frame

    def test_main_window_tree(self):
        _, _, frame = self.start()
        text = find(frame, Role.TEXT)
        self.assertEqual(text.get_name(), layouts.spoken("MAIN", "Frame1"))
        self.assertIn("editable", states(text))
        self.assertIn("focused", wait_for(lambda: "focused" in states(text) and states(text)))
        # The frame's caption reaches a screen reader once, as the text box's
        # name; the group around the box has no name of its own.
        group = find(frame, Role.PANEL)
        self.assertIsNotNone(group, "the frame is not exposed")
        self.assertEqual(group.get_name(), "")
        self.assertNotIn("focusable", states(group))
        self.assertEqual(repeats(presented(frame)), [])
        buttons = {b.get_name(): b for b in children(frame) if b.get_role() == Role.PUSH_BUTTON}
        expected = push_buttons("MAIN")
        self.assertEqual(sorted(buttons), sorted(layouts.spoken("MAIN", p.name) for p in expected))
        for button in expected:
            name = layouts.spoken("MAIN", button.name)
            self.assertEqual(actions(buttons[name])["Press"], layouts.access_key("MAIN", button.name))
            self.assertIn("focusable", states(buttons[name]))
            self.assertEqual("is-default" in states(buttons[name]), button.kind == "default", name)

    def test_focus_changes_are_announced(self):
        z, _, frame = self.start()
        events = []

        def on_focus(event):
            # The text box's own announcement at start may still be on its way.
            if event.detail1 == 1 and event.source.get_role() != Role.TEXT:
                events.append((event.source.get_role(), event.source.get_name()))

        listener = Atspi.EventListener.new(on_focus)
        listener.register("object:state-changed:focused")
        self.addCleanup(listener.deregister, "object:state-changed:focused")
        # The text box has the focus at start; each Tab moves it on, and is
        # pressed once the move before has been announced.
        text = find(frame, Role.TEXT)
        self.assertTrue(wait_for(lambda: "focused" in states(text)), "the text box has no focus at start")
        for count in range(1, 4):
            z.key("Tab")
            self.assertTrue(wait_for(lambda: len(events) >= count), f"Tab {count} was not announced")
        self.assertEqual(events[:3], [(Role.PUSH_BUTTON, layouts.spoken("MAIN", p.name)) for p in push_buttons("MAIN")])

    def test_press_ok_reads_out_the_error_alert(self):
        z, app, frame = self.start(path_first=False)
        press(find(frame, Role.PUSH_BUTTON, OK))
        alert = wait_for(lambda: find(app, Role.ALERT, x.ERROR))
        self.assertIsNotNone(alert, f"no alert named {x.ERROR}")
        ok = find(alert, Role.PUSH_BUTTON, layouts.spoken("ERROR", "Ok"))
        self.assertIn("focused", wait_for(lambda: "focused" in states(ok) and states(ok)))
        # The title, the text and OK, each once.
        parts = presented(alert)
        self.assertEqual(repeats(parts), [])
        self.assertEqual(parts, [(Role.ALERT, x.ERROR, "", ""),
                                 (Role.LABEL, layouts.error_text(2, "No such file or directory"), "", ""),
                                 (Role.PUSH_BUTTON, layouts.spoken("ERROR", "Ok"), "", "")])
        press(ok)
        self.assertTrue(wait_for(lambda: find(app, Role.ALERT) is None), "the alert stays in the tree")
        self.assertIsNone(z.proc.poll())

    def test_press_ok_starts_the_encoder(self):
        z, _, frame = self.start()
        press(find(frame, Role.PUSH_BUTTON, OK))
        self.assertIsNotNone(z.read_record(), "the encoder was not started")

    def test_about_window_through_actions(self):
        z, app, frame = self.start()
        press(find(frame, Role.PUSH_BUTTON, layouts.spoken("MAIN", "Command3")))
        dialog = wait_for(lambda: find(app, Role.DIALOG, x.ABOUT))
        self.assertIsNotNone(dialog, f"no dialog named {x.ABOUT!r}")
        ok = find(dialog, Role.PUSH_BUTTON, layouts.spoken("FrmAbout", "CommandOk"))
        self.assertIn("focused", wait_for(lambda: "focused" in states(ok) and states(ok)))
        parts = presented(dialog)
        self.assertEqual(repeats(parts), [])
        # Each control once, in the order the form makes them; the picture
        # named for the program.
        read_out = {"icon": lambda p: (Role.IMAGE, x.MAIN + " icon"),
                    "label": lambda p: (Role.LABEL, p.caption),
                    "default": lambda p: (Role.PUSH_BUTTON, layouts.spoken("FrmAbout", p.name))}
        self.assertEqual([(role, name) for role, name, _, _ in parts],
                         [(Role.DIALOG, x.ABOUT)] + [read_out[p.kind](p) for p in layouts.controls("FrmAbout")])
        # The picture is described, being no text.
        self.assertTrue(find(dialog, Role.IMAGE).get_description())
        self.assertEqual(actions(ok)["Press"], layouts.access_key("FrmAbout", "CommandOk"))
        self.assertIn("is-default", states(ok))
        press(ok)
        self.assertTrue(wait_for(lambda: find(app, Role.DIALOG) is None), "the About window stays in the tree")
        self.assertIsNone(z.proc.poll())

    def test_press_exit_ends_the_program(self):
        z, _, frame = self.start()
        press(find(frame, Role.PUSH_BUTTON, layouts.spoken("MAIN", "Command2")))
        self.assertEqual(z.wait_exit(), 0)

    def start_encoder(self, folder, name):
        encoder = os.path.join(os.path.dirname(os.path.abspath(x.ARGS.zelvane)), "TAVIK.EXE")
        env = {k: v for k, v in os.environ.items() if k != "QT_QPA_PLATFORM"}
        proc = subprocess.Popen([encoder, name], cwd=folder, env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda p=proc: p.poll() is None and (p.kill(), p.wait()))
        app = wait_for(lambda: application(proc.pid))
        self.assertIsNotNone(app, "the encoder is not on the accessibility bus")
        window = wait_for(lambda: find(app, Role.ALERT, x.ENCODER + " - " + name))
        self.assertIsNotNone(window, "no alert named after the file")
        return window

    def test_encoder_window_gives_each_text_once(self):
        enable_accessibility()
        # A name the heading shows whole, and one it elides: then the whole
        # name is the heading's description.
        for name, elided in (("notes.txt", False), ("notes " + "x" * 150 + ".txt", True)):
            with self.subTest(name=name[:20]):
                folder = tempfile.TemporaryDirectory()
                self.addCleanup(folder.cleanup)
                with open(os.path.join(folder.name, name), "w") as f:
                    f.write("SOS\n")
                window = self.start_encoder(folder.name, name)
                parts = wait_for(lambda: (found := presented(window)) and any(
                    role == Role.HEADING and text.startswith(ENCODED) for role, text, _, _ in found) and found)
                self.assertTrue(parts, "the result is not shown")
                self.assertEqual(repeats(parts), [])
                self.assertEqual([role for role, _, _, _ in parts],
                                 [Role.ALERT, Role.HEADING, Role.TEXT, Role.TEXT, Role.PUSH_BUTTON])
                (_, title, window_description, _), (_, heading, description, _), summary, morse, (_, close, _, _) \
                    = parts
                self.assertEqual((title, summary[1], morse[1], close),
                                 (x.ENCODER + " - " + name, SUMMARY, MORSE, CLOSE))
                # What a screen reader reads as the window comes up: its title
                # and its description (the heading with the whole name, then
                # the summary), with no loose label to read as well; then
                # Close, which has the focus.
                self.assertEqual(window_description, layouts.heading("encoded", name) + "\n" + summary[3])
                ok = find(window, Role.PUSH_BUTTON, CLOSE)
                self.assertTrue(wait_for(lambda: "focused" in states(ok)), "Close has no focus")
                if elided:
                    self.assertIn("\u2026", heading)
                    self.assertEqual(description, name)
                else:
                    self.assertEqual((heading, description), (layouts.heading("encoded", name), ""))
                self.assertIn(name + ".morse", summary[3])
                self.assertEqual(morse[3], "... --- ...\n")

    def test_encoder_window_reads_out_a_failure(self):
        enable_accessibility()
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        window = self.start_encoder(folder.name, "missing.txt")
        parts = wait_for(lambda: (found := presented(window)) and any(
            role == Role.HEADING and text.startswith(FAILED) for role, text, _, _ in found) and found)
        self.assertTrue(parts, "the failure is not shown")
        self.assertEqual(repeats(parts), [])
        self.assertEqual([role for role, _, _, _ in parts], [Role.ALERT, Role.HEADING, Role.TEXT, Role.PUSH_BUTTON])
        (_, _, window_description, _), _, summary, _ = parts
        self.assertIn("missing.txt", summary[3])
        self.assertEqual(window_description, layouts.heading("failed", "missing.txt") + "\n" + summary[3])
        close = find(window, Role.PUSH_BUTTON, CLOSE)
        self.assertTrue(wait_for(lambda: "focused" in states(close)), "Close has no focus")

    def test_encoder_window_reads_out_a_late_result(self):
        """Work that takes a while (here a pipe, read when it is written):
        the window comes up first, with its heading as its description and
        the focus on Close; then the description changes to the result once,
        for a screen reader to read out, and the focus stays where it is
        (moving it would cut the reading short)."""
        enable_accessibility()
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        pipe = os.path.join(folder.name, "slow.txt")
        os.mkfifo(pipe)
        changes = []

        def on_description(event):
            # Older Qt gives the object, not the text, as the event's data.
            changes.append((event.source.get_role(), event.source.get_description()))

        listener = Atspi.EventListener.new(on_description)
        listener.register("object:property-change:accessible-description")
        self.addCleanup(listener.deregister, "object:property-change:accessible-description")
        window = self.start_encoder(folder.name, "slow.txt")
        self.assertTrue(wait_for(lambda: "active" in states(window)), "the window is not active")
        self.assertEqual(window.get_description(), layouts.heading("encoding", "slow.txt"))
        self.assertEqual([part for part in presented(window) if part[0] == Role.LABEL], [])
        close = find(window, Role.PUSH_BUTTON, CLOSE)
        self.assertTrue(wait_for(lambda: "focused" in states(close)), "Close has no focus")
        focus_changes = []

        def on_focus(event):
            if event.detail1 == 1:
                focus_changes.append(event.source.get_name())

        focus_listener = Atspi.EventListener.new(on_focus)
        focus_listener.register("object:state-changed:focused")
        self.addCleanup(focus_listener.deregister, "object:state-changed:focused")
        with open(pipe, "w") as f:
            f.write("SOS\n")
        encoded = layouts.heading("encoded", "slow.txt") + "\n"
        result = wait_for(lambda: [text for role, text in changes if role == Role.ALERT and text.startswith(encoded)])
        self.assertEqual(len(result), 1, "the result was not announced once")
        summary = find(window, Role.TEXT, SUMMARY)
        self.assertIsNotNone(summary, f"no text field named {SUMMARY!r}")
        self.assertEqual(result[0], encoded + text_of(summary))
        self.assertEqual(focus_changes, [])
        self.assertIn("focused", states(close))

if __name__ == "__main__":
    x.run_tests(needs=("DISPLAY", "DBUS_SESSION_BUS_ADDRESS"), tools=("xdotool", "dbus-send"))
