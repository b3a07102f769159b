#!/usr/bin/env python3
"""The ANSI output replayed in a real terminal emulator (pyte): zolt writes a
bulletin on a board whose descriptions hold the awkward cases (a '%' before a
colour code, bars and carets that must show, a row of exactly 80 columns, a
background colour and a pause), and render_demo (built beside zolt) turns it,
and a hand-made bulletin that clears its screen, into ANSI and into the
renderer's cells. Every character and colour that the emulator shows must be
the renderer's, and the ANSI must hold nothing the board would take as a code.

Usage: test_ansi_replay.py ZOLT MAKE_BOARD   (exit status 125 means skipped)
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

try:
    import pyte
except ImportError:
    sys.path.append("/usr/lib/python3/dist-packages")  # Debian's python3-pyte, for another Python 3
    try:
        import pyte
    except ImportError:
        pyte = None

ZOLT = MAKE_BOARD = RENDER_DEMO = None

# A 12-character name, a four-digit count and a 60-character description make a row of 80 columns.
SIXTY = "Sixty characters of description fill the row to column 80..."
BOARD = [
    ["system", "DATA/", "BULL/", "|09Cool ^3BBS"],
    ["dir", "BULL"],
    ["text", "ZOLT.CFG", "TOPTEN", "10"],
    ["text", "ZOLT.OFF"],
    ["base", "Files", "FILES"],
    ["file", "DATA/FILES.DIR", "PERCENT.ZIP", "9999", "50%|14 off, 100%"],
    ["file", "DATA/FILES.DIR", "LONGNAME.ZIP", "1234", SIXTY],
    ["file", "DATA/FILES.DIR", "BARS.ZIP", "77", "||0707 ^|071 ^^5 a|b"],
    ["file", "DATA/FILES.DIR", "BLUE.ZIP", "5", "|17on blue|14 and %PAafter"],
    ["file", "DATA/FILES.DIR", "BOX.ZIP", "3", "\\xCD\\xBA\\x01 box"],
]
# Cleared screens, a background running to the row's end, a wrap, control bytes.
HAND_MADE = (b"first screen%CL|17|14blue row  \r\n" + b"w" * 85 + b"\r\n|20|15x%|07PA\x1b\x00y\r\n%PA")

PYTE_COLOURS = {"black": 0, "blue": 1, "green": 2, "cyan": 3, "red": 4, "magenta": 5, "brown": 6, "white": 7}


def shown(glyph):
    """The character a code page 437 terminal shows for a cell's glyph byte in the ANSI output."""
    if glyph == 0:
        return " "
    if glyph < 0x20 or glyph == 0x7F:
        return "?"
    return bytes([glyph]).decode("cp437")


def foreground(name, bold):
    return 7 if name == "default" else PYTE_COLOURS[name] + (8 if bold else 0)


def background(name):
    return 0 if name == "default" else PYTE_COLOURS[name]


class AnsiReplayTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="zolt-ansi-")
        root = os.path.join(cls.scratch, "board")
        description = os.path.join(cls.scratch, "board.txt")
        with open(description, "w", encoding="latin-1") as f:
            f.write("".join("\t".join(item) + "\n" for item in BOARD))
        subprocess.run([MAKE_BOARD, description, root], check=True, timeout=30)
        subprocess.run([ZOLT], cwd=root, env=dict(os.environ, LC_ALL="C"), stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, check=True, timeout=60)
        cls.written = os.path.join(root, "BULL", "TOPTEN.asc")
        cls.hand_made = os.path.join(cls.scratch, "hand.asc")
        with open(cls.hand_made, "wb") as f:
            f.write(HAND_MADE)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def render(self, bulletin, mode):
        out = bulletin + "." + mode
        subprocess.run([RENDER_DEMO, mode, bulletin, out], check=True, timeout=30)
        with open(out, "rb") as f:
            return f.read()

    def check_replay(self, bulletin, screen_count):
        ansi = self.render(bulletin, "ansi")
        screens = json.loads(self.render(bulletin, "cells"))["screens"]
        self.assertEqual(len(screens), screen_count)
        for code in (rb"\|[0-9][0-9]", rb"%(?!\x1b\[)", rb"\^[0-9]"):
            self.assertIsNone(re.search(code, ansi), "the board would take %r as a code" % code)
        self.assertNotIn(b"\x1aSAUCE", ansi)

        rows = screens[-1]["rows"]  # the emulator keeps the last screen
        screen = pyte.Screen(80, len(rows) + 2)
        pyte.Stream(screen).feed(ansi.decode("cp437"))
        for r, row in enumerate(rows):
            for c, (glyph, fg, bg, blink) in enumerate(row):
                seen = screen.buffer[r][c]
                where = "row %d, column %d" % (r + 1, c + 1)
                self.assertEqual(seen.data, shown(glyph), where)
                self.assertEqual(background(seen.bg), bg, where)
                if shown(glyph) != " ":
                    self.assertEqual(foreground(seen.fg, seen.bold), fg, where)
                    if hasattr(seen, "blink"):  # pyte 0.8 has no blink
                        self.assertEqual(seen.blink, bool(blink), where)
        for r in range(len(rows), len(rows) + 2):
            self.assertEqual("".join(screen.buffer[r][c].data for c in range(80)).strip(), "", "row %d" % (r + 1))

    def test_bulletin_written_by_zolt(self):
        self.check_replay(self.written, 1)
        with open(self.written, "rb") as f:
            bulletin = f.read()
        self.assertIn(b"50%|03|14 off", bulletin)  # the case the replay must get right is really there

    def test_hand_made_bulletin(self):
        self.check_replay(self.hand_made, 2)


def main():
    global ZOLT, MAKE_BOARD, RENDER_DEMO
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    ZOLT, MAKE_BOARD = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    RENDER_DEMO = os.path.join(os.path.dirname(ZOLT), "render_demo")
    if not os.access(RENDER_DEMO, os.X_OK):
        print("render_demo is not built beside zolt:", RENDER_DEMO)
        return 1
    if pyte is None:
        print("SKIP: pyte is not installed (tools/ensure_deps.sh test installs python3-pyte where it can)")
        return 125
    program = unittest.main(argv=[sys.argv[0], "-v"], exit=False)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
