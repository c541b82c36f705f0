#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Zelvane developers
# SPDX-License-Identifier: MIT
"""Zelvane as a screen reader sees it, through AT-SPI (run under
scripts/with-x, which starts a D-Bus session): roles, names, shortcuts and
states of every control, focus events, and the program driven through the
accessible actions alone."""

import os
import subprocess
import sys
import time
import unittest

# The helpers are imported from the source tree: write no byte code there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "x11"))
import x11_support as x  # noqa: E402

import gi  # noqa: E402

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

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
        if node.get_role_name() == role and (name is None or node.get_name() == name):
            return node
    except GLib.GError:
        return None
    for child in children(node):
        found = find(child, role, name)
        if found is not None:
            return found
    return None


def states(node):
    state_set = node.get_state_set()
    return {name for name in ("focused", "focusable", "is-default", "editable", "showing", "modal", "active")
            if state_set.contains(getattr(Atspi.StateType, name.upper().replace("-", "_")))}


def actions(node):
    action = node.get_action_iface()
    return {action.get_action_name(i): action.get_key_binding(i) for i in range(action.get_n_actions())}


def press(node):
    action = node.get_action_iface()
    for i in range(action.get_n_actions()):
        if action.get_action_name(i) == "Press":
            return action.do_action(i)
    raise AssertionError(f"{node.get_name()!r} has no Press action")


class AccessibilityTest(unittest.TestCase):
    def start(self, **kwargs):
        enable_accessibility()
        z = x.ZelvaneSession(**kwargs)
        self.addCleanup(z.close)
        app = wait_for(lambda: application(z.proc.pid))
        self.assertIsNotNone(app, "Zelvane is not on the accessibility bus")
        frame = wait_for(lambda: find(app, "frame", "Zelvane"))
        self.assertIsNotNone(frame, "no frame named Zelvane")
        return z, app, frame

    def test_main_window_tree(self):
        _, _, frame = self.start()
        text = find(frame, "text")
        self.assertEqual(text.get_name(), "Filename:")
        self.assertIn("editable", states(text))
        self.assertIn("focused", wait_for(lambda: "focused" in states(text) and states(text)))
        group = find(frame, "panel", "Filename:")
        self.assertIsNotNone(group, "the frame's caption is not exposed")
        self.assertNotIn("focusable", states(group))
        buttons = {b.get_name(): b for b in children(frame) if b.get_role_name() == "push button"}
        self.assertEqual(sorted(buttons), ["About", "Exit", "OK"])
        for name, key in (("OK", "Alt+O"), ("Exit", "Alt+X"), ("About", "Alt+A")):
            self.assertEqual(actions(buttons[name])["Press"], key)
            self.assertIn("focusable", states(buttons[name]))
        self.assertIn("is-default", states(buttons["OK"]))
        self.assertNotIn("is-default", states(buttons["Exit"]))

    def test_focus_changes_are_announced(self):
        z, _, frame = self.start()
        events = []

        def on_focus(event):
            # The text box's own announcement at start may still be on its way.
            if event.detail1 == 1 and event.source.get_role_name() != "text":
                events.append((event.source.get_role_name(), event.source.get_name()))

        listener = Atspi.EventListener.new(on_focus)
        listener.register("object:state-changed:focused")
        self.addCleanup(listener.deregister, "object:state-changed:focused")
        # The text box has the focus at start; each Tab moves it on, and is
        # pressed once the move before has been announced.
        text = find(frame, "text")
        self.assertTrue(wait_for(lambda: "focused" in states(text)), "the text box has no focus at start")
        for count in range(1, 4):
            z.key("Tab")
            self.assertTrue(wait_for(lambda: len(events) >= count), f"Tab {count} was not announced")
        self.assertEqual(events[:3], [("push button", "OK"), ("push button", "Exit"), ("push button", "About")])

    def test_press_ok_reads_out_the_error_alert(self):
        z, app, frame = self.start(path_first=False)
        press(find(frame, "push button", "OK"))
        alert = wait_for(lambda: find(app, "alert", "ERROR"))
        self.assertIsNotNone(alert, "no alert named ERROR")
        text = "Error: 2 Description: No such file or directory"
        self.assertEqual(alert.get_description(), text)
        self.assertIsNotNone(find(alert, "label", text))
        ok = find(alert, "push button", "OK")
        self.assertIn("focused", wait_for(lambda: "focused" in states(ok) and states(ok)))
        press(ok)
        self.assertTrue(wait_for(lambda: find(app, "alert") is None), "the alert stays in the tree")
        self.assertIsNone(z.proc.poll())

    def test_press_ok_starts_the_encoder(self):
        z, _, frame = self.start()
        press(find(frame, "push button", "OK"))
        self.assertIsNotNone(z.read_record(), "the encoder was not started")

    def test_about_window_through_actions(self):
        z, app, frame = self.start()
        press(find(frame, "push button", "About"))
        dialog = wait_for(lambda: find(app, "dialog", "About Zelvane "))
        self.assertIsNotNone(dialog, "no dialog named 'About Zelvane '")
        labels = [c.get_name() for c in children(dialog) if c.get_role_name() == "label"]
        self.assertEqual(labels, ["Zelvane - Version 1.2", "Author: The Zelvane team",
                                  "\u00a9 2026 The Zelvane developers"])
        picture = find(dialog, "image")
        self.assertIsNotNone(picture, "the picture is not exposed as an image")
        self.assertTrue(picture.get_name() and picture.get_description())
        ok = find(dialog, "push button", "OK")
        self.assertEqual(actions(ok)["Press"], "Alt+O")
        self.assertIn("is-default", states(ok))
        press(ok)
        self.assertTrue(wait_for(lambda: find(app, "dialog") is None), "the About window stays in the tree")
        self.assertIsNone(z.proc.poll())

    def test_press_exit_ends_the_program(self):
        z, _, frame = self.start()
        press(find(frame, "push button", "Exit"))
        self.assertEqual(z.wait_exit(), 0)


if __name__ == "__main__":
    x.run_tests(needs=("DISPLAY", "DBUS_SESSION_BUS_ADDRESS"), tools=("xdotool", "dbus-send"))
