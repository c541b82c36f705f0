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
import unittest

# The helpers are imported from the source tree: write no byte code there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import x11_support as x  # noqa: E402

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


def picture_mismatch(about, factor):
    """Where the About window's picture differs from the source icon scaled by
    the largest whole factor that fits (black exactly where the source is, no
    grey anywhere), or None when it does not."""
    scale = max(1, int(factor + 0.001))
    left, top, side, _ = x.layouts.rect("FrmAbout", "Picture1")
    side = round(side * factor)
    pixels = root_pixels(about[0] + round(left * factor), about[1] + round(top * factor), side, side)
    black = [[pixels[(r * side + c) * 3:(r * side + c) * 3 + 3] == b"\0\0\0" for c in range(side)]
             for r in range(side)]
    rows = [r for r in range(side) if any(black[r])]
    cols = [c for c in range(side) if any(black[r][c] for r in range(side))]
    if not rows:
        return "no black pixel"
    top, left = rows[0] - 2 * scale, cols[0] - 2 * scale
    source = x.source_icon()
    background = pixels[0:3]
    for r in range(side):
        for c in range(side):
            sr, sc = r - top, c - left
            inside = 0 <= sr < 32 * scale and 0 <= sc < 32 * scale
            want_black = inside and source[sr // scale][sc // scale]
            got = pixels[(r * side + c) * 3:(r * side + c) * 3 + 3]
            if got != (b"\0\0\0" if want_black else background):
                return f"picture pixel {c},{r}: {got.hex()}"
    return None


def settled(grab):
    """Polls `grab` until two grabs in a row are equal (a text cursor blinks),
    or the deadline passes."""
    previous = [grab()]

    def same():
        current = grab()
        equal = current == previous[0]
        previous[0] = current
        return equal

    x.wait_until(same)


class ScaleTest(unittest.TestCase):
    def test_sizes_picture_and_screenshots(self):
        factor = x.ARGS.dpi / 96
        z = x.ZelvaneSession()
        self.addCleanup(z.close)
        main = x.window_geometry(z.window)
        width, height = x.layouts.client_size("MAIN")
        self.assertLessEqual(abs(main[2] - width * factor), 1, main)
        self.assertLessEqual(abs(main[3] - height * factor), 1, main)
        # The typed text is drawn once the window's pixels have changed.
        blank = root_pixels(*main)
        z.type("notes.txt")
        self.assertTrue(x.wait_until(lambda: root_pixels(*main) != blank), "the typed text is not drawn")
        settled(lambda: root_pixels(*main))
        os.makedirs(x.ARGS.artifacts, exist_ok=True)
        screenshot(os.path.join(x.ARGS.artifacts, f"main-window-{x.ARGS.dpi}dpi.png"), main)

        z.key("alt+a")
        about_id = x.wait_until(lambda: x.visible_windows(x.ABOUT))[0]
        width, height = x.layouts.client_size("FrmAbout")
        x.wait_until(lambda: abs(x.window_geometry(about_id)[2] - width * factor) <= 1)
        # Zelvane centres the frame once it is shown: its place is final once
        # the frame is centred on the work area.
        area = x.cardinals(x.root_window(), "_NET_WORKAREA")[:4]

        def centred():
            left, top, width, height = x.frame_geometry(about_id)
            return max(abs(left + width / 2 - (area[0] + area[2] / 2)),
                       abs(top + height / 2 - (area[1] + area[3] / 2))) <= 1.5
        self.assertTrue(x.wait_until(centred), f"About's frame {x.frame_geometry(about_id)} is not centred on {area}")
        about = x.window_geometry(about_id)
        self.assertLessEqual(abs(about[2] - width * factor), 1, about)
        self.assertLessEqual(abs(about[3] - height * factor), 1, about)
        # Drawn once the picture is there (or the deadline has passed).
        x.wait_until(lambda: picture_mismatch(about, factor) is None)
        settled(lambda: root_pixels(*about))
        screenshot(os.path.join(x.ARGS.artifacts, f"about-window-{x.ARGS.dpi}dpi.png"), about, margin=80)
        self.assertIsNone(picture_mismatch(about, factor))
        self.assertTrue(x.wait_until(lambda: z.focused() == about_id), "the About window has no focus")
        z.key("Return")
        self.assertTrue(x.wait_until(lambda: not x.visible_windows(x.ABOUT)))


if __name__ == "__main__":
    x.run_tests(extra_arguments=(("--dpi", int), ("--artifacts", str)), tools=("xdotool", "xprop", "xwininfo", "import"))
