#!/usr/bin/env python3
"""The ANSI file replayed in real terminals: zolt --ansi writes the screen of
a bulletin whose descriptions hold the awkward cases (a '%' before a colour
code or a display code, bars and carets that must show, a row of exactly 80
columns, a background colour, an escape byte), and the file is played in a terminal emulator (pyte) and
in tmux at 80x25, as far as the board reads it (up to its Ctrl-Z). Every
character and colour shown must be the bulletin's as the board shows it,
worked out by hand below, and the file must hold nothing the board would take
as a code. After the Ctrl-Z comes the SAUCE record that art tools read:
Debian's ansilove draws the file 80 columns wide and as many rows high as the
screen.
"""

import os
import datetime
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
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
    ["file", "DATA/FILES.DIR", "BOX.ZIP", "3", "\\xCD\\xBA\\x1B box"],
]
DOUBLE = "\u2550" * 79
# The screen by the bulletin's rules: the heading "|09Top |155 |09Popular Files" (28 characters with its
# codes) centred in 92 columns starts at column 92/2 - 28/2 + 1 = 33; "|10Downloaded from Cool BBS" (27) in
# 84 at 42 - 13 + 1 = 30; the credit line (60) in 92 at 17. LONGNAME's row fills 80 columns, so its line
# end leaves row 8 empty. "||07" shows a bar and sets grey; "^|" a caret, then grey; "^^5" a caret, then
# the scheme's yellow (^5). The bulletin writes every '%' of a description followed by "|03" (and, before "PA", a space) and an escape
# byte as a space, so "% PA" shows and " PAafter" is cyan again.
ROWS = [
    " " * 32 + "Top 5 Popular Files",
    " " * 29 + "Downloaded from Cool BBS",
    DOUBLE,
    "FileName     Times  Description",
    DOUBLE,
    "PERCENT.ZIP [9999] 50% off, 100%",
    "LONGNAME.ZIP [1234] " + SIXTY,
    "",
    "BARS.ZIP [  77] |07 ^1 ^ a|b",
    "BLUE.ZIP [   5] on blue and % PAafter",
    "BOX.ZIP [   3] \u2550\u2551  box",
    DOUBLE,
    " " * 16 + "Popular Files list created with ZOLT version 2.0",
]
# (row, first column, last column, PC foreground, PC background) of every coloured run of characters;
# cells outside them are blank on black.
RUNS = [
    (1, 33, 36, 9, 0), (1, 37, 38, 15, 0), (1, 39, 51, 9, 0),
    (2, 30, 53, 10, 0),
    (3, 1, 79, 3, 0),
    (4, 1, 31, 11, 0),
    (5, 1, 79, 3, 0),
    (6, 1, 12, 14, 0), (6, 13, 19, 12, 0), (6, 20, 22, 3, 0), (6, 23, 32, 14, 0),
    (7, 1, 13, 14, 0), (7, 14, 20, 12, 0), (7, 21, 80, 3, 0),
    (9, 1, 9, 14, 0), (9, 10, 16, 12, 0), (9, 17, 17, 3, 0), (9, 18, 24, 7, 0), (9, 25, 28, 14, 0),
    (10, 1, 9, 14, 0), (10, 10, 16, 12, 0), (10, 17, 23, 3, 1), (10, 24, 29, 14, 1), (10, 30, 37, 3, 1),
    (11, 1, 8, 14, 0), (11, 9, 15, 12, 0), (11, 16, 22, 3, 0),
    (12, 1, 79, 3, 0),
    (13, 17, 48, 9, 0), (13, 49, 53, 15, 0), (13, 54, 61, 9, 0), (13, 62, 64, 15, 0),
]

ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]  # ANSI colour n is PC colour ANSI_TO_PC[n]
PYTE_COLOURS = {"black": 0, "red": 1, "green": 2, "brown": 3, "blue": 4, "magenta": 5, "cyan": 6, "white": 7}


def expected_cells():
    """{(row, column): (character, PC foreground or None for a blank, PC background)} for rows 1-14."""
    cells = {}
    for r in range(1, 15):
        text = ROWS[r - 1] if r <= len(ROWS) else ""
        for c in range(1, 81):
            cells[(r, c)] = (text[c - 1] if c <= len(text) else " ", None, 0)
    for r, first, last, fg, bg in RUNS:
        for c in range(first, last + 1):
            char = cells[(r, c)][0]
            cells[(r, c)] = (char, None if char == " " else fg, bg)
    return cells


def pc_colours(fg, bold, bg):
    """PC colours of a cell whose colours are ANSI numbers (None: the default), bold making the foreground bright."""
    foreground = 7 if fg is None else ANSI_TO_PC[fg] + (8 if bold else 0)
    return foreground, 0 if bg is None else ANSI_TO_PC[bg]


class AnsiReplayTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="zolt-ansi-")
        cls.root = harness.make_board(BOARD, os.path.join(cls.scratch, "board"))
        run = harness.run([harness.ZOLT, "--ansi", "BULL/TOPTEN.ans"], cls.root)
        if run.status != 0:
            raise AssertionError("zolt failed: %r" % run)
        cls.bulletin = harness.read(os.path.join(cls.root, "BULL", "TOPTEN.asc"))
        cls.file = harness.read(os.path.join(cls.root, "BULL", "TOPTEN.ans"))
        # The board reads a text file up to its Ctrl-Z; the SAUCE record follows it.
        cls.ansi, _, cls.sauce = cls.file.partition(b"\x1a")
        cls.as_read = os.path.join(cls.scratch, "as_read.ans")
        with open(cls.as_read, "wb") as f:
            f.write(cls.ansi)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def check_cells(self, shown):
        """`shown(row, column)` gives (character, PC foreground, PC background) as a terminal shows them."""
        for (r, c), (char, fg, bg) in sorted(expected_cells().items()):
            seen_char, seen_fg, seen_bg = shown(r, c)
            where = "row %d, column %d" % (r, c)
            self.assertEqual(seen_char, char, where)
            self.assertEqual(seen_bg, bg, where)
            if fg is not None:
                self.assertEqual(seen_fg, fg, where)

    def test_holds_no_code_the_board_would_take(self):
        for code in (rb"\|[0-9][0-9]", rb"%(?!\x1b\[)", rb"\^[0-9]"):
            self.assertIsNone(re.search(code, self.ansi), "the board would take %r as a code" % code)
        self.assertTrue(self.ansi.startswith(b"\x1b[0m\x1b[2J\x1b[H"))
        self.assertIn(b"50%|03|14 off", self.bulletin)  # the case the file must get right is really there

    def test_replayed_in_pyte(self):
        if pyte is None:
            self.skipTest("pyte is not installed (Debian: python3-pyte)")
        screen = pyte.Screen(80, 25)
        pyte.Stream(screen).feed(self.ansi.decode("cp437"))

        def shown(r, c):
            cell = screen.buffer[r - 1][c - 1]
            fg = None if cell.fg == "default" else PYTE_COLOURS[cell.fg]
            bg = None if cell.bg == "default" else PYTE_COLOURS[cell.bg]
            return (cell.data, *pc_colours(fg, cell.bold, bg))

        self.check_cells(shown)

    def test_replayed_in_tmux(self):
        tmux = harness.require("tmux")
        harness.require("iconv")
        socket = os.path.join(self.scratch, "tmux.socket")
        done = os.path.join(self.scratch, "shown")
        # tmux takes UTF-8; the file's code page 437 glyphs are turned into it on the way.
        command = "iconv -f CP437 -t UTF-8 %s && touch %s && sleep 30" % (self.as_read, done)
        subprocess.run([tmux, "-S", socket, "-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25",
                        "-c", self.root, command], check=True, timeout=30,
                       env=harness.environment("C.UTF-8", TERM="xterm"))
        try:
            deadline = time.monotonic() + 20
            while not os.path.exists(done) and time.monotonic() < deadline:
                time.sleep(0.05)
            captured = subprocess.run([tmux, "-S", socket, "capture-pane", "-p", "-e", "-t", "0"],
                                      stdout=subprocess.PIPE, check=True, timeout=30).stdout.decode("utf-8")
        finally:
            subprocess.run([tmux, "-S", socket, "kill-server"], timeout=30)
        rows = parse_sgr_lines(captured.split("\n"))
        self.check_cells(lambda r, c: rows[r - 1][c - 1] if r <= len(rows) and c <= len(rows[r - 1])
                         else (" ", 7, 0))

    def test_the_sauce_record_after_the_ctrl_z(self):
        self.assertEqual(len(self.sauce), 128)
        fields = struct.unpack("<5s2s35s20s20s8sIBBHHHHBB22s", self.sauce)
        (ident, version, title, author, group, date, size, data_type, file_type, columns, rows, info3, info4,
         comments, flags, font) = fields
        self.assertEqual((ident, version), (b"SAUCE", b"00"))
        self.assertEqual(title, b"Top 5 Popular Files".ljust(35))
        self.assertEqual(author, b" " * 20)
        self.assertEqual(group, b"Cool BBS".ljust(20))  # the board's name without its codes
        today = datetime.date.today()
        self.assertIn(date.decode(), [day.strftime("%Y%m%d") for day in (today, today - datetime.timedelta(days=1))])
        self.assertEqual(size, len(self.ansi))
        self.assertEqual((data_type, file_type, columns, rows, info3, info4, comments, flags), (1, 1, 80, 13, 0, 0, 0, 0))
        self.assertEqual(font, b"IBM VGA".ljust(22, b"\0"))

    def test_drawn_by_ansilove_as_the_record_says(self):
        ansilove = harness.require("ansilove")
        picture = os.path.join(self.scratch, "TOPTEN.png")
        subprocess.run([ansilove, "-q", "-o", picture, os.path.join(self.root, "BULL", "TOPTEN.ans")], check=True,
                       timeout=60, stdout=subprocess.DEVNULL)
        with open(picture, "rb") as f:
            header = f.read(24)
        self.assertEqual(header[:8], b"\x89PNG\r\n\x1a\n")
        width, height = struct.unpack(">II", header[16:24])
        # 80 columns and the screen's 13 rows of the 8x16 font.
        self.assertEqual((width, height), (80 * 8, 13 * 16))


def parse_sgr_lines(lines):
    """The cells of the lines of `tmux capture-pane -e`, (character, PC foreground, PC background) each; the
    colours set on one line hold on into the next."""
    rows, fg, bg, bold = [], None, None, False
    for line in lines:
        rows.append([])
        for match in re.finditer(r"\x1b\[([0-9;]*)m|(.)", line):
            if match.group(2) is not None:
                rows[-1].append((match.group(2), *pc_colours(fg, bold, bg)))
                continue
            fg, bg, bold = apply_sgr(match.group(1), fg, bg, bold)
    return rows


def apply_sgr(parameters, fg, bg, bold):
    """The colours (ANSI numbers, None for the default) and boldness after an SGR sequence's parameters."""
    for code in [int(part) if part else 0 for part in parameters.split(";")]:
        if code == 0:
            fg, bg, bold = None, None, False
        elif code == 1:
            bold = True
        elif code == 22:
            bold = False
        elif 30 <= code <= 37:
            fg = code - 30
        elif code == 39:
            fg = None
        elif 40 <= code <= 47:
            bg = code - 40
        elif code == 49:
            bg = None
        elif 90 <= code <= 97:
            fg, bold = code - 90, True
    return fg, bg, bold


if __name__ == "__main__":
    sys.exit(harness.main())
