#!/usr/bin/env python3
"""What the exclusion file leaves out: a list name shared by bases in two
directories, answered for one of them in the set-up, and hand-edited lines
that name no base. Matching stays byte for byte; the set-up and every run
say what each line does.
"""

import os
import sys

import harness

# Third and Fourth keep lists of one name, OTHER.DIR, in two directories.
BOARD = [
    ["system", "DATA/", "BULL/", "Board"],
    ["dir", "BULL"],
    ["base", "Third", "OTHER", "4", "ALT/"],
    ["base", "Fourth", "OTHER"],
    ["base", "Private", "PRIVATE"],
    ["file", "ALT/OTHER.DIR", "THIRD.ZIP", "3", "Third's"],
    ["file", "DATA/OTHER.DIR", "FOURTH.ZIP", "4", "Fourth's"],
    ["file", "DATA/PRIVATE.DIR", "SECRET.ZIP", "9", "Secret"],
]


class ExclusionTest(harness.BoardTest):
    def test_a_no_for_one_base_names_the_others_with_its_list_name(self):
        root = self.board(BOARD)
        run = self.zolt(root, answers=b"TOPTEN\n5\nNYN\n")
        self.assertEqual(run.status, 0, run)
        self.assertIn(b"Should the list include Third?  (Y/N) : No\n"
                      b"This also leaves out Fourth: it has the same list name, OTHER.\n"
                      b"Should the list include Fourth?  (Y/N) : Yes\n"
                      b"Fourth stays left out: Third, answered No, has the same list name, OTHER.\n", run.stdout)
        self.assertEqual(harness.read(os.path.join(root, "ZOLT.OFF")), b"OTHER\r\nPRIVATE\r\n")
        self.assertIn(b"Line 1 of ZOLT.OFF, \"OTHER\", leaves out 2 bases: Third, Fourth.\n", run.stdout)
        # The next run says the same; line 2 leaves out one base, which its own line shows.
        run = self.zolt(root)
        self.assertEqual(run.status, 0, run)
        self.assertIn(b"3 file bases were not included in your file list.\n"
                      b"Line 1 of ZOLT.OFF, \"OTHER\", leaves out 2 bases: Third, Fourth.\n\n", run.stdout)
        self.assertNotIn(b"Line 2", run.stdout)

    def test_lines_that_match_no_base_are_named(self):
        root = self.board(BOARD + [["text", "ZOLT.CFG", "TOPTEN", "5"],
                                   ["text", "ZOLT.OFF", "private", " PRIVATE", "PRIVATE.DIR", "NOWHERE"]])
        run = self.zolt(root)
        self.assertEqual(run.status, 0, run)
        self.assertIn(b"Total of 3 file bases.\n"
                      b"Line 1 of ZOLT.OFF, \"private\", matches no base; did you mean PRIVATE?\n"
                      b"Line 2 of ZOLT.OFF, \" PRIVATE\", matches no base; did you mean PRIVATE?\n"
                      b"Line 3 of ZOLT.OFF, \"PRIVATE.DIR\", matches no base; did you mean PRIVATE?\n"
                      b"Line 4 of ZOLT.OFF, \"NOWHERE\", matches no base.\n\n", run.stdout)
        # Nothing was left out: the private base's file tops the list.
        self.assertIn(b"SECRET.ZIP", harness.read(os.path.join(root, "BULL", "TOPTEN.asc")))

    def test_list_names_of_single_files_left_out_that_name_no_base_are_named(self):
        # The list names of .SKP lines match as their patterns do, in either letter case of code page 437 too
        # (a-umlaut, A-umlaut); a base the exclusions leave out is still a base.
        # Under Wine the list's file name, made here on Linux, would be read as UTF-8, in which a lone 0x8E
        # names no file: there the list name is ASCII and only the pattern holds letters of code page 437.
        upper, lower = ("FRUIT", "fruit") if harness.ON_WINDOWS else (r"SP\x8eSS", r"sp\x84ss")
        root = self.board(BOARD + [["base", "Fruit", upper],
                                   ["file", f"DATA/{upper}.DIR", r"\x8ePFEL.TXT", "8", "apples"],
                                   ["file", f"DATA/{upper}.DIR", "BIRNE.TXT", "7", "pears"],
                                   ["text", "ZOLT.CFG", "TOPTEN", "5"], ["text", "ZOLT.OFF", "PRIVATE"],
                                   ["text", "ZOLT.SKP", "; lists", "other:fourth.zip", "OTHER.DIR:*.ZIP",
                                    "PRIVATE:*.*", "NOWHERE:*.ZIP", lower + r":\x84pfel.txt"]])
        run = self.zolt(root)
        self.assertEqual(run.status, 0, run)
        self.assertIn(b"1 file bases were not included in your file list.\n"
                      b"Line 3 of ZOLT.SKP, \"OTHER.DIR:*.ZIP\", the list name matches no base; did you mean OTHER?\n"
                      b"Line 5 of ZOLT.SKP, \"NOWHERE:*.ZIP\", the list name matches no base.\n\n", run.stdout)
        bulletin = harness.read(os.path.join(root, "BULL", "TOPTEN.asc"))
        self.assertIn(b"BIRNE.TXT", bulletin)
        self.assertIn(b"THIRD.ZIP", bulletin)
        self.assertNotIn(b"FOURTH.ZIP", bulletin)
        self.assertNotIn(b"\x8ePFEL.TXT", bulletin)


if __name__ == "__main__":
    sys.exit(harness.main())
