#!/usr/bin/env python3
"""zolt --all: every configuration of the board from one scan. Its bulletins are
the ones separate runs of each configuration write, byte for byte; a .CFG
that is not a configuration is passed over and named; one bulletin that
cannot be written leaves the others written and gives the run its status;
files left out by NAME.SKP never reach a bulletin.
"""

import os
import resource
import sys

import harness

BASES = [
    ["system", "DATA/", "BULL/", "All BBS"],
    ["dir", "BULL"],
    ["base", "General", "GENERAL"],
    ["base", "Games", "GAMES"],
    ["base", "Private", "PRIVATE"],
    ["base", "Utilities", "UTILS"],
    ["file", "DATA/GENERAL.DIR", "FILE_ID.DIZ", "900", "the board's own"],
    ["file", "DATA/GENERAL.DIR", "PKZ204G.EXE", "500", "PKZIP"],
    ["file", "DATA/GENERAL.DIR", "ARJ.EXE", "40", "ARJ"],
    ["file", "DATA/GAMES.DIR", "DOOM.ZIP", "700", "DOOM"],
    ["file", "DATA/GAMES.DIR", "CRACK.NFO", "800", "a group's notes"],
    ["file", "DATA/GAMES.DIR", "TETRIS.ZIP", "40", "Tetris"],
    ["file", "DATA/PRIVATE.DIR", "SECRET.ZIP", "9999", "not for callers"],
    ["file", "DATA/UTILS.DIR", "LIST.COM", "300", "a viewer"],
    ["file", "DATA/UTILS.DIR", "README", "650", "no extension"],
]

# Overlapping exclusions (PRIVATE in three), disjoint ones (GAMES alone against everything but GAMES), each
# its own N; TOP10 leaves single files out, one pattern for one base only.
CONFIGURATIONS = [
    ["text", "TOP10.CFG", "TOPTEN", "10"],
    ["text", "TOP10.OFF", "PRIVATE"],
    ["text", "TOP10.SKP", "; the board's own files", "FILE_ID.DIZ", "GAMES:*.nfo", "readme.*"],
    ["text", "GAMES.CFG", "GAMES", "2"],
    ["text", "GAMES.OFF", "GENERAL", "PRIVATE", "UTILS"],
    ["text", "NOGAMES.CFG", "NOGAMES.TXT", "3"],
    ["text", "NOGAMES.OFF", "GAMES"],
    ["text", "ZOLT.CFG", "ALLTIME", "50"],
    ["text", "ZOLT.OFF", "PRIVATE"],
]

# Another program's files beside them, each with the reason it is passed over.
OTHERS = [
    (["text", "DOOR.CFG", "door settings", "COM1"], b"DOOR.CFG - no DOOR.OFF beside it"),
    (["text", "ZERO.CFG", "NOTHING", "0"], b"ZERO.CFG - no count from 1 to 65535 after the bulletin name"),
    (["text", "ZERO.OFF"], None),
]

# Configurations that a single run refuses, each with its .OFF: --all refuses them too, with the same report.
BROKEN = [
    ("a HOT= line of words", ["B1.CFG", "HOTTER", "10", "HOT=7days"], b"Invalid Number In File: B1.CFG\n\n"
     b"A HOT= line takes a number of days from 1 to 90.\n"),
    ("a count of words", ["B2.CFG", "TITLE", "many"], b"Invalid Number In File: B2.CFG\n\n"),
    ("a count too large", ["B3.CFG", "TITLE", "65536"], b"Invalid Number In File: B3.CFG\n\n"),
    ("no count", ["B4.CFG", "TITLE"], b"Invalid Number In File: B4.CFG\n\n"),
    ("an empty name", ["B5.CFG", "", "10"], b"Invalid Bulletin Name In File: B5.CFG\n\n"),
    ("a name of a dot", ["B6.CFG", ".asc", "10"], b"Invalid Bulletin Name In File: B6.CFG\n\n"),
    ("a name with /", ["B7.CFG", "SUB/EVIL", "10"], b"Invalid Bulletin Name In File: B7.CFG\n\n"
     b"Line 1 names the bulletin \"SUB/EVIL\".\nA name must not hold /, \\ or :, as a path does.\n"),
    ("a name with \\", ["B8.CFG", "SUB\\\\EVIL2", "10"], b"Invalid Bulletin Name In File: B8.CFG\n\n"),
    ("a name with :", ["B9.CFG", "C:EVIL3", "10"], b"Invalid Bulletin Name In File: B9.CFG\n\n"),
]

BULLETINS = {"TOP10": "TOPTEN.asc", "GAMES": "GAMES.asc", "NOGAMES": "NOGAMES.asc", "ZOLT": "ALLTIME.asc"}


def rows(bulletin):
    """The file names of a bulletin's rows, in order."""
    return [line[3:line.index(b" |12[")] for line in bulletin.split(b"\r\n") if line.startswith(b"|14")]


class AllConfigurationsTest(harness.BoardTest):
    def board_with_all(self, name="board", extra=()):
        return self.board(BASES + CONFIGURATIONS + [item for item, _ in OTHERS] + list(extra), name)

    def test_the_bulletins_of_separate_runs_from_one_scan(self):
        together = self.board_with_all("together")
        apart = self.board_with_all("apart")
        run = self.zolt(together, "--all")
        self.assertEqual(run.status, 0, run)
        for name in BULLETINS:
            single = self.zolt(apart, *([] if name == "ZOLT" else [name]))
            self.assertEqual(single.status, 0, single)
        for bulletin in BULLETINS.values():
            self.assertEqual(harness.read(os.path.join(together, "BULL", bulletin)),
                             harness.read(os.path.join(apart, "BULL", bulletin)), bulletin)
        self.assertEqual(sorted(os.listdir(os.path.join(together, "BULL"))), sorted(BULLETINS.values()))

        # Worked out from the exclusions, the counts and the patterns above.
        read = lambda name: rows(harness.read(os.path.join(together, "BULL", name)))
        self.assertEqual(read("TOPTEN.asc"), [b"DOOM.ZIP", b"PKZ204G.EXE", b"LIST.COM", b"TETRIS.ZIP", b"ARJ.EXE"])
        self.assertEqual(read("GAMES.asc"), [b"CRACK.NFO", b"DOOM.ZIP"])
        self.assertEqual(read("NOGAMES.asc"), [b"SECRET.ZIP", b"FILE_ID.DIZ", b"README"])
        self.assertEqual(read("ALLTIME.asc")[:3], [b"FILE_ID.DIZ", b"CRACK.NFO", b"DOOM.ZIP"])

        # One pass: every base once, then a line per bulletin, in the order of the configurations' names.
        self.assertEqual(run.stdout.count(b"Processing: "), 4, run.stdout)
        self.assertIn(b"Processing: PRIVATE        Files: 1\n", run.stdout)  # NOGAMES includes it
        self.assertIn(b"\nTotal of 4 file bases.\n\n"
                      b"Writing output file: BULL/GAMES.ASC\n"
                      b"Writing output file: BULL/NOGAMES.ASC\n"
                      b"Writing output file: BULL/TOPTEN.ASC\n"
                      b"Writing output file: BULL/ALLTIME.ASC\n", run.stdout)
        for _, reason in OTHERS:
            if reason:
                self.assertIn(b"Passed over: " + reason + b"\n", run.stdout)

    def test_many_configurations_under_a_low_limit_of_open_files(self):
        # 120 bulletins, each of its own count (up to the most a bulletin holds) and bases left out, under a
        # limit of 64 descriptors: more than the run could have open if each bulletin stayed open to the end.
        counts = [1, 2, 3, 5, 10, 65535]
        bases = ["GENERAL", "GAMES", "PRIVATE", "UTILS"]
        configurations = []
        for i in range(120):
            left_out = [base for bit, base in enumerate(bases[:3]) if (i // len(counts)) >> bit & 1]
            configurations += [["text", f"C{i:03}.CFG", f"B{i:03}", str(counts[i % len(counts)])],
                               ["text", f"C{i:03}.OFF"] + left_out]
        together = self.board(BASES + configurations, "together")
        apart = self.board(BASES + configurations, "apart")
        limit = lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (64, 64))
        run = self.zolt(together, "--all", before_exec=limit)
        self.assertEqual(run.status, 0, run)
        self.assertEqual(run.stdout.count(b"Writing output file: "), 120, run.stdout)
        written = sorted(os.listdir(os.path.join(together, "BULL")))
        self.assertEqual(written, [f"B{i:03}.asc" for i in range(120)])  # no temporary file left
        for i in range(120):
            single = self.zolt(apart, f"C{i:03}")
            self.assertEqual(single.status, 0, single)
            bulletin = f"B{i:03}.asc"
            self.assertEqual(harness.read(os.path.join(together, "BULL", bulletin)),
                             harness.read(os.path.join(apart, "BULL", bulletin)), bulletin)

    def test_a_configuration_a_single_run_refuses_is_refused_and_the_others_written(self):
        for label, (name, *lines), report in BROKEN:
            with self.subTest(label):
                stem = name[:-4]
                items = BASES + [["dir", "BULL/SUB"], ["text", "GOOD.CFG", "GOOD", "3"], ["text", "GOOD.OFF"],
                                 ["text", name] + lines, ["text", stem + ".OFF"]]
                root = self.board(items, "together-" + stem)
                run = self.zolt(root, "--all")
                self.assertEqual(run.status, 1, run)
                self.assertIn(report, run.stdout)
                self.assertIn(b"Writing output file: BULL/GOOD.ASC\n", run.stdout)
                self.assertEqual(run.stdout.count(b"Writing output file: "), 1, run.stdout)
                self.assertEqual(os.listdir(os.path.join(root, "BULL", "SUB")), [])
                self.assertEqual(sorted(os.listdir(os.path.join(root, "BULL"))), ["GOOD.asc", "SUB"])
                # A single run of it ends the same way, with the same report.
                single = self.zolt(self.board(items, "apart-" + stem), stem)
                self.assertEqual(single.status, 1, single)
                self.assertIn(report, single.stdout)

    def test_two_configurations_of_one_bulletin_are_both_refused(self):
        root = self.board(BASES + [
            ["text", "A.CFG", "TOPTEN", "5"], ["text", "A.OFF"],
            ["text", "B.CFG", "topten.txt", "10"], ["text", "B.OFF", "GAMES"],  # the same file: TOPTEN.asc
            ["text", "C.CFG", "OTHER", "2"], ["text", "C.OFF"],
        ])
        run = self.zolt(root, "--all")
        self.assertEqual(run.status, 1, run)
        self.assertIn(b"Bulletin Named Twice: BULL/TOPTEN.ASC\n\nA.CFG and B.CFG both name it; neither is written.\n",
                      run.stdout)
        self.assertIn(b"Total of 4 file bases.\n\nWriting output file: BULL/OTHER.ASC\n\n", run.stdout)
        self.assertEqual(os.listdir(os.path.join(root, "BULL")), ["OTHER.asc"])

    def test_a_hot_bulletin_without_history_gets_its_own_line(self):
        root = self.board(BASES + [
            ["text", "HOT.CFG", "HOTWEEK", "10", "HOT=7"], ["text", "HOT.OFF"],
            ["text", "ZOLT.CFG", "ALLTIME", "10"], ["text", "ZOLT.OFF"],
        ])
        run = self.zolt(root, "--all")
        self.assertEqual(run.status, 0, run)
        self.assertIn(b"\n\nNot written: BULL/HOTWEEK.ASC - No History Yet\nWriting output file: BULL/ALLTIME.ASC\n",
                      run.stdout)
        self.assertEqual(os.listdir(os.path.join(root, "BULL")), ["ALLTIME.asc"])

    def test_a_base_every_configuration_excludes_is_not_read(self):
        # A cut-short list: reading it would be "Runtime error 100".
        root = self.board(BASES + [
            ["bytes", "DATA/PRIVATE.DIR", "short"],
            ["text", "A.CFG", "A", "5"], ["text", "A.OFF", "PRIVATE"],
            ["text", "B.CFG", "B", "5"], ["text", "B.OFF", "GAMES", "PRIVATE"],
        ])
        run = self.zolt(root, "--all")
        self.assertEqual(run.status, 0, run)
        self.assertIn(b"Processing: PRIVATE        Files: Not Processed\n", run.stdout)
        self.assertIn(b"Total of 3 file bases.\n1 file bases were not included in your file list.\n", run.stdout)

    def test_one_bulletin_that_cannot_be_written_leaves_the_others(self):
        # A directory where NOGAMES.asc would go: "File access denied".
        root = self.board_with_all(extra=[["dir", "BULL/NOGAMES.asc"]])
        run = self.zolt(root, "--all")
        self.assertEqual(run.status, 5, run)
        self.assertIn(b"Writing output file: BULL/NOGAMES.ASC\nRuntime error 5: File access denied", run.stdout)
        self.assertIn(b"Writing output file: BULL/TOPTEN.ASC\nWriting output file: BULL/ALLTIME.ASC\n", run.stdout)
        for bulletin in ["TOPTEN.asc", "GAMES.asc", "ALLTIME.asc"]:
            self.assertTrue(harness.read(os.path.join(root, "BULL", bulletin)).endswith(b"%PA"), bulletin)

    def test_no_configuration_writes_nothing(self):
        root = self.board(BASES + [item for item, _ in OTHERS])
        before = harness.file_states(root)
        run = self.zolt(root, "--all")
        self.assertEqual(run.status, 0, run)
        self.assertIn(b"No Configuration Found\n", run.stdout)
        self.assertNotIn(b"Processing:", run.stdout)
        self.assertEqual(harness.file_states(root), before)

    def test_a_malformed_pattern_stops_the_run_before_anything_is_written(self):
        root = self.board_with_all(extra=[["text", "GAMES.SKP", "*.NFO", "", "*TOP*.*"]])
        before = harness.file_states(root)
        run = self.zolt(root, "--all")
        self.assertEqual(run.status, 1, run)  # as for every problem told on the screen
        self.assertIn(b"Invalid Line In File: GAMES.SKP\n\nLine 3: nothing may follow * in the name", run.stdout)
        self.assertNotIn(b"Processing:", run.stdout)
        self.assertEqual(harness.file_states(root), before)

    def test_all_names_no_one_configuration(self):
        root = self.board_with_all()
        for arguments in (["--all", "TOP10"], ["--all", "-C"], ["--all", "--preview"], ["--all", "--html=x.html"]):
            run = self.zolt(root, *arguments)
            self.assertEqual(run.status, 2, (arguments, run))
            self.assertIn(b"--all", run.stderr)


if __name__ == "__main__":
    sys.exit(harness.main())
