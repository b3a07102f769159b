#!/usr/bin/env python3
"""The board's scheme colours: the "^0" to "^9" codes of a description take
the colours of the first record of the board's SCHEME.DAT (in its data
directory) in the --ansi file and on the --html page; a board without that
file, or with one cut short or damaged, gets the colours the board writes
there when it first starts, with no stop and no line about it.
"""

import os
import re
import sys

import harness

BOARD = [
    ["system", "DATA/", "BULL/", "Board"],
    ["dir", "BULL"],
    ["text", "ZOLT.CFG", "TOPTEN", "5"],
    ["text", "ZOLT.OFF"],
    ["base", "Files", "FILES"],
    ["file", "DATA/FILES.DIR", "A.ZIP", "3", "^0v^1w^7x^8y^9z"],
]
# Entries 1, 2, 8, 9 and 10 (for ^0, ^1, ^7, ^8, ^9) of the sysop's own scheme: yellow on blue (0x1E),
# light green (10), white on red (0x4F), blinking blue (0x81) and brown (6).
CHOSEN = "30,10,7,7,7,7,7,79,129,6"
# The glyphs v to z as (PC foreground, PC background, blinking).
CHOSEN_CELLS = [(14, 1, False), (10, 0, False), (15, 4, False), (1, 0, True), (6, 0, False)]
# The start-up scheme's entries 1, 2, 8, 9 and 10: white (15), light grey (7), light red (12), blinking
# yellow (142) and light green (10).
STARTUP_CELLS = [(15, 0, False), (7, 0, False), (12, 0, False), (14, 0, True), (10, 0, False)]
ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]


def cells(ansi):
    """The glyphs of an ANSI file as the board reads it (up to its Ctrl-Z), each with its (PC foreground,
    PC background, blinking); every SGR sequence of the file sets the whole attribute from a reset."""
    glyphs, attributes = [], []
    attribute = (7, 0, False)
    for match in re.finditer(rb"\x1b\[([0-9;]*)([A-Za-z])|(.)", ansi.partition(b"\x1a")[0], re.S):
        if match.group(3) is not None:
            glyphs.append(match.group(3).decode("latin-1"))
            attributes.append(attribute)
        elif match.group(2) == b"m":
            fg, bg, bright, blink = 7, 0, False, False
            for code in [int(part) for part in match.group(1).split(b";") if part]:
                if code == 1:
                    bright = True
                elif code == 5:
                    blink = True
                elif 30 <= code <= 37:
                    fg = ANSI_TO_PC[code - 30]
                elif 40 <= code <= 47:
                    bg = ANSI_TO_PC[code - 40]
            attribute = (fg + (8 if bright else 0), bg, blink)
    return "".join(glyphs), attributes


def spans(expected):
    """The page's spans of v to z in these colours (the page does not blink)."""
    out = ""
    for glyph, (fg, bg, _) in zip("vwxyz", expected):
        out += '<span class="f%d%s">%s</span>' % (fg, " b%d" % bg if bg else "", glyph)
    return out


class SchemeTest(harness.BoardTest):
    def check(self, name, extra, expected):
        root = self.board(BOARD + extra, name)
        run = self.zolt(root, "--ansi=BULL/TOPTEN.ans", "--html=page.html")
        self.assertEqual(run.status, 0, run)
        self.assertNotIn(b"SCHEME", run.stdout)  # never a line about it
        text, attributes = cells(harness.read(os.path.join(root, "BULL", "TOPTEN.ans")))
        at = text.index("vwxyz")
        self.assertEqual(attributes[at:at + 5], expected)
        with open(os.path.join(root, "page.html"), encoding="utf-8") as f:
            self.assertIn(spans(expected), f.read())

    def test_the_boards_own_scheme(self):
        # A second record (another scheme a caller may choose) changes nothing.
        self.check("own", [["scheme", "DATA/SCHEME.DAT", CHOSEN, "Sysop"],
                           ["scheme", "DATA/SCHEME.DAT", "112,112,112,112,112,112,112,112,112,112"]], CHOSEN_CELLS)

    def test_the_start_up_scheme_without_a_whole_first_record(self):
        cases = [("none", []),
                 ("short", [["bytes", "DATA/SCHEME.DAT", "\\x05Short\\x0f\\x0f\\x0f"]]),
                 ("damaged", [["scheme", "DATA/SCHEME.DAT", CHOSEN, "Sysop", "200"]]),
                 # Beside the board's main directory, not in its data directory: not its scheme.
                 ("elsewhere", [["scheme", "SCHEME.DAT", CHOSEN]])]
        for name, extra in cases:
            with self.subTest(name):
                self.check(name, extra, STARTUP_CELLS)


if __name__ == "__main__":
    sys.exit(harness.main())
