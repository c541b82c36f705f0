# SPDX-FileCopyrightText: 2026 The Zelvane developers
# SPDX-License-Identifier: MIT
"""The expected layouts of tests/expected_layouts.txt, for the window-system
tests: titles, client sizes, control places and captions in pixels, as the
tests compare them with what a window system shows."""
import os
import shlex
from collections import namedtuple

Part = namedtuple("Part", "window name parent kind left top width height caption")

_TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "expected_layouts.txt")


def _read():
    parts = {}
    with open(_TABLE, encoding="utf-8") as table:
        for line in table:
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            window, name, parent, kind, *numbers, caption = shlex.split(line)
            parts[(window, name)] = Part(window, name, parent, kind, *map(int, numbers), caption)
    return parts


PARTS = _read()


def part(window, name="-"):
    """One window ("-") or control of the table."""
    return PARTS[(window, name)]


def controls(window, kind=None):
    """A window's controls in the table's order (the order its form creates
    them in), or only those of one kind; the texts of a state are none."""
    return [p for (w, name), p in PARTS.items()
            if w == window and name != "-" and p.kind != "state" and kind in (None, p.kind)]


def pixels(twips, dpi=96):
    """Twips at a density, rounded to the nearest pixel."""
    return (twips * dpi + 720) // 1440


def client_size(window, dpi=96):
    """A window's client size in pixels, (width, height)."""
    whole = part(window)
    return pixels(whole.width, dpi), pixels(whole.height, dpi)


def rect(window, name, dpi=96):
    """A control's place in its window's client area in pixels, (left, top,
    width, height): its frames' corners added."""
    control = part(window, name)
    left, top, parent = control.left, control.top, control.parent
    while parent != window:
        holder = part(window, parent)
        left, top, parent = left + holder.left, top + holder.top, holder.parent
    return pixels(left, dpi), pixels(top, dpi), pixels(control.width, dpi), pixels(control.height, dpi)


def centre(window, name, dpi=96):
    """A control's centre in its window's client area in pixels, (x, y)."""
    left, top, width, height = rect(window, name, dpi)
    return left + width // 2, top + height // 2


def title(window):
    return part(window).caption


def caption(window, name="-"):
    """A caption as written, "&" before its access key."""
    return part(window, name).caption


def spoken(window, name="-"):
    """A caption as shown and read out: without the "&" of its access key."""
    text = caption(window, name)
    return text.replace("&&", "\0").replace("&", "").replace("\0", "&")


def access_key(window, name):
    """The key a caption's "&" marks, as an accessible action gives it: "Alt+O"."""
    text = caption(window, name).replace("&&", "")
    return "Alt+" + text[text.index("&") + 1].upper()


def error_text(number, description):
    """The ERROR box's text for a system error number and its text."""
    return caption("ERROR", "Text").replace("%1", str(number)).replace("%2", description)


def heading(state, shown_name=""):
    """The encoder's heading in a state of the work ("encoding", "encoded",
    "failed", "noname") for a file's shown name."""
    return caption("ResultWindow", "heading." + state).replace("%1", shown_name)


def heading_start(state):
    """What the encoder's heading starts with in a state, whatever the file."""
    return caption("ResultWindow", "heading." + state).split("%1")[0]
