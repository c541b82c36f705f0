#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Zelvane developers
# SPDX-License-Identifier: MIT
"""Both windows on an X server whose Xft.dpi asks for a scale factor (run by
scripts/with-x --dpi N): client sizes in device pixels, the About picture's
device pixels, and screenshots kept as review artefacts."""

import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_x11 as x  # noqa: E402  (shared helpers)

def screenshot(path, geometry, margin=40):
    """Saves the root window around `geometry` (x, y, w, h) as a PNG."""
    gx, gy, gw, gh = geometry
    crop = f"{gw + 2 * margin}x{gh + 2 * margin}+{max(0, gx - margin)}+{max(0, gy - margin)}"
    x.run("import", "-window", "root", "-crop", crop, "+repage", path)


def root_pixels(left, top, width, height):
    """RGB bytes of a rectangle of the screen, row by row."""
    with tempfile.NamedTemporaryFile(suffix=".png") as png:
        x.run("import", "-window", "root", "-crop", f"{width}x{height}+{left}+{top}", "+repage", png.name)
        return subprocess.run(["convert", png.name, "-depth", "8", "rgb:-"], check=True,
                              capture_output=True).stdout


class ScaleTest(unittest.TestCase):
    def test_sizes_picture_and_screenshots(self):
        factor = x.ARGS.dpi / 96
        z = x.ZelvaneSession()
        self.addCleanup(z.close)
        main = x.window_geometry(z.window)
        self.assertLessEqual(abs(main[2] - 273 * factor), 1, main)
        self.assertLessEqual(abs(main[3] - 79 * factor), 1, main)
        z.type("notes.txt")
        time.sleep(0.3)
        os.makedirs(x.ARGS.artifacts, exist_ok=True)
        screenshot(os.path.join(x.ARGS.artifacts, f"main-window-{x.ARGS.dpi}dpi.png"), main)

        z.key("alt+a")
        about_id = x.wait_until(lambda: x.visible_windows("About Zelvane "))[0]
        time.sleep(0.5)
        about = x.window_geometry(about_id)
        self.assertLessEqual(abs(about[2] - 274 * factor), 1, about)
        self.assertLessEqual(abs(about[3] - 63 * factor), 1, about)
        screenshot(os.path.join(x.ARGS.artifacts, f"about-window-{x.ARGS.dpi}dpi.png"), about, margin=80)

        # The picture: black exactly where the source scaled by the largest
        # whole factor that fits is black, and no grey anywhere.
        scale = max(1, int(factor + 0.001))
        side = round(32 * factor)
        pixels = root_pixels(about[0] + round(8 * factor), about[1] + round(8 * factor), side, side)
        black = [[pixels[(r * side + c) * 3:(r * side + c) * 3 + 3] == b"\0\0\0" for c in range(side)]
                 for r in range(side)]
        rows = [r for r in range(side) if any(black[r])]
        cols = [c for c in range(side) if any(black[r][c] for r in range(side))]
        top, left = rows[0] - 2 * scale, cols[0] - 2 * scale
        source = x.source_icon()
        background = pixels[0:3]
        for r in range(side):
            for c in range(side):
                sr, sc = r - top, c - left
                inside = 0 <= sr < 32 * scale and 0 <= sc < 32 * scale
                want_black = inside and source[sr // scale][sc // scale]
                got = pixels[(r * side + c) * 3:(r * side + c) * 3 + 3]
                self.assertEqual(got, b"\0\0\0" if want_black else background, f"picture pixel {c},{r}")
        z.key("Return")


if __name__ == "__main__":
    x.run_tests(extra_arguments=(("--dpi", int), ("--artifacts", str)), tools=("xdotool", "xprop", "xwininfo", "import"))
