#!/usr/bin/env python3
"""The history over simulated nights (the date from ZOLT_TODAY): every run that
scans adds its night to ZOLT.HST (or the file --history names; --no-history
keeps none); a hot run ranks the downloads gained since the newest night at
least DAYS old, with new uploads counted from 0, resets gaining nothing and
bases with no night that old left out and named. A history that cannot be
read or saved costs only the bulletins that need it; bytes that are no
history, a night that never committed and a damaged list record cost what
they hold, kept aside in ZOLT.BAD; the histories of 2.0.0 to 2.0.2 are
converted. What the program kept is read with history_format, from the
format page; the expected rows and counts are worked out by hand from the
nights below.
"""

import os
import shutil
import struct
import sys

from bulletins import rows
import bulletins
import harness
import history_format
import old_history
from history_format import day

HISTORY = "ZOLT.HST"


def nights_board(files, *configurations):
    """ZOLT.CFG lists ten files; HOT7.CFG the same over seven days, by its HOT= line."""
    return harness.nights_board(files, [["text", "ZOLT.CFG", "TOPTEN", "10"], ["text", "ZOLT.OFF"],
                                        ["text", "HOT7.CFG", "HOTWEEK", "10", "HOT=7"], ["text", "HOT7.OFF"],
                                        *configurations])


def history_of(root, name=HISTORY):
    return history_format.read(harness.read(os.path.join(root, name)))


def days_of(history):
    return [night[0] for night in history.nights]


def bulletin_rows(root, name):
    return rows(harness.read(os.path.join(root, "BULL", name)))


class NightsTest(harness.BoardTest):
    def night(self, date, files, history, *arguments, name=None, configurations=()):
        """One night: a fresh board of `files` holding the history's files `history` (None: none), zolt
        run with `arguments` on `date`; returns (the run, the board's directory)."""
        root = self.board(nights_board(files, *configurations), name or "night-" + date)
        if history is not None:
            harness.put_history(root, history)
        run = self.zolt(root, *arguments, env=harness.environment(ZOLT_TODAY=date))
        return run, root

    def assertHistoryLeftAlone(self, root):
        """No lock and nothing kept aside is left beside the history."""
        self.assertEqual([name for name in os.listdir(root) if harness.HISTORY_FILE.match(name)
                          and name != HISTORY], [])


class HotTest(NightsTest):
    def test_hot_ranks_the_downloads_since_a_week_ago(self):
        # 1 Jan: GEN only. 4 Jan: C is uploaded, NEW is added. 8 Jan: A gained 10 since 1 Jan, B was reset
        # (5 then 2: no gain), C counts from 0 (GEN was read on 1 Jan, C not there), GONE was removed;
        # NEW has no night a week old, so D is left out.
        run, root = self.night("2026-01-01", {"GEN": [("A.ZIP", 10), ("B.ZIP", 5), ("GONE.ZIP", 90)]}, None)
        self.assertEqual(run.status, 0, run)
        history = harness.history_files(root)
        self.assertEqual(history_of(root).nights, [(day("2026-01-01"), False, ["GEN"])])
        self.assertHistoryLeftAlone(root)
        run, root = self.night("2026-01-04", {"GEN": [("A.ZIP", 12), ("B.ZIP", 9), ("C.ZIP", 3)],
                                              "NEW": [("D.ZIP", 50)]}, history)
        self.assertEqual(run.status, 0, run)
        history = harness.history_files(root)
        week = {"GEN": [("A.ZIP", 20), ("B.ZIP", 2), ("C.ZIP", 7)], "NEW": [("D.ZIP", 60)]}
        run, root = self.night("2026-01-08", week, history, "HOT7")
        self.assertEqual(run.status, 0, run)
        bulletin = harness.read(os.path.join(root, "BULL", "HOTWEEK.asc"))
        self.assertEqual(rows(bulletin), [("A.ZIP", 10), ("C.ZIP", 7)])
        self.assertIn(b"|09Top |152 |09Files of the Last |157 |09Days", bulletin.split(b"\r\n")[0])
        self.assertIn(b"Processing: NEW            Files: 1 (no history yet)\n", run.stdout)
        self.assertIn(b"Processing: GEN            Files: 3\n", run.stdout)
        kept = history_of(root)
        self.assertEqual(kept.nights, [(day("2026-01-01"), False, ["GEN"]),
                                       (day("2026-01-04"), False, ["GEN", "NEW"]),
                                       (day("2026-01-08"), False, ["GEN", "NEW"])])
        self.assertEqual(history_format.counts_at(kept, "GEN", day("2026-01-04")),
                         {("A.ZIP", 0): 12, ("B.ZIP", 0): 9, ("C.ZIP", 0): 3})
        self.assertEqual(history_format.counts_at(kept, "NEW", day("2026-01-08")), {("D.ZIP", 0): 60})

        # The same night with --hot=3 on the command line: since 4 Jan (4 days ago, the newest at least 3
        # old), for both bases: D 10, A 8, C 4, B none.
        run, root = self.night("2026-01-08", week, history, "--hot=3", "--ansi=HOT3.ANS", name="hot3")
        self.assertEqual(run.status, 0, run)
        self.assertEqual(bulletin_rows(root, "TOPTEN.asc"), [("D.ZIP", 10), ("A.ZIP", 8), ("C.ZIP", 4)])
        # The ANSI file's SAUCE title is the heading without its codes.
        sauce = harness.read(os.path.join(root, "HOT3.ANS"))[-128:]
        self.assertEqual(sauce[7:42], b"Top 3 Files of the Last 3 Days".ljust(35))

        # --all: the hot configuration and the total one from one scan, as the single runs write them.
        run, together = self.night("2026-01-08", week, history, "--all", name="all")
        self.assertEqual(run.status, 0, run)
        self.assertEqual(harness.read(os.path.join(together, "BULL", "HOTWEEK.asc")), bulletin)
        self.assertEqual(bulletin_rows(together, "TOPTEN.asc"),
                         [("D.ZIP", 60), ("A.ZIP", 20), ("C.ZIP", 7), ("B.ZIP", 2)])

    def test_a_quiet_week_says_no_file_was_downloaded(self):
        # 1 Jan and 8 Jan with the same counts: no file gained, so the bulletin has its period's title (33
        # characters, after 46 - 16 = 30 spaces in 92 columns) and one row that says so; "|10Downloaded from
        # Night BBS" is 28, after 42 - 14 = 28 spaces in 84.
        files = {"GEN": [("A.ZIP", 10), ("B.ZIP", 5)]}
        run, root = self.night("2026-01-01", files, None)
        self.assertEqual(run.status, 0, run)
        run, root = self.night("2026-01-08", files, harness.history_files(root), "HOT7")
        self.assertEqual(run.status, 0, run)
        self.assertEqual(harness.read(os.path.join(root, "BULL", "HOTWEEK.asc")),
                         bulletins.bulletin(b" " * 30 + b"|09Files of the Last |157 |09Days",
                                            b" " * 28 + b"|10Downloaded from Night BBS",
                                            [b"|03No file was downloaded in the last 7 days."]))

    def test_today_tries_the_history_by_hand_and_keeps_no_night(self):
        # A night of 1 Jan, then a run by hand as if it were 8 Jan (whatever the clock says): since 1 Jan,
        # A gained 4 and B none. The history is read, not written: the same bytes, no lock left, one line.
        run, first = self.night("2026-01-01", {"GEN": [("A.ZIP", 10), ("B.ZIP", 5)]}, None)
        self.assertEqual(run.status, 0, run)
        history = harness.history_files(first)
        root = self.board(nights_board({"GEN": [("A.ZIP", 14), ("B.ZIP", 5)]}), "tried")
        harness.put_history(root, history)
        run = self.zolt(root, "HOT7", "--today=2026-01-08")
        self.assertEqual(run.status, 0, run)
        self.assertEqual(bulletin_rows(root, "HOTWEEK.asc"), [("A.ZIP", 4)])
        self.assertIn(b"\nHistory Not Saved: ZOLT.HST (--today only tries it: this night is not kept)\n",
                      run.stdout)
        self.assertEqual(harness.history_files(root), history)
        self.assertHistoryLeftAlone(root)
        # Tried as 5 Jan, no night is a week old yet.
        run = self.zolt(root, "HOT7", "--today=2026-01-05")
        self.assertEqual(run.status, 0, run)
        self.assertIn(b"No History Yet: BULL/HOTWEEK.ASC is not written.\n", run.stdout)
        self.assertEqual(harness.history_files(root), history)

    def test_lists_as_the_history_saw_them_are_ranked_from_their_counts(self):
        # One board over two nights. By 8 Jan GEN was rewritten (A 10 to 15, B uploaded); SAME's count
        # changed in place, its size and time as they were; OLD was not touched. Gains: S 6, A 5, B 2; X
        # none.
        board = nights_board({"GEN": [("A.ZIP", 10)], "OLD": [("X.ZIP", 5)], "SAME": [("S.ZIP", 3)]})
        root = self.board(board, "board")
        listed = lambda directory, name: os.path.join(directory, "DATA", name + ".DIR")
        then = 1700000000
        for name in ("GEN", "OLD", "SAME"):
            os.utime(listed(root, name), (then, then))
        run = self.zolt(root, env=harness.environment(ZOLT_TODAY="2026-01-01"))
        self.assertEqual(run.status, 0, run)
        later = self.board(nights_board({"GEN": [("A.ZIP", 15), ("B.ZIP", 2)], "OLD": [("X.ZIP", 5)],
                                         "SAME": [("S.ZIP", 9)]}), "later")
        for name, when in (("GEN", then + 3600), ("SAME", then)):
            shutil.copyfile(listed(later, name), listed(root, name))
            os.utime(listed(root, name), (when, when))
        run = self.zolt(root, "HOT7", env=harness.environment(ZOLT_TODAY="2026-01-08"))
        self.assertEqual(run.status, 0, run)
        self.assertEqual(bulletin_rows(root, "HOTWEEK.asc"), [("S.ZIP", 6), ("A.ZIP", 5), ("B.ZIP", 2)])
        kept = history_of(root)
        self.assertEqual(history_format.counts_at(kept, "SAME", day("2026-01-08")), {("S.ZIP", 0): 9})
        self.assertEqual(history_format.counts_at(kept, "OLD", day("2026-01-08")), {("X.ZIP", 0): 5})

    def test_a_hot_bulletin_whose_bases_the_night_did_not_read_is_not_written(self):
        # 1 Jan reads GEN alone; NEW comes on 4 Jan. On 8 Jan a week's bulletin of NEW alone (GEN left out)
        # ranks against 1 Jan, which did not read NEW: it has no history for the week, and says so rather
        # than that no file was downloaded.
        run, root = self.night("2026-01-01", {"GEN": [("A.ZIP", 10)]}, None)
        run, root = self.night("2026-01-04", {"GEN": [("A.ZIP", 10)], "NEW": [("D.ZIP", 50)]},
                               harness.history_files(root))
        new_only = [["text", "NEWHOT.CFG", "NEWHOT", "10", "HOT=7"], ["text", "NEWHOT.OFF", "GEN"]]
        run, root = self.night("2026-01-08", {"GEN": [("A.ZIP", 12)], "NEW": [("D.ZIP", 55)]},
                               harness.history_files(root), "NEWHOT", configurations=new_only)
        self.assertEqual(run.status, 0, run)
        self.assertIn(b"Processing: NEW            Files: 1 (no history yet)\n", run.stdout)
        self.assertIn(b"No History Yet: BULL/NEWHOT.ASC is not written.\n", run.stdout)
        self.assertEqual(os.listdir(os.path.join(root, "BULL")), [])

    def test_until_the_history_is_old_enough_nothing_is_written(self):
        run, root = self.night("2026-01-01", {"GEN": [("A.ZIP", 10)]}, None, "HOT7")
        self.assertEqual(run.status, 0, run)
        self.assertIn(b"No History Yet: BULL/HOTWEEK.ASC is not written.\n", run.stdout)
        self.assertEqual(os.listdir(os.path.join(root, "BULL")), [])
        # The run still keeps its night, so that a week on there is one.
        self.assertEqual(days_of(history_of(root)), [day("2026-01-01")])
        run, _ = self.night("2026-01-07", {"GEN": [("A.ZIP", 11)]}, harness.history_files(root), "HOT7")
        self.assertIn(b"No History Yet", run.stdout)  # six days old

    def test_a_second_run_on_the_same_day_merges_into_its_night(self):
        # The second run of 8 Jan reads GEN alone (GENONLY leaves NEW out): the night of 8 Jan holds its
        # counts of GEN and the first run's of NEW; the night of 1 Jan stays as it was.
        only_gen = [["text", "GENONLY.CFG", "GENONLY", "10"], ["text", "GENONLY.OFF", "NEW"]]
        run, root = self.night("2026-01-01", {"GEN": [("A.ZIP", 1)], "NEW": [("D.ZIP", 1)]}, None)
        self.assertEqual(run.status, 0, run)
        run, root = self.night("2026-01-08", {"GEN": [("A.ZIP", 10), ("B.ZIP", 5)], "NEW": [("D.ZIP", 7)]},
                               harness.history_files(root), name="first")
        self.assertEqual(run.status, 0, run)
        run, root = self.night("2026-01-08", {"GEN": [("A.ZIP", 12), ("B.ZIP", 5)], "NEW": [("D.ZIP", 9)]},
                               harness.history_files(root), "GENONLY", name="second", configurations=only_gen)
        self.assertEqual(run.status, 0, run)
        kept = history_of(root)
        self.assertTrue(kept.ends_whole)
        self.assertEqual(kept.nights, [(day("2026-01-01"), False, ["GEN", "NEW"]),
                                       (day("2026-01-08"), False, ["GEN", "NEW"])])
        self.assertEqual(history_format.counts_at(kept, "GEN", day("2026-01-08")),
                         {("A.ZIP", 0): 12, ("B.ZIP", 0): 5})
        self.assertEqual(history_format.counts_at(kept, "NEW", day("2026-01-08")), {("D.ZIP", 0): 7})
        self.assertEqual(history_format.counts_at(kept, "GEN", day("2026-01-01")), {("A.ZIP", 0): 1})


class WhereItIsKeptTest(NightsTest):
    def test_history_option_keeps_it_in_the_named_file(self):
        files = {"GEN": [("A.ZIP", 10)]}
        option = "--history=keep/NIGHTS.DAT"
        board = self.board(nights_board(files), "board")
        keep = os.path.join(board, "keep")
        os.makedirs(keep)
        env = harness.environment(ZOLT_TODAY="2026-01-01")
        run = self.zolt(board, option, env=env)
        self.assertEqual(run.status, 0, run)
        self.assertEqual(os.listdir(keep), ["NIGHTS.DAT"])
        self.assertEqual(history_of(keep, "NIGHTS.DAT").nights, [(day("2026-01-01"), False, ["GEN"])])
        self.assertEqual([name for name in os.listdir(board) if name.startswith("ZOLT.") and
                          not name.endswith((".CFG", ".OFF"))], [])

        # The next night reads it and adds its own.
        run = self.zolt(board, option, env=harness.environment(ZOLT_TODAY="2026-01-08"))
        self.assertEqual(run.status, 0, run)
        self.assertEqual(days_of(history_of(keep, "NIGHTS.DAT")), [day("2026-01-01"), day("2026-01-08")])

        # What is no history is kept aside as NIGHTS.BAD beside it (its lock, NIGHTS.LCK, is
        # test_history_lock's).
        with open(os.path.join(keep, "NIGHTS.DAT"), "wb") as f:
            f.write(b"no history at all")
        run = self.zolt(board, option, env=harness.environment(ZOLT_TODAY="2026-01-10"))
        self.assertEqual(run.status, 0, run)
        self.assertIn(b"History Damaged: keep/NIGHTS.DAT (not a history of zolt; kept as keep/NIGHTS.BAD, the "
                      b"history starts again with this run)\n", run.stdout)
        self.assertEqual(harness.read(os.path.join(keep, "NIGHTS.BAD")), b"no history at all")
        self.assertEqual(days_of(history_of(keep, "NIGHTS.DAT")), [day("2026-01-10")])
        self.assertEqual(sorted(os.listdir(keep)), ["NIGHTS.BAD", "NIGHTS.DAT"])
        self.assertNotIn("ZOLT.HST", os.listdir(board))

    def test_no_history_reads_and_writes_nothing(self):
        # The board holds a night a week old, which a hot run would rank against.
        run, root = self.night("2026-01-01", {"GEN": [("A.ZIP", 10)]}, None)
        self.assertEqual(run.status, 0, run)
        history = harness.history_files(root)
        env = harness.environment(ZOLT_TODAY="2026-01-08")
        for number, (label, arguments, status, lines) in enumerate([
                ("a total run", [], 0, [b"Writing output file: BULL/TOPTEN.ASC\n"]),
                ("a HOT= line", ["HOT7"], 1, [b"Not Written: BULL/HOTWEEK.ASC\n",
                                              b"A hot bulletin ranks by the history, and --no-history keeps "
                                              b"none.\n"]),
                ("--hot", ["--hot=7"], 2, []),
                ("--history", ["--history=OTHER.HST"], 2, [])]):
            with self.subTest(label):
                root = self.board(nights_board({"GEN": [("A.ZIP", 20)]}), "board%d" % number)
                harness.put_history(root, history)
                before = harness.file_states(root, lambda relative: relative.startswith("BULL"))
                run = self.zolt(root, "--no-history", *arguments, env=env)
                self.assertEqual(run.status, status, run)
                for line in lines:
                    self.assertIn(line, run.stdout)
                self.assertNotIn(b"History", run.stdout)
                self.assertEqual(harness.file_states(root, lambda relative: relative.startswith("BULL")), before)
                if status == 1:
                    self.assertEqual(os.listdir(os.path.join(root, "BULL")), [])


def version_5_header():
    """A header as a later zolt would write it: the mark, version 5 and the check of the format page."""
    start = b"ZOLTHIST" + struct.pack("<I", 5)
    return start + struct.pack("<I", history_format.checksum(start) & 0xFFFFFFFF)


class UnreadableHistoryTest(NightsTest):
    def test_a_history_that_cannot_be_read_stops_only_a_hot_bulletin(self):
        files = {"GEN": [("A.ZIP", 10)]}
        later = version_5_header() + b"ZREC of a later format"
        for number, (label, history, arguments, status, lines) in enumerate([
                ("a directory", None, [], 0, [b"History Not Read: ZOLT.HST (it is not a regular file)\n",
                                              b"Writing output file: BULL/TOPTEN.ASC\n"]),
                ("a directory, hot", None, ["HOT7"], 1,
                 [b"History Not Read: ZOLT.HST (it is not a regular file)\n",
                  b"Not Written: BULL/HOTWEEK.ASC\n",
                  b"A hot bulletin ranks by the history, and it cannot be read (see above).\n"]),
                ("of a later version", {HISTORY: later}, [], 0,
                 [b"History Not Read: ZOLT.HST (of version 5, written by a later zolt; this one reads version "
                  b"4)\n",
                  b"Writing output file: BULL/TOPTEN.ASC\n"])]):
            with self.subTest(label):
                root = self.board(nights_board(files), "board%d" % number)
                if history is None:
                    os.makedirs(os.path.join(root, HISTORY, "inside"))
                else:
                    harness.put_history(root, history)
                before = harness.file_states(root, lambda relative: relative.startswith("BULL"))
                run = self.zolt(root, *arguments, env=harness.environment(ZOLT_TODAY="2026-01-08"))
                self.assertEqual(run.status, status, run)
                for line in lines:
                    self.assertIn(line, run.stdout)
                self.assertEqual(harness.file_states(root, lambda relative: relative.startswith("BULL")), before)
                self.assertEqual(os.listdir(os.path.join(root, "BULL")), ["TOPTEN.asc"] if status == 0 else [])

    def as_a_user(self, root):
        """zolt and the `before_exec` that runs it as a user whose permissions count: as root, the board
        is handed to harness.OTHER_USER and the run is that user's; else the run is the tests' user's."""
        if os.geteuid() != 0:
            return harness.ZOLT, None
        program = self.zolt_for(harness.OTHER_USER)
        for top, dirs, names in os.walk(root):
            for name in dirs + names:
                os.lchown(os.path.join(top, name), harness.OTHER_USER, harness.OTHER_USER)
        os.chown(root, harness.OTHER_USER, harness.OTHER_USER)
        return program, harness.as_user(harness.OTHER_USER)

    @harness.posix_only("POSIX permission bits and other users")
    def test_an_unreadable_history_is_told_and_left_as_it_is(self):
        run, root = self.night("2026-01-01", {"GEN": [("A.ZIP", 10)]}, None)
        history = harness.history_files(root)
        root = self.board(nights_board({"GEN": [("A.ZIP", 20)]}), "unreadable")
        harness.put_history(root, history)
        program, before_exec = self.as_a_user(root)
        os.chmod(os.path.join(root, HISTORY), 0)
        run = harness.run([program], root, env=harness.environment(ZOLT_TODAY="2026-01-08"),
                          before_exec=before_exec)
        os.chmod(os.path.join(root, HISTORY), 0o644)
        self.assertEqual(run.status, 0, run)
        self.assertIn(b"History Not Read: ZOLT.HST (opening ZOLT.HST: File access denied)\n", run.stdout)
        self.assertEqual(bulletin_rows(root, "TOPTEN.asc"), [("A.ZIP", 20)])
        self.assertEqual(harness.history_files(root), history)
        self.assertHistoryLeftAlone(root)

    @harness.posix_only("POSIX permission bits and other users")
    def test_a_read_only_main_directory_writes_the_bulletin(self):
        # The board that used to stop every night with runtime error 5: the bulletin directory is the only
        # one the run may write in.
        root = self.board(nights_board({"GEN": [("A.ZIP", 10)]}), "read-only")
        program, before_exec = self.as_a_user(root)
        os.chmod(root, 0o555)
        self.addCleanup(os.chmod, root, 0o755)
        run = harness.run([program], root, env=harness.environment(ZOLT_TODAY="2026-01-01"),
                          before_exec=before_exec)
        self.assertEqual(run.status, 0, run)
        self.assertIn(b"History Not Saved: ZOLT.HST (creating ZOLT.LCK: File access denied)\n", run.stdout)
        self.assertEqual(bulletin_rows(root, "TOPTEN.asc"), [("A.ZIP", 10)])
        self.assertEqual(harness.history_files(root), {})
        self.assertHistoryLeftAlone(root)


class DamagedHistoryTest(NightsTest):
    # Three nights of two lists, each a fresh board holding the history of the night before.
    NIGHTS = [("2026-01-01", {"GEN": [("A.ZIP", 10), ("B.ZIP", 5)], "NEW": [("D.ZIP", 1)]}),
              ("2026-01-04", {"GEN": [("A.ZIP", 12), ("B.ZIP", 9)], "NEW": [("D.ZIP", 3)]}),
              ("2026-01-06", {"GEN": [("A.ZIP", 15), ("B.ZIP", 9)], "NEW": [("D.ZIP", 4)]})]
    # The night after them.
    TONIGHT = ("2026-01-08", {"GEN": [("A.ZIP", 20), ("B.ZIP", 10)], "NEW": [("D.ZIP", 9)]})

    def histories(self, nights):
        """The bytes of ZOLT.HST after each of the first `nights` nights."""
        found, history = [], None
        for date, files in self.NIGHTS[:nights]:
            run, root = self.night(date, files, history)
            self.assertEqual(run.status, 0, run)
            history = harness.history_files(root)
            found.append(history[HISTORY])
        return found

    def test_bytes_that_are_no_history_are_kept_aside(self):
        garbage = b"not a history at all, longer than a header"
        run, root = self.night(*self.TONIGHT, {HISTORY: garbage})
        self.assertEqual(run.status, 0, run)
        self.assertIn(b"History Damaged: ZOLT.HST (not a history of zolt; kept as ZOLT.BAD, the history starts "
                      b"again with this run)\n", run.stdout)
        self.assertEqual(harness.read(os.path.join(root, "ZOLT.BAD")), garbage)
        self.assertEqual(history_of(root).nights, [(day("2026-01-08"), False, ["GEN", "NEW"])])
        self.assertEqual(bulletin_rows(root, "TOPTEN.asc"), [("A.ZIP", 20), ("B.ZIP", 10), ("D.ZIP", 9)])

    def test_a_night_that_never_committed_is_cut_off_and_kept(self):
        second, third = self.histories(3)[1:]
        # A night appends its records and its commit to the file as it was.
        self.assertTrue(third.startswith(second))
        garbage = b"bytes of a run that did not finish"
        for label, history, tail in [("bytes after the last night", second + garbage, garbage),
                                     ("the third night cut 5 bytes short", third[:-5], third[len(second):-5])]:
            with self.subTest(label):
                run, root = self.night(*self.TONIGHT, {HISTORY: history}, name=label.replace(" ", "-"))
                self.assertEqual(run.status, 0, run)
                self.assertIn(b"History Cut Short: ZOLT.HST (%d bytes after its last whole night, from a run that "
                              b"did not finish, are cut off and kept in ZOLT.BAD)\n" % len(tail), run.stdout)
                self.assertNotIn(b"History Damaged", run.stdout)
                self.assertEqual(harness.read(os.path.join(root, "ZOLT.BAD")), tail)
                kept = history_of(root)
                self.assertTrue(kept.ends_whole)
                self.assertEqual(days_of(kept), [day("2026-01-01"), day("2026-01-04"), day("2026-01-08")])
                self.assertEqual(history_format.counts_at(kept, "GEN", day("2026-01-04")),
                                 {("A.ZIP", 0): 12, ("B.ZIP", 0): 9})

    def test_a_damaged_list_record_costs_that_list_its_later_nights(self):
        first, second = self.histories(2)
        # GEN's record of 4 Jan: the one between the commits of the two nights.
        commits = [at for at, kind, _ in history_format.whole_records(second) if kind == 4]
        self.assertEqual(len(commits), 2)
        records = [(at, payload) for at, kind, payload in history_format.whole_records(second)
                   if kind in (1, 2) and commits[0] < at < commits[1]
                   and history_format.list_head(history_format.Reader(payload))[1] == "GEN"]
        self.assertEqual(len(records), 1)
        at, payload = records[0]
        flip = at + 24 + len(payload) // 2
        damaged = second[:flip] + bytes([second[flip] ^ 0x10]) + second[flip + 1:]
        # --hot=3 on 8 Jan ranks against 4 Jan. GEN has lost that night, so it ranks against 1 Jan: A 20 - 10,
        # B 10 - 5; NEW still against 4 Jan: D 9 - 3.
        run, root = self.night(*self.TONIGHT, {HISTORY: damaged}, "--hot=3")
        self.assertEqual(run.status, 0, run)
        self.assertIn(b"History Damaged: ZOLT.HST (the list GEN lost its nights after 2026-01-01)\n", run.stdout)
        self.assertEqual(bulletin_rows(root, "TOPTEN.asc"), [("A.ZIP", 10), ("D.ZIP", 6), ("B.ZIP", 5)])
        kept = history_of(root)
        self.assertEqual(kept.nights, [(day("2026-01-01"), False, ["GEN", "NEW"]),
                                       (day("2026-01-04"), False, ["NEW"]),
                                       (day("2026-01-08"), False, ["GEN", "NEW"])])
        self.assertEqual(history_format.counts_at(kept, "GEN", day("2026-01-08")),
                         {("A.ZIP", 0): 20, ("B.ZIP", 0): 10})
        self.assertEqual(history_format.counts_at(kept, "NEW", day("2026-01-04")), {("D.ZIP", 0): 3})


class OldHistoryTest(NightsTest):
    def test_a_history_of_2_0_0_to_2_0_2_is_converted_on_its_first_night(self):
        d1, d2, d4 = day("2026-01-01"), day("2026-01-02"), day("2026-01-04")
        # Version 2: 1 Jan read GEN (A 10, B 5), 4 Jan GEN and NEW (A 12, B 9, C 3 uploaded, D 50).
        gen_keys = [(b"A.ZIP", 0), (b"B.ZIP", 0), (b"C.ZIP", 0)]
        one_file = old_history.history([(b"GEN", gen_keys), (b"NEW", [(b"D.ZIP", 0)])],
                                       [(d1, [0], [10, 5, 0, 0]), (d4, [0, 1], [12, 9, 3, 50])], [])
        # Version 3, the same nights and one more, 2 Jan, when GEN was read unchanged: GEN's block holds
        # its snapshots of 1 and 4 Jan, NEW's that of 4 Jan, one after the other in ZOLT.H00.
        gen_block = old_history.history([(b"GEN", gen_keys)], [(d1, [0], [10, 5, 0]), (d4, [0], [12, 9, 3])], [])
        new_block = old_history.history([(b"NEW", [(b"D.ZIP", 0)])], [(d4, [0], [50])], [])
        # The digests 0: not known.
        index = old_history.index([d1, d2, d4], [(b"GEN", 0, 0, len(gen_block), 0, 0, d4, [0, 1, 2]),
                                                 (b"NEW", 0, len(gen_block), len(new_block), 0, 0, d4, [2])], [])
        week = {"GEN": [("A.ZIP", 20), ("B.ZIP", 2), ("C.ZIP", 7)], "NEW": [("D.ZIP", 60)]}
        for label, history, date, nights in [
                ("version 2", {HISTORY: one_file}, "2026-01-08", [(d1, ["GEN"]), (d4, ["GEN", "NEW"])]),
                ("version 3", {HISTORY: index, "ZOLT.H00": gen_block + new_block}, "2026-01-09",
                 [(d1, ["GEN"]), (d2, ["GEN"]), (d4, ["GEN", "NEW"])])]:
            with self.subTest(label):
                run, root = self.night(date, week, history, "HOT7", name=label.replace(" ", "-"))
                self.assertEqual(run.status, 0, run)
                self.assertNotIn(b"History Damaged", run.stdout)
                # A week before (1 or 2 Jan: GEN as of 1 Jan): A gained 10, B was reset, C counts from 0;
                # NEW was not read that long ago.
                self.assertEqual(bulletin_rows(root, "HOTWEEK.asc"), [("A.ZIP", 10), ("C.ZIP", 7)])
                self.assertIn(b"Processing: NEW            Files: 1 (no history yet)\n", run.stdout)
                data = harness.read(os.path.join(root, HISTORY))
                self.assertEqual(struct.unpack_from("<I", data, 8)[0], 4)
                kept = history_format.read(data)
                self.assertEqual(kept.nights, [(d, False, lists) for d, lists in nights] +
                                 [(day(date), False, ["GEN", "NEW"])])
                self.assertEqual(history_format.counts_at(kept, "GEN", nights[-2][0]),
                                 {("A.ZIP", 0): 10, ("B.ZIP", 0): 5})
                self.assertEqual(history_format.counts_at(kept, "GEN", d4),
                                 {("A.ZIP", 0): 12, ("B.ZIP", 0): 9, ("C.ZIP", 0): 3})
                self.assertEqual(history_format.counts_at(kept, "NEW", d4), {("D.ZIP", 0): 50})
                self.assertNotIn("ZOLT.H00", os.listdir(root))


if __name__ == "__main__":
    sys.exit(harness.main())
