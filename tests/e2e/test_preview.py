#!/usr/bin/env python3
"""zolt --preview: the bulletin as callers see it. Alone, it shows the
bulletin there is without a scan; after a run, the one just written. Through a
pipe it is the text without codes; on a terminal the pages are drawn in
colour and each pause waits for a key. Files beside the bulletin that the
board shows in its place are named.
"""

import os
import sys

import harness

BOARD = [
    ["system", "DATA/", "BULL/", "|09Cool ^3BBS"],
    ["dir", "BULL"],
    ["text", "ZOLT.CFG", "TOPTEN", "10"],
    ["text", "ZOLT.OFF"],
    ["base", "Files", "FILES"],
    ["file", "DATA/FILES.DIR", "A.ZIP", "12", "|14yellow |17on blue"],
    ["file", "DATA/FILES.DIR", "B.ZIP", "3", "plain"],
]
DOUBLE = "\u2550" * 79  # the separator: 79 of code page 437's 0xCD
# The bulletin's screen, worked out from its rules: line 1 centres "|09Top |152 |09Popular Files" (28
# characters with its codes) in 92 columns, from column 92/2 - 28/2 + 1 = 33; line 2 centres
# "|10Downloaded from Cool BBS" (27) in 84, from 42 - 13 + 1 = 30; the credit line (60) in 92 from 17.
SCREEN = [
    " " * 32 + "Top 2 Popular Files",
    " " * 29 + "Downloaded from Cool BBS",
    DOUBLE,
    "FileName     Times  Description",
    DOUBLE,
    "A.ZIP [  12] yellow on blue",
    "B.ZIP [   3] plain",
    DOUBLE,
    " " * 16 + "Popular Files list created with ZOLT version 2.0",
]
# The plain text marks where the board pauses: the bulletin's closing %PA.
PLAIN = SCREEN + ["-- pause --"]
PROMPT = b"(Press a key)"
YELLOW, LIGHT_RED, CYAN, BLUE_BACK, DEFAULT_BACK = 93, 91, 36, 44, 49  # PC 14, 12, 3; background PC 1


class PreviewTest(harness.BoardTest):
    def written_board(self):
        """The board, after a run wrote its bulletin."""
        root = self.board(BOARD)
        run = self.zolt(root)
        self.assertEqual(run.status, 0, run)
        return root

    def test_alone_through_a_pipe_shows_the_text_without_a_scan(self):
        root = self.written_board()
        os.remove(os.path.join(root, "DATA", "FILES.DIR"))  # a scan would find no list now
        before = harness.file_states(root)
        run = self.zolt(root, "--preview", env=harness.environment("C.UTF-8"))
        self.assertEqual(run.status, 0, run)
        self.assertIn(b"Showing bulletin: BULL/TOPTEN.ASC\n", run.stdout)
        self.assertNotIn(b"Processing", run.stdout)
        # A Windows zolt writes code page 437 into a pipe unless the code page is UTF-8.
        encoding = "cp437" if harness.ON_WINDOWS else "utf-8"
        self.assertTrue(run.stdout.endswith(("\n".join(PLAIN) + "\n").encode(encoding)), run.stdout)
        self.assertEqual(harness.file_states(root), before)

    def test_names_the_files_shown_in_place_of_the_bulletin(self):
        root = self.written_board()
        # TOPTEN.a7c is never shown: the days of the week run from 0 to 6.
        for name in ("topten.ANS", "TOPTEN.an1", "TOPTEN.a3c", "TOPTEN.a7c", "OTHER.ans"):
            with open(os.path.join(root, "BULL", name), "wb"):
                pass
        run = self.zolt(root, "--preview")
        self.assertEqual(run.status, 0, run)
        self.assertTrue(run.stdout.endswith(
            b"\nCallers may be shown another file in place of BULL/TOPTEN.asc:\n"
            b"  BULL/TOPTEN.a3c, to every caller on Wednesdays\n"
            b"  BULL/TOPTEN.an1, to ANSI callers, one time in 2\n"
            b"  BULL/topten.ANS, to ANSI callers, one time in 2\n"
            b"A file left there from an older bulletin hides the new one from those callers.\n"), run.stdout)

    def test_alone_without_a_bulletin_says_what_writes_it(self):
        root = self.board(BOARD)
        run = self.zolt(root, "--preview")
        self.assertEqual(run.status, 1, run)
        self.assertIn(b"File Not Found: BULL/TOPTEN.asc\n\nRun zolt without --preview to write the bulletin.\n",
                      run.stdout)
        self.assertFalse(os.path.exists(os.path.join(root, "BULL", "TOPTEN.asc")))

    @harness.posix_only("pseudo-terminals are POSIX; the Windows console preview is tested by windows.preview_in_the_console")
    def test_on_a_terminal_after_the_run_in_colour_waiting_at_the_pause(self):
        root = self.board(BOARD)
        # With --html the preview comes after a run.
        run = self.zolt_on_terminal(root, "--preview", "--html=page.html", keys=[(PROMPT, b" ")])
        self.assertEqual(run.status, 0)
        self.assertEqual(run.sent.count(PROMPT), 1)
        self.assertTrue(os.path.exists(os.path.join(root, "page.html")))
        screen = run.screen()
        # The screen checks note backgrounds, which the console never sets; the bulletin's blue is one.
        self.assertEqual([error for error in screen.errors if error != "SGR 44"], [])
        self.assertEqual([screen.text(row).rstrip() for row in range(1, 10)], SCREEN)
        self.assertEqual(screen.text(10).strip(), "", "the prompt is erased")
        # "A.ZIP " in yellow, "[  12] " in light red, the description from column 14: "yellow " in yellow,
        # "on blue" on blue from column 21 to 27; then B.ZIP's description in cyan.
        for row, column, colour, back in ((6, 1, YELLOW, DEFAULT_BACK), (6, 8, LIGHT_RED, DEFAULT_BACK),
                                          (6, 14, YELLOW, DEFAULT_BACK), (6, 21, YELLOW, BLUE_BACK),
                                          (6, 27, YELLOW, BLUE_BACK), (6, 28, None, DEFAULT_BACK),
                                          (7, 14, CYAN, DEFAULT_BACK)):
            char, fg, bg = screen.cell(column, row)
            if colour is not None:
                self.assertEqual(fg, colour, "row %d, column %d" % (row, column))
            self.assertEqual(bg, back, "row %d, column %d" % (row, column))
        self.assertEqual(screen.cursor_at(), (1, 10))
        self.assertEqual(screen.pen(), 39, "colour not reset")
        self.assertEqual(run.modes_after, run.modes_before, "terminal modes not restored")

    @harness.posix_only("pseudo-terminals are POSIX; the Windows console preview is tested by windows.preview_in_the_console")
    def test_a_terminal_narrower_than_the_bulletin_gets_its_text(self):
        root = self.written_board()
        run = self.zolt_on_terminal(root, "--preview", rows=30, columns=60)
        self.assertEqual(run.status, 0)
        self.assertNotIn(b"\x1b", run.sent)
        self.assertNotIn(PROMPT, run.sent)
        self.assertTrue(run.sent.endswith(("\r\n".join(PLAIN) + "\r\n").encode()), run.sent[-200:])
        self.assertEqual(run.modes_after, run.modes_before, "terminal modes not restored")

    @harness.posix_only("pseudo-terminals are POSIX; the Windows console preview is tested by windows.preview_in_the_console")
    def test_pages_one_at_a_time_and_ctrl_c_at_a_pause(self):
        root = self.board(BOARD + [["bytes", "BULL/TOPTEN.asc", "first%PA%CL|14second\\x0D\\x0A%PAthird%PA"]])
        run = self.zolt_on_terminal(root, "--preview", keys=[(PROMPT, b"x"), (PROMPT, b"\x03")])
        self.assertEqual(run.status, 0)  # the preview ends; the run (which found the bulletin) is complete
        self.assertEqual(run.sent.count(PROMPT), 2)  # never the third
        screen = run.screen()
        self.assertEqual(screen.errors, [])
        # The clear took "first" away; the second page is on a fresh screen, and Ctrl-C came at its pause.
        self.assertEqual([screen.text(row).rstrip() for row in range(1, 4)], ["second", "^C", ""])
        self.assertEqual(screen.colour_at(1, 1), YELLOW)
        self.assertNotIn(b"third", run.sent)
        self.assertEqual(run.modes_after, run.modes_before, "terminal modes not restored")

    def test_no_preview_after_a_run_that_ends_early_and_the_status_is_the_runs(self):
        root = self.board(BOARD[:3])  # no base list: the run stops before any bulletin
        run = self.zolt(root, "--preview", "--html=page.html")
        self.assertEqual(run.status, 1, run)
        self.assertIn(b"File Not Found: FBASES.DAT", run.stdout)
        self.assertNotIn(b"Top 2", run.stdout)

        root = self.board(BOARD, "second")
        run = self.zolt(root, "--preview", "--html=missing/page.html")
        self.assertEqual(run.status, 3, run)  # after the bulletin is in place
        self.assertIn(b"Runtime error 3: Path not found (opening missing/page.html)\n", run.stdout)
        self.assertTrue(os.path.exists(os.path.join(root, "BULL", "TOPTEN.asc")))
        self.assertNotIn(b"Top 2", run.stdout)


if __name__ == "__main__":
    sys.exit(harness.main())
