#!/usr/bin/env python3
"""The history and the machine's clock (the date from ZOLT_TODAY): the
nights kept thin out (every night of the last 14 days, then the newest of
each week up to 91 days, then the newest at least 90 days old); a date
before the history's newest night keeps nothing and writes no hot bulletin;
a night more than 7 days after the one before is kept, flagged as a clock
that may be wrong, and the nights before it are not thinned away until it is
14 days old; once the date is before it again, it and the nights after it
are dropped, and the run goes on as if they had never run. The nights kept
are read with history_format; the expected nights and rows are worked out
by hand from the dates below.
"""

import os
import sys

from bulletins import rows
import harness
import history_format
from history_format import day

HISTORY = "ZOLT.HST"


def nights_board(files):
    """ZOLT.CFG lists ten files; HOT7.CFG the same over seven days, by its HOT= line."""
    return harness.nights_board(files, [["text", "ZOLT.CFG", "TOPTEN", "10"], ["text", "ZOLT.OFF"],
                                        ["text", "HOT7.CFG", "HOTWEEK", "10", "HOT=7"], ["text", "HOT7.OFF"]])


def history_of(root):
    return history_format.read(harness.read(os.path.join(root, HISTORY)))


def counts(a, b, d):
    return {"GEN": [("A.ZIP", a), ("B.ZIP", b)], "NEW": [("D.ZIP", d)]}


class ClockTest(harness.BoardTest):
    def nights(self, history, *nights):
        """Runs `nights`, (date, files, arguments) each, one after the other on fresh boards, the first
        holding `history` (None: none); returns the last run and its board."""
        for number, (date, files, arguments) in enumerate(nights):
            root = self.board(nights_board(files), "night-%s-%d" % (date, number))
            if history is not None:
                harness.put_history(root, history)
            run = self.zolt(root, *arguments, env=harness.environment(ZOLT_TODAY=date))
            history = harness.history_files(root)
        return run, root

    def test_a_date_before_the_newest_night_keeps_nothing(self):
        run, root = self.nights(None, ("2026-01-01", counts(10, 5, 1), []), ("2026-01-05", counts(12, 9, 3), []))
        history = harness.history_files(root)
        not_saved = (b"History Not Saved: ZOLT.HST (the date is before the newest night in the history, "
                     b"2026-01-05: this night is not kept)\n")
        not_hot = (b"A hot bulletin ranks by the history, and tonight's date is before its newest night (see "
                   b"above).\n")
        for number, (label, date, arguments, status, bulletin, lines) in enumerate([
                ("a day back, a total bulletin", "2026-01-04", [], 0, "TOPTEN.asc",
                 [b"Writing output file: BULL/TOPTEN.ASC\n"]),
                ("a week back, a HOT= line", "2025-12-29", ["HOT7"], 1, "HOTWEEK.asc",
                 [b"Not Written: BULL/HOTWEEK.ASC\n", not_hot]),
                ("a day back, --hot", "2026-01-04", ["--hot=1"], 1, "TOPTEN.asc",
                 [b"Not Written: BULL/TOPTEN.ASC\n", not_hot])]):
            with self.subTest(label):
                root = self.board(nights_board(counts(20, 10, 9)), "board%d" % number)
                harness.put_history(root, history)
                old = os.path.join(root, "BULL", bulletin)
                with open(old, "wb") as f:
                    f.write(b"last night's bulletin")
                run = self.zolt(root, *arguments, env=harness.environment(ZOLT_TODAY=date))
                self.assertEqual(run.status, status, run)
                for line in [not_saved, *lines]:
                    self.assertIn(line, run.stdout)
                self.assertEqual(harness.history_files(root), history)
                self.assertEqual([name for name in os.listdir(root) if harness.HISTORY_FILE.match(name)],
                                 [HISTORY])
                written = harness.read(old)
                if status == 0:
                    self.assertEqual(rows(written), [("A.ZIP", 20), ("B.ZIP", 10), ("D.ZIP", 9)])
                else:
                    self.assertEqual(written, b"last night's bulletin")

    def test_a_wrong_clock_is_kept_and_dropped_once_the_date_is_right(self):
        # 1 and 5 Jan are real; 1 and 2 Jun come from a clock that ran ahead (1 Jun is 147 days after 5 Jan:
        # a jump). 12 Jan, before them, drops both; HOT7 then ranks against 5 Jan, the newest night at least
        # 7 days old: A 20 - 12, D 5 - 3, B 10 - 9. NEW counts on 12 Jan as it did on 2 Jun, so its night of
        # 12 Jan must hold its own counts, not lean on a dropped one.
        real = [("2026-01-01", counts(10, 5, 1), []), ("2026-01-05", counts(12, 9, 3), [])]
        wrong = [("2026-06-01", counts(40, 9, 5), []), ("2026-06-02", counts(41, 9, 5), [])]
        run, root = self.nights(None, *real, *wrong)
        self.assertEqual(run.status, 0, run)
        self.assertEqual([night[:2] for night in history_of(root).nights],
                         [(day("2026-01-01"), False), (day("2026-01-05"), False), (day("2026-06-01"), True),
                          (day("2026-06-02"), False)])
        run, root = self.nights(harness.history_files(root), ("2026-01-12", counts(20, 10, 5), ["HOT7"]))
        self.assertEqual(run.status, 0, run)
        self.assertIn(b"History Night Dropped: ZOLT.HST (the night of 2026-06-01 is after today's date, so the "
                      b"clock was wrong then)\n"
                      b"History Night Dropped: ZOLT.HST (the night of 2026-06-02 is after today's date, so the "
                      b"clock was wrong then)\n", run.stdout)
        self.assertNotIn(b"History Not Saved", run.stdout)
        self.assertEqual(rows(harness.read(os.path.join(root, "BULL", "HOTWEEK.asc"))),
                         [("A.ZIP", 8), ("D.ZIP", 2), ("B.ZIP", 1)])
        kept = history_of(root)
        # 12 Jan is 7 days after 5 Jan: no jump.
        self.assertEqual(kept.nights, [(day("2026-01-01"), False, ["GEN", "NEW"]),
                                       (day("2026-01-05"), False, ["GEN", "NEW"]),
                                       (day("2026-01-12"), False, ["GEN", "NEW"])])
        self.assertEqual(history_format.counts_at(kept, "NEW", day("2026-01-12")), {("D.ZIP", 0): 5})
        self.assertEqual(history_format.counts_at(kept, "GEN", day("2026-01-12")),
                         {("A.ZIP", 0): 20, ("B.ZIP", 0): 10})
        self.assertEqual(history_format.counts_at(kept, "GEN", day("2026-01-05")),
                         {("A.ZIP", 0): 12, ("B.ZIP", 0): 9})

    def test_thinning_keeps_two_weeks_then_a_night_a_week_then_one(self):
        # Every Thursday from 1 Jan to 23 Apr (weeks are counted from 1970-01-01, a Thursday, so each is
        # the first night of its week), and Mondays 9 Mar and 27 Apr, then 2 May. Ages on 2 May: 27 Apr 5
        # and 23 Apr 9, both of the last 14 days; 16 Apr 16 to 5 Feb 86, the newest of each week: not
        # 5 Mar (58), of the week of 9 Mar (54); 29 Jan 93, the newest at least 90 old; 22 Jan (100) and
        # older go.
        thursdays = ["2026-01-01", "2026-01-08", "2026-01-15", "2026-01-22", "2026-01-29", "2026-02-05",
                     "2026-02-12", "2026-02-19", "2026-02-26", "2026-03-05", "2026-03-12", "2026-03-19",
                     "2026-03-26", "2026-04-02", "2026-04-09", "2026-04-16", "2026-04-23"]
        dates = sorted(thursdays + ["2026-03-09", "2026-04-27", "2026-05-02"])
        run, root = self.nights(None, *[(date, counts(1, 1, 1), []) for date in dates])
        self.assertEqual(run.status, 0, run)
        kept = ["2026-01-29", "2026-02-05", "2026-02-12", "2026-02-19", "2026-02-26", "2026-03-09", "2026-03-12",
                "2026-03-19", "2026-03-26", "2026-04-02", "2026-04-09", "2026-04-16", "2026-04-23", "2026-04-27",
                "2026-05-02"]
        self.assertEqual([night[:2] for night in history_of(root).nights], [(day(date), False) for date in kept])

    def test_the_nights_before_a_jump_stay_until_it_is_14_days_old(self):
        # 1 Jun comes 147 days after 5 Jan: a jump. Thinning alone would drop 1 Jan (more than 91 days old,
        # and 5 Jan is the newest at least 90 days old), but not while the jump is younger than 14 days:
        # on 14 Jun (13 days after it) every night stays; on 15 Jun (14 days) 1 Jan goes. 8 Jun is 7 days
        # after 1 Jun: no jump.
        files = counts(1, 1, 1)
        before = [("2026-01-01", files, []), ("2026-01-05", files, []), ("2026-06-01", files, []),
                  ("2026-06-08", files, [])]
        run, root = self.nights(None, *before, ("2026-06-14", files, []))
        self.assertEqual(run.status, 0, run)
        self.assertEqual([night[:2] for night in history_of(root).nights],
                         [(day("2026-01-01"), False), (day("2026-01-05"), False), (day("2026-06-01"), True),
                          (day("2026-06-08"), False), (day("2026-06-14"), False)])
        run, root = self.nights(harness.history_files(root), ("2026-06-15", files, []))
        self.assertEqual(run.status, 0, run)
        self.assertEqual([night[:2] for night in history_of(root).nights],
                         [(day("2026-01-05"), False), (day("2026-06-01"), True), (day("2026-06-08"), False),
                          (day("2026-06-14"), False), (day("2026-06-15"), False)])


if __name__ == "__main__":
    sys.exit(harness.main())
