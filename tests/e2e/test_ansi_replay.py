#!/usr/bin/env python3
"""The ANSI output replayed in a real terminal emulator (pyte): zolt writes a
bulletin on a board whose descriptions hold the awkward cases (a '%' before a
colour code, bars and carets that must show, a row of exactly 80 columns, a
background colour and a pause), and render_demo (built beside zolt) turns it,
and a hand-made bulletin that clears its screen, into ANSI and into the
renderer's cells. Every character and colour that the emulator shows must be
the renderer's, and the ANSI must hold nothing the board would take as a code.
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import harness

pyte = harness.terminal_screen.pyte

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
        if pyte is None:
            raise unittest.SkipTest("pyte is not installed (Debian: python3-pyte)")
        cls.render_demo = harness.beside_zolt("render_demo")
        cls.scratch = tempfile.mkdtemp(prefix="zolt-ansi-")
        root = harness.make_board(BOARD, os.path.join(cls.scratch, "board"))
        run = harness.run([harness.ZOLT], root)
        if run.status != 0:
            raise AssertionError("zolt failed: %r" % run)
        cls.written = os.path.join(root, "BULL", "TOPTEN.asc")
        cls.hand_made = os.path.join(cls.scratch, "hand.asc")
        with open(cls.hand_made, "wb") as f:
            f.write(HAND_MADE)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def render(self, bulletin, mode):
        out = bulletin + "." + mode
        subprocess.run([self.render_demo, mode, bulletin, out], check=True, timeout=30)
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


if __name__ == "__main__":
    sys.exit(harness.main())
