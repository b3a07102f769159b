#!/usr/bin/env python3
"""zolt on a pseudo-terminal, its output replayed through a terminal emulator:
the title row in its colours, the empty rows under it, and the terminal handed
back as it was found, however the run ends. A terminal smaller than 80x25
gets the plain line-by-line output.

The set-up is answered on the terminal too, key by key: a name edited with
Backspace, an arrow key that is no text, Y and N, and Ctrl-C at a question.
"""

import os
import sys

import harness

# Keys typed and signals sent while the program waits: run alone, not beside other tests.
CTEST_RUN_SERIAL = True

YELLOW, CYAN, LIGHT_RED = 93, 36, 91  # PC colours 14, 3 and 12
DEFAULT = 39
TITLE = "Zoltmark - Version 2.0"
TITLE_COLOURS = ((1, "Zoltmark", YELLOW), (10, "-", CYAN), (12, "Version", LIGHT_RED), (20, "2.0", LIGHT_RED))


class TerminalTest(harness.BoardTest):
    def assertHandedBack(self, run, screen):
        """Modes, scroll region and colour as found, the cursor shown at the start of a row below all text."""
        self.assertEqual(run.modes_after, run.modes_before, "terminal modes not restored")
        self.assertEqual(screen.region(), (1, run.rows), "scroll region not reset")
        self.assertEqual(screen.pen(), DEFAULT, "colour not reset")
        self.assertTrue(screen.cursor_shown(), "cursor left hidden")
        column, row = screen.cursor_at()
        self.assertEqual(column, 1)
        self.assertGreater(row, screen.last_used_row())

    def test_screen_on_terminals_that_hold_it(self):
        for rows, columns, locale in ((25, 80, "C.UTF-8"), (25, 80, "C"), (40, 100, "C.UTF-8")):
            with self.subTest(rows=rows, columns=columns, locale=locale):
                run = self.zolt_on_terminal(self.directory("%dx%d-%s" % (columns, rows, locale)), rows=rows,
                                            columns=columns, locale=locale)
                screen = run.screen()
                self.assertEqual(screen.errors, [])
                self.assertEqual(run.status, 1)  # no board: a stop told on the screen
                self.assertEqual(screen.text(1), TITLE.ljust(columns))
                for start, word, colour in TITLE_COLOURS:
                    for offset in range(len(word)):
                        self.assertEqual(screen.colour_at(start + offset, 1), colour, word)
                for row in (2, 3, 4):
                    self.assertEqual(screen.text(row).strip(), "", "row %d" % row)
                self.assertHandedBack(run, screen)

    def test_scrolled_window_keeps_the_title_and_hands_the_terminal_back(self):
        # Thirty bases without lists: 37 lines pass through the 21-row window on rows 5 to 25 (30 of
        # "Processing", a blank, the total, a blank, the output file, two blanks and the cursor's line), so
        # the first 16 scroll away: B17 is on row 5 and line 34, the output file, on row 22. The title stays.
        root = self.board([["system", "DATA/", "BULL/", "Board"], ["dir", "BULL"], ["text", "ZOLT.CFG", "TOP", "10"]] +
                          [["base", "Base %d" % i, "B%02d" % i] for i in range(1, 31)])
        shown = {1: TITLE, 20: "Total of 30 file bases.", 22: "Writing output file: BULL/TOP.ASC"}
        shown.update({row: "Processing: B%02d            Files: None" % (row + 12) for row in range(5, 19)})
        for rows, columns in ((25, 80), (40, 100)):
            with self.subTest(rows=rows, columns=columns):
                run = self.zolt_on_terminal(root, rows=rows, columns=columns)
                screen = run.screen()
                self.assertEqual(screen.errors, [])
                self.assertEqual(run.status, 0)
                self.assertEqual([screen.text(row).rstrip() for row in range(1, rows + 1)],
                                 [shown.get(row, "") for row in range(1, rows + 1)])
                self.assertHandedBack(run, screen)

    def test_too_small_terminal_gets_plain_lines(self):
        run = self.zolt_on_terminal(self.directory("empty"), rows=20, columns=60)
        self.assertEqual(run.status, 1)
        self.assertEqual(run.modes_after, run.modes_before, "terminal modes not restored")
        if harness.ON_WINDOWS:
            # Wine's console host draws the console on the terminal with sequences of its own, whatever
            # the program writes.
            self.skipTest("not on Windows: plain output without escape sequences")
        self.assertNotIn(b"\x1b", run.sent)
        self.assertTrue(run.sent.startswith(TITLE.encode() + b"\r\n"), run.sent[:40])

    def test_typed_setup(self):
        root = self.board([["system", "DATA/", "BULL/", "Board"], ["dir", "BULL"], ["base", "Games", "GAMES"],
                           ["base", "Uploads", "UPLOADS"], ["file", "DATA/GAMES.DIR", "DOOM.ZIP", "12", "Doom"]])
        # "TOPX", Backspace, "TEN", Up (ignored), Enter; then 3; then Y for Games and N for Uploads.
        run = self.zolt_on_terminal(root, keys=[(b"BULLETMP", b"TOPX\x7fTEN\x1b[A\r"), (b"files", b"3\r"),
                                                (b"Games", b"y"), (b"Uploads", b"n")])
        self.assertEqual(run.status, 0)
        self.assertEqual(harness.read(os.path.join(root, "ZOLT.CFG")), b"TOPTEN\r\n3\r\n")
        self.assertEqual(harness.read(os.path.join(root, "ZOLT.OFF")), b"UPLOADS\r\n")
        self.assertTrue(os.path.exists(os.path.join(root, "BULL", "TOPTEN.asc")))
        self.assertEqual(run.modes_after, run.modes_before, "terminal modes not restored")

    def test_ctrl_c_in_the_setup_hands_the_terminal_back(self):
        root = self.board([["system", "DATA/", "BULL/", "Board"], ["dir", "BULL"]])
        # The set-up's two lines fill rows 5 and 6 of the window; its prompt on row 7 echoes the keys, then "^C".
        # Under Wine the terminal's own echo of the keys may show before zolt has read them, and its Ctrl-C
        # overtakes them: there Ctrl-C waits for the keys in zolt's colour (yellow).
        typed = b"\x1b[93mTOP" if harness.ON_WINDOWS else b"TOP"
        run = self.zolt_on_terminal(root, keys=[(b"BULLETMP", b"TOP"), (typed, b"\x03")])
        screen = run.screen()
        self.assertEqual(screen.errors, [])
        self.assertEqual(run.status, 255)
        self.assertEqual(screen.text(6).rstrip(), "Please do not include a path or extension, e.g., BULLETMP")
        self.assertEqual(screen.text(7).rstrip(), ": TOP^C")
        self.assertHandedBack(run, screen)


if __name__ == "__main__":
    sys.exit(harness.main())
