#!/usr/bin/env python3
"""The host stage, the configuration stage and the set-up dialog, driving the
built binary on small boards with answers piped into standard input.
"""

import os
import sys

import harness

SYSTEM_RECORD_SIZE = 9471

# The system record, the bulletin directory bull/, and under data/ the base
# list and two file lists, one of them in the base's own directory lists/.
SYSTEM = [["system", "data/", "bull/", "|09Cool ^3BBS"], ["dir", "bull"]]
BOARD = SYSTEM + [
    ["base", "|10Uploads", "UPLOADS"],
    ["base", "Games", "GAMES"],
    ["base", "^3Misc", "MISC", "4", "lists/"],
    ["file", "data/UPLOADS.DIR", "NEW.ZIP", "3", "New things"],
    ["file", "lists/MISC.DIR", "OLD.ZIP", "70", "Old things"],
]
SAVED = [["text", "TOP10.CFG", "TOPTEN", "10"], ["text", "TOP10.OFF", "GAMES", "MISC"]]


def programs_own(relative):
    """Whether a path is one the program writes: its configuration and exclusion files, its history, or a
    bulletin."""
    return (relative.upper().endswith((".CFG", ".OFF")) and os.sep not in relative
            or harness.HISTORY_FILE.match(relative) or relative.startswith("bull" + os.sep))


def make_read_only(root):
    """Every board file and directory read-only, but the bulletin directory and the main directory (where
    the program writes) and the program's own files in it."""
    for top, dirs, files in os.walk(root):
        for name in files:
            if top != root or name == "RENEGADE.DAT":
                os.chmod(os.path.join(top, name), 0o444)
        for name in dirs:
            if not (top == root and name == "bull"):
                os.chmod(os.path.join(top, name), 0o555)


class SetupTest(harness.BoardTest):
    def assertRun(self, run, status, present=(), absent=()):
        self.assertEqual(run.status, status, run)
        for text in present:
            self.assertIn(text, run.stdout)
        for text in absent:
            self.assertNotIn(text, run.stdout)

    def file(self, root, name):
        return harness.read(os.path.join(root, name))

    def test_missing_system_record(self):
        # The run stops and says where to run from.
        self.assertRun(self.zolt(self.directory("empty")), 1,
                       [b"File Not Found: RENEGADE.DAT\n\nPlease run from your RENEGADE subdirectory.\n"])

    def test_short_system_record(self):
        root = self.board(SYSTEM)
        os.truncate(os.path.join(root, "RENEGADE.DAT"), SYSTEM_RECORD_SIZE - 1)
        self.assertRun(self.zolt(root), 1,
                       [b"Unable To Read File: RENEGADE.DAT\n\nThe file is most like the wrong size.\n"
                        b"It should be 9471 bytes long.\n"])

    def test_missing_base_list(self):
        # The set-up stops before the base questions and saves nothing, so
        # the next run asks again.
        root = self.board(SYSTEM)
        self.assertRun(self.zolt(root, answers=b"TOP\n5\n"), 1,
                       [b"Saving configuration . . .\n",
                        b"File Not Found: FBASES.DAT\n\nThis contains information about your file bases.\n"])
        self.assertFalse(os.path.exists(os.path.join(root, "ZOLT.CFG")), "ZOLT.CFG written")

    def test_setup_through_standard_input(self):
        # An empty name and a count of 0 are asked again; lower-case answers count.
        root = self.board(BOARD)
        before = harness.file_states(root, programs_own)
        self.assertRun(self.zolt(root, "top10.cfg", "-c", answers=b"\nTOPTEN\n0\n10\ny\nn\nN\n"), 0,
                       [b"I need to know the name of the bulletin you want created.\n",
                        b"Please do not include a path or extension, e.g., BULLETMP\n",
                        b"Enter the number of popular files to include.\n",
                        b"Saving configuration . . .\n",
                        b"Should the list include Uploads?  (Y/N) : Yes\n",
                        b"Should the list include Games?  (Y/N) : No\n",
                        b"Should the list include Misc?  (Y/N) : No\n\n",
                        b"Saving excluded areas information . . .\n"])
        self.assertEqual(self.file(root, "TOP10.CFG"), b"TOPTEN\r\n10\r\n")
        self.assertEqual(self.file(root, "TOP10.OFF"), b"GAMES\r\nMISC\r\n")
        self.assertEqual(sorted(os.listdir(root)), ["RENEGADE.DAT", "TOP10.CFG", "TOP10.OFF", "ZOLT.HST",
                                                "bull", "data", "lists"])
        self.assertEqual(harness.file_states(root, programs_own), before, "the board's files changed")

    @harness.posix_only("a pseudo-terminal as standard input alone is POSIX's")
    def test_setup_with_keys_from_a_terminal_and_its_output_elsewhere_is_refused(self):
        # As `zolt TOP10 -C >> log` on a terminal: the questions would go into the log while the terminal
        # waits. Refused at once, before anything is read from the terminal, saying how to start it.
        root = self.board(BOARD)
        master, slave = os.openpty()
        try:
            run = self.zolt(root, "TOP10", "-C", stdin=slave, timeout=20)
        finally:
            os.close(master)
            os.close(slave)
        self.assertIn(b"Set-up Not Shown: TOP10.CFG\n\n"
                      b"The set-up's answers would come from the terminal, but its questions would go\n"
                      b"to the output, which is not the terminal. Run it with the output on the\n"
                      b"terminal (zolt TOP10 -C), or with the answers on standard input.\n", run.stdout)
        self.assertNotIn(b"I need to know", run.stdout)
        self.assertFalse(os.path.exists(os.path.join(root, "TOP10.CFG")))

    def test_read_only_board_uses_the_saved_configuration(self):
        root = self.board(BOARD + SAVED)
        before = harness.file_states(root, programs_own)
        make_read_only(root)
        self.assertRun(self.zolt(root, "TOP10"), 0,
                       absent=[b"I need to know", b"Should the list include", b"Runtime error", b"Input ended"])
        self.assertEqual(harness.file_states(root, programs_own), before, "the board's files changed")

    def test_setup_on_a_read_only_board(self):
        # All bases included empties the exclusion file.
        root = self.board(BOARD + SAVED)
        before = harness.file_states(root, programs_own)
        make_read_only(root)
        self.assertRun(self.zolt(root, "/c", "top10", answers=b"TOPTEN\n7\nYyY\n"), 0,
                       [b"Should the list include Misc?  (Y/N) : Yes\n\n"], [b"Saving excluded", b"Runtime error"])
        self.assertEqual(self.file(root, "TOP10.CFG"), b"TOPTEN\r\n7\r\n")
        self.assertEqual(self.file(root, "TOP10.OFF"), b"")
        self.assertEqual(harness.file_states(root, programs_own), before, "the board's files changed")

    def test_count_that_is_not_a_number(self):
        # A count line that is missing or empty is no count either.
        for label, lines in (("-1", ["TOPTEN", "-1"]), ("empty", ["TOPTEN", ""]), ("missing", ["TOPTEN"])):
            with self.subTest(label):
                root = self.board(BOARD + [["text", "BAD.CFG"] + lines], label)
                self.assertRun(self.zolt(root, "bad"), 1,
                               [b"Invalid Number In File: BAD.CFG\n\n"
                                b"Please run the set-up again with -C to enter a new count.\n"], [b"Processing"])
                self.assertEqual(os.listdir(os.path.join(root, "bull")), [])

    def test_bulletin_name_that_is_a_path(self):
        # Typed, it is asked again, saying why; saved by hand, it stops the run naming the file and line.
        root = self.board(BOARD)
        self.assertRun(self.zolt(root, answers=b"../../EVIL\n/abs/X\nTOPTEN\n5\nYYY\n"), 0,
                       [b"A name must not be empty once everything from its first \".\" is cut.",
                        b"A name must not hold /, \\ or :, as a path does."])
        self.assertEqual(self.file(root, "ZOLT.CFG"), b"TOPTEN\r\n5\r\n")
        self.assertEqual(os.listdir(os.path.join(root, "bull")), ["TOPTEN.asc"])

        root = self.board(BOARD + [["text", "EVIL.CFG", "C:\\\\X", "5"]], "saved")
        self.assertRun(self.zolt(root, "evil"), 1,
                       [b"Invalid Bulletin Name In File: EVIL.CFG\n\nLine 1 names the bulletin \"C:\\X\".\n"
                        b"A name must not hold /, \\ or :, as a path does.\n"
                        b"Please run the set-up again with -C to enter a new name.\n"], [b"Processing"])

    def test_count_of_zero_ends_the_run_after_the_title(self):
        root = self.board(BOARD + [["text", "ZERO.CFG", "TOPTEN", "0"]])
        run = self.zolt(root, "zero")
        self.assertEqual(run.status, 0, run)
        self.assertEqual(run.stdout.replace(b"Zoltmark - Version 2.0", b"", 1).strip(b" \b\r\n"), b"")


if __name__ == "__main__":
    sys.exit(harness.main())
