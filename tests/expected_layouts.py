# SPDX-FileCopyrightText: 2026 The Zelvane developers
# SPDX-License-Identifier: MIT
"""The expected layouts of tests/expected_layouts.txt, for the window-system tests."""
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


def pixels(twips, dpi=96):
    """Twips at a density, rounded to the nearest pixel."""
    return (twips * dpi + 720) // 1440


def client_size(window, dpi=96):
    """A window's client size in pixels, (width, height)."""
    whole = part(window)
    return pixels(whole.width, dpi), pixels(whole.height, dpi)


def title(window):
    return part(window).caption
