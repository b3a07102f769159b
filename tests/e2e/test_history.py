#!/usr/bin/env python3
"""The history and --hot over simulated nights (the date from ZOLT_TODAY): every
run that scans adds a snapshot to ZOLT.HST; a hot run ranks the downloads
gained since the newest snapshot at least DAYS old, with new uploads counted
from 0, resets gaining nothing and bases with no snapshot that old left out
and named; damaged and cut-short histories are told and kept aside as
ZOLT.BAD; a run killed at any moment leaves the old history or a whole new
one. The expected rows are worked out by hand from the nights below.
"""

import os
import random
import shutil
import signal
import struct
import subprocess
import sys
import time

import harness

HISTORY = "ZOLT.HST"


def nights_board(files):
    """ZOLT.CFG lists ten files; HOT7.CFG the same over seven days, by its HOT= line."""
    return harness.nights_board(files, [["text", "ZOLT.CFG", "TOPTEN", "10"], ["text", "ZOLT.OFF"],
                                        ["text", "HOT7.CFG", "HOTWEEK", "10", "HOT=7"], ["text", "HOT7.OFF"]])


def rows(bulletin):
    """(name, count) of a bulletin's rows, in order."""
    found = []
    for line in bulletin.split(b"\r\n"):
        if line.startswith(b"|14"):
            name, rest = line[3:].split(b" |12[", 1)
            found.append((name.decode(), int(rest.split(b"]", 1)[0])))
    return found


M = 0x9E3779B97F4A7C15
MASK = (1 << 64) - 1


def checksum(body):
    """The history's body checksum, as the file format defines it."""
    value = (0x5A4F4C54 ^ (len(body) * M)) & MASK
    whole = len(body) - len(body) % 8
    for at in range(0, whole, 8):
        value = ((value ^ int.from_bytes(body[at:at + 8], "little")) * M) & MASK
        value ^= value >> 29
    value = ((value ^ int.from_bytes(body[whole:], "little")) * M) & MASK
    return value ^ (value >> 31)


def whole_file(data, version):
    """The body of a file of the history's (its index or a block), checked whole."""
    assert data[:8] == b"ZOLTHIST", data[:8]
    found, reserved, size, stored = struct.unpack_from("<IIQQ", data, 8)
    body = data[32:]
    assert (found, reserved, size) == (version, 0, len(body)), (found, reserved, size, len(body))
    assert stored == checksum(body), "checksum"
    return body


def history_days(files):
    """The days of a history's snapshots, from its files (as harness.history_files gives them); fails on
    a history that is not whole: an index cut short or damaged, a segment it names missing, or a block
    it names damaged."""
    body = whole_file(files[HISTORY], 3)
    at = 0

    def varint():
        nonlocal at
        value, shift = 0, 0
        while True:
            byte = body[at]
            at += 1
            value |= (byte & 0x7F) << shift
            shift += 7
            if byte < 0x80:
                return value

    def skip():
        nonlocal at
        length = varint()
        at += length

    days = [varint() for _ in range(varint())]
    segments = [varint() for _ in range(varint())]
    for _ in range(varint()):  # the lists: name, segment, offset, size, digest, flag, day, the days read
        skip()
        segment, offset, size = varint(), varint(), varint()
        assert segment in segments, segment
        block = files["ZOLT.H%02d" % segment][offset:offset + size]
        assert len(block) == size, "cut short"
        whole_file(block, 2)
        at += 9
        varint()
        for _ in range(varint()):
            assert varint() < len(days)
    for _ in range(varint()):  # the bulletins: name, fingerprint, flag, day, then each row's digest and flag
        skip()
        at += 9
        varint()
        rows = varint()
        at += 9 * rows
    assert at == len(body)
    return days


def day(text):
    """Days since 1970-01-01 of an ISO date."""
    import datetime
    return (datetime.date.fromisoformat(text) - datetime.date(1970, 1, 1)).days


class HistoryTest(harness.BoardTest):
    def night(self, date, files, history, *arguments, name=None):
        """One night: a fresh board of `files` holding the history's files `history` (None: none), zolt
        run with `arguments` on `date`; returns (the run, the board's directory)."""
        root = self.board(nights_board(files), name or "night-" + date)
        if history is not None:
            harness.put_history(root, history)
        run = self.zolt(root, *arguments, env=harness.environment(ZOLT_TODAY=date))
        return run, root

    def test_hot_ranks_the_downloads_since_a_week_ago(self):
        # 1 Jan: GEN only. 4 Jan: C is uploaded, NEW is added. 8 Jan: A gained 10 since 1 Jan, B was reset
        # (5 then 2: no gain), C counts from 0 (GEN was read on 1 Jan, C not there), GONE was removed;
        # NEW has no snapshot a week old, so D is left out.
        run, root = self.night("2026-01-01", {"GEN": [("A.ZIP", 10), ("B.ZIP", 5), ("GONE.ZIP", 90)]}, None)
        self.assertEqual(run.status, 0, run)
        history = harness.history_files(root)
        self.assertEqual(history_days(history), [day("2026-01-01")])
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
        self.assertEqual(history_days(harness.history_files(root)),
                         [day("2026-01-01"), day("2026-01-04"), day("2026-01-08")])

        # The same night with --hot=3 on the command line: since 4 Jan (5 days ago, the newest at least 3
        # old), for both bases: D 10, A 8, C 4, B none.
        run, root = self.night("2026-01-08", week, history, "--hot=3", name="hot3")
        self.assertEqual(run.status, 0, run)
        self.assertEqual(rows(harness.read(os.path.join(root, "BULL", "TOPTEN.asc"))),
                         [("D.ZIP", 10), ("A.ZIP", 8), ("C.ZIP", 4)])

        # --all: the hot configuration and the total one from one scan, as the single runs write them.
        run, together = self.night("2026-01-08", week, history, "--all", name="all")
        self.assertEqual(run.status, 0, run)
        self.assertEqual(harness.read(os.path.join(together, "BULL", "HOTWEEK.asc")), bulletin)
        self.assertEqual(rows(harness.read(os.path.join(together, "BULL", "TOPTEN.asc"))),
                         [("D.ZIP", 60), ("A.ZIP", 20), ("C.ZIP", 7), ("B.ZIP", 2)])

    def test_until_the_history_is_old_enough_nothing_is_written(self):
        run, root = self.night("2026-01-01", {"GEN": [("A.ZIP", 10)]}, None, "HOT7")
        self.assertEqual(run.status, 0, run)
        self.assertIn(b"No History Yet: BULL/HOTWEEK.ASC is not written.\n", run.stdout)
        self.assertEqual(os.listdir(os.path.join(root, "BULL")), [])
        # The run still keeps its snapshot, so that a week on there is one.
        self.assertEqual(history_days(harness.history_files(root)), [day("2026-01-01")])
        run, _ = self.night("2026-01-07", {"GEN": [("A.ZIP", 11)]}, harness.history_files(root),
                            "HOT7")
        self.assertIn(b"No History Yet", run.stdout)  # six days old

    def test_a_damaged_history_is_kept_aside_and_the_bulletin_written(self):
        run, root = self.night("2026-01-01", {"GEN": [("A.ZIP", 10)]}, None)
        history = harness.history_files(root)
        good = history[HISTORY]
        flipped = good[:-1] + bytes([good[-1] ^ 1])
        for what, damaged, reason in [("garbage", b"not a history at all, longer than a header", b"not a history"),
                                      ("cut short", good[:-2], b"cut short or run on"),
                                      ("a changed byte", flipped, b"its checksum does not match")]:
            with self.subTest(what):
                run, root = self.night("2026-01-02", {"GEN": [("A.ZIP", 12)]}, {**history, HISTORY: damaged},
                                       name="damaged-" + what)
                self.assertEqual(run.status, 0, run)
                self.assertIn(b"History Damaged: ZOLT.HST (" + reason, run.stdout)
                self.assertIn(b"Kept as ZOLT.BAD", run.stdout)
                self.assertEqual(harness.read(os.path.join(root, "ZOLT.BAD")), damaged)
                self.assertEqual(rows(harness.read(os.path.join(root, "BULL", "TOPTEN.asc"))), [("A.ZIP", 12)])
                self.assertEqual(history_days(harness.history_files(root)), [day("2026-01-02")])

    @harness.posix_only("SIGKILL at random moments")
    def test_a_run_killed_at_any_moment_leaves_a_whole_history(self):
        files = {"GEN": [("F%04d.ZIP" % i, i) for i in range(1, 3000)]}
        run, root = self.night("2026-01-01", files, None)
        old = harness.history_files(root)
        generator = random.Random(15)
        env = harness.environment(ZOLT_TODAY="2026-01-02")
        for attempt in range(40):
            child = subprocess.Popen([harness.ZOLT], cwd=root, env=env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
            time.sleep(generator.uniform(0, 0.05))
            child.send_signal(signal.SIGKILL)
            child.wait()
            days = history_days(harness.history_files(root))  # whole, whatever the moment
            self.assertIn(days, ([day("2026-01-01")], [day("2026-01-01"), day("2026-01-02")]), attempt)
            if len(days) == 2:  # put the old one back for the next attempt
                harness.put_history(root, old)


if __name__ == "__main__":
    sys.exit(harness.main())
