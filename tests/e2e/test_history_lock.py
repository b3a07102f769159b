#!/usr/bin/env python3
"""The history's lock, ZOLT.LCK: a run holds it from before it reads the
history until its night is written, and removes it before it lets go. A run
that finds it held waits for it (up to 60 seconds, or ZOLT_LOCK_WAIT), and
when it stays held writes its bulletins from the history as it stands and
keeps no night. A lock left by a run killed hard is taken over; a run killed
at any moment leaves a history whose last whole night is the old one or its
own; twenty runs at once leave one whole night. The test holds the lock
itself, with flock, where a case needs it held.
"""

import fcntl
import os
import random
import select
import signal
import subprocess
import sys
import time

from bulletins import rows
import harness
import history_format
from history_format import day

HISTORY = "ZOLT.HST"
LOCK = "ZOLT.LCK"

# A week before tonight, and three days before.
WEEK_AGO = {"GEN": [("A.ZIP", 10), ("B.ZIP", 5)], "NEW": [("D.ZIP", 1)]}
DAYS_AGO = {"GEN": [("A.ZIP", 14), ("B.ZIP", 9)], "NEW": [("D.ZIP", 2)]}
TONIGHT = {"GEN": [("A.ZIP", 20), ("B.ZIP", 10)], "NEW": [("D.ZIP", 9)]}
# Against a week ago: A 10, B 5, D 8. Against three days ago: D 7, A 6, B 1.
HOT_WEEK = [("A.ZIP", 10), ("D.ZIP", 8), ("B.ZIP", 5)]
HOT_DAYS = [("D.ZIP", 7), ("A.ZIP", 6), ("B.ZIP", 1)]


# The test holds the lock with flock(2), which a Windows zolt under Wine does not take.
posix_flock = harness.posix_only("the lock held by the test with flock")


def nights_board(files):
    """ZOLT.CFG lists ten files; HOT7.CFG the same over seven days and HOT3.CFG over three, by their HOT=
    lines."""
    return harness.nights_board(files, [["text", "ZOLT.CFG", "TOPTEN", "10"], ["text", "ZOLT.OFF"],
                                        ["text", "HOT7.CFG", "HOTWEEK", "10", "HOT=7"], ["text", "HOT7.OFF"],
                                        ["text", "HOT3.CFG", "HOTDAYS", "10", "HOT=3"], ["text", "HOT3.OFF"]])


def bulletin_rows(root, name):
    return rows(harness.read(os.path.join(root, "BULL", name)))


def history_of(root):
    return history_format.read(harness.read(os.path.join(root, HISTORY)))


def days_of(history):
    return [night[0] for night in history.nights]


def read_until(reader, shown, text):
    """Reads on from `reader`, a run's output of which `shown` was read already, until what was read holds
    `text`; returns all that was read. Fails when it does not within the harness's deadline."""
    deadline = time.monotonic() + harness.DEADLINE
    while text not in shown:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([reader], [], [], left)[0]:
            raise AssertionError("waited %d seconds for %r; the run showed %r" % (harness.DEADLINE, text,
                                                                                  shown[-300:]))
        chunk = reader.read(256)
        if not chunk:
            raise AssertionError("the run ended before it showed %r: %r" % (text, shown[-300:]))
        shown += chunk
    return shown


class LockTest(harness.BoardTest):
    def history(self, *nights):
        """The history's files after `nights`, (date, files) each, run one after the other."""
        history = None
        for date, files in nights:
            root = self.board(nights_board(files), "night-%d" % len(os.listdir(self.scratch)))
            if history is not None:
                harness.put_history(root, history)
            run = self.zolt(root, env=harness.environment(ZOLT_TODAY=date))
            self.assertEqual(run.status, 0, run)
            history = harness.history_files(root)
        return history

    def tonight(self, history, name="board"):
        """A board of tonight's files holding `history`."""
        root = self.board(nights_board(TONIGHT), name)
        harness.put_history(root, history)
        return root

    def start(self, arguments, root, **options):
        """zolt started in `root` with `arguments` (the options are Popen's); ended, if it still runs, when
        the test ends."""
        child = subprocess.Popen([harness.ZOLT, *arguments], cwd=root, stdin=subprocess.DEVNULL, **options)

        def end():
            if child.poll() is None:
                child.kill()
            child.__exit__(None, None, None)  # waits, and closes its pipes
        self.addCleanup(end)
        return child

    def hold_lock(self, folder, name=LOCK):
        """Takes the lock on the file `name` in `folder`, as another run would; the open file is returned
        (closing it lets go)."""
        held = open(os.path.join(folder, name), "w")
        self.addCleanup(held.close)
        fcntl.flock(held, fcntl.LOCK_EX)
        return held

    @posix_flock
    def test_a_run_waits_for_the_lock_and_reads_the_history_once_it_has_it(self):
        # While the run waits, the holder of the lock adds the night of 5 Jan; the run, once it has the
        # lock, reads the history with it, ranks against it and adds 8 Jan after it.
        first = self.history(("2026-01-01", WEEK_AGO))
        root = self.tonight(first)
        held = self.hold_lock(root)
        shown = os.path.join(self.scratch, "shown")
        with open(shown, "wb") as out:
            child = self.start(["HOT3"], root, stdout=out, stderr=subprocess.STDOUT,
                               env=harness.environment(ZOLT_TODAY="2026-01-08"))
        waiting = b"Waiting for another run of zolt to finish with ZOLT.HST (up to 60 seconds)\n"
        harness.wait_for(lambda: waiting in harness.read(shown), "the run to wait for the lock")
        with open(os.path.join(root, HISTORY), "wb") as f:
            f.write(self.history(("2026-01-01", WEEK_AGO), ("2026-01-05", DAYS_AGO))[HISTORY])
        held.close()
        self.assertEqual(child.wait(timeout=harness.DEADLINE), 0, harness.read(shown))
        self.assertNotIn(b"History Not Saved", harness.read(shown))
        self.assertEqual(bulletin_rows(root, "HOTDAYS.asc"), HOT_DAYS)
        self.assertEqual(days_of(history_of(root)), [day("2026-01-01"), day("2026-01-05"), day("2026-01-08")])
        self.assertNotIn(LOCK, os.listdir(root))

    @posix_flock
    def test_a_lock_held_all_the_wait_keeps_no_night_but_writes_the_bulletins(self):
        history = self.history(("2026-01-01", WEEK_AGO))
        env = harness.environment(ZOLT_TODAY="2026-01-08", ZOLT_LOCK_WAIT="2")
        for label, arguments, where, shown in [
                ("ZOLT.HST", [], ".", b"ZOLT.HST"),
                ("--history", ["--history=keep/NIGHTS.DAT"], "keep", b"keep/NIGHTS.DAT")]:
            with self.subTest(label):
                root = self.board(nights_board(TONIGHT), label.strip("-"))
                folder = os.path.join(root, where)
                os.makedirs(folder, exist_ok=True)
                name = HISTORY if where == "." else "NIGHTS.DAT"
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(history[HISTORY])
                self.hold_lock(folder, os.path.splitext(name)[0] + ".LCK")
                run = self.zolt(root, "HOT7", *arguments, env=env)
                self.assertEqual(run.status, 0, run)
                self.assertIn(b"Waiting for another run of zolt to finish with %s (up to 2 seconds)\n"
                              b"History Not Saved: %s (another run of zolt held it for 2 seconds: this night "
                              b"is not kept)\n" % (shown, shown), run.stdout)
                self.assertEqual(bulletin_rows(root, "HOTWEEK.asc"), HOT_WEEK)
                self.assertEqual(harness.read(os.path.join(folder, name)), history[HISTORY])

    def test_a_lock_left_by_a_killed_run_is_taken_over(self):
        history = self.history(("2026-01-01", WEEK_AGO))
        root = self.tonight(history)
        with open(os.path.join(root, LOCK), "w"):
            pass  # there, and held by nobody
        run = self.zolt(root, env=harness.environment(ZOLT_TODAY="2026-01-08"))
        self.assertEqual(run.status, 0, run)
        self.assertNotIn(b"Waiting", run.stdout)
        self.assertNotIn(b"History", run.stdout)
        self.assertEqual(days_of(history_of(root)), [day("2026-01-01"), day("2026-01-08")])
        self.assertNotIn(LOCK, os.listdir(root))

    @posix_flock
    def test_no_one_else_takes_the_lock_while_a_run_holds_it(self):
        # The run is held in the middle of its scan, with the lock, by output that nobody reads: its
        # "Processing:" lines, one a base, fill far more than the pipe holds. Meanwhile the test tries the
        # lock as another run would (the file at the path, created if missing) and must find it held.
        # Before the run: nothing, a lock left by a run killed hard, or a lock whose holder removes it and
        # lets go while the run waits (as every run does at its end).
        files = {"L%04d" % number: [("A.ZIP", number + 1)] for number in range(2000)}
        history = self.history(("2026-01-01", {"L0000": [("A.ZIP", 1)]}))
        for label in ("no lock", "a lock left behind", "a lock removed while the run waits"):
            with self.subTest(label):
                root = self.board(nights_board(files), label.replace(" ", "-"))
                harness.put_history(root, history)
                held = self.hold_lock(root) if label == "a lock removed while the run waits" else None
                if label == "a lock left behind":
                    open(os.path.join(root, LOCK), "w").close()
                out, into = os.pipe()
                if hasattr(fcntl, "F_SETPIPE_SZ"):
                    fcntl.fcntl(into, fcntl.F_SETPIPE_SZ, 4096)
                reader = os.fdopen(out, "rb", buffering=0)
                self.addCleanup(reader.close)
                child = self.start([], root, stdout=into, stderr=subprocess.DEVNULL,
                                   env=harness.environment(ZOLT_TODAY="2026-01-08"))
                os.close(into)
                shown = b""
                if held:
                    shown = read_until(reader, shown, b"Waiting for another run of zolt")
                    os.remove(os.path.join(root, LOCK))
                    held.close()
                shown = read_until(reader, shown, b"Processing: ")
                with open(os.path.join(root, LOCK), "a") as other:
                    with self.assertRaises(BlockingIOError, msg="the lock was free while the run held it"):
                        fcntl.flock(other, fcntl.LOCK_EX | fcntl.LOCK_NB)
                shown += reader.read()
                self.assertEqual(child.wait(timeout=harness.DEADLINE), 0, shown[-300:])
                self.assertNotIn(b"History", shown)
                self.assertEqual(days_of(history_of(root)), [day("2026-01-01"), day("2026-01-08")])
                self.assertNotIn(LOCK, os.listdir(root))

    @harness.posix_only("SIGKILL at random moments")
    def test_a_run_killed_at_any_moment_leaves_a_whole_history(self):
        files = {"GEN": [("F%04d.ZIP" % i, i) for i in range(1, 3000)]}
        tonight = {"GEN": [("F%04d.ZIP" % i, i + 1) for i in range(1, 3000)]}
        old = self.history(("2026-01-01", files))
        root = self.board(nights_board(tonight))
        harness.put_history(root, old)
        env = harness.environment(ZOLT_TODAY="2026-01-02")
        # The moments are spread over what one whole run takes here; every moment must pass.
        started = time.monotonic()
        run = self.zolt(root, env=env)
        self.assertEqual(run.status, 0, run)
        span = time.monotonic() - started
        nights = ([day("2026-01-01")], [day("2026-01-01"), day("2026-01-02")])
        generator = random.Random(15)
        for attempt in range(40):
            harness.put_history(root, old)
            child = self.start([], root, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(generator.uniform(0, span))
            child.send_signal(signal.SIGKILL)
            child.wait()
            # Its last whole night is the old one or the new, whatever the moment.
            self.assertIn(days_of(history_of(root)), nights, attempt)
            after = self.zolt(root, env=env)
            self.assertEqual(after.status, 0, (attempt, after))
            self.assertNotIn(b"History Damaged", after.stdout, attempt)
            self.assertNotIn(b"Waiting", after.stdout, attempt)
            kept = history_of(root)
            self.assertTrue(kept.ends_whole, attempt)
            self.assertEqual(days_of(kept), nights[1], attempt)
            self.assertEqual(history_format.counts_at(kept, "GEN", day("2026-01-02"))[("F2999.ZIP", 0)], 3000)
            self.assertNotIn(LOCK, os.listdir(root), attempt)

    def test_twenty_runs_at_once_leave_one_whole_night(self):
        history = self.history(("2026-01-01", WEEK_AGO), ("2026-01-05", DAYS_AGO))
        root = self.tonight(history)
        env = harness.environment(ZOLT_TODAY="2026-01-08", ZOLT_LOCK_WAIT=str(harness.DEADLINE))
        singles = [[], ["HOT7"], ["HOT3"]]
        runs = [["--all"] if number % 2 == 0 else singles[number // 2 % len(singles)] for number in range(20)]
        children = [self.start(arguments, root, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
                    for arguments in runs]
        for arguments, child in zip(runs, children):
            shown = child.communicate(timeout=harness.DEADLINE)[0]
            self.assertEqual(child.returncode, 0, (arguments, shown))
            for text in (b"History Damaged", b"History Cut Short", b"History Not"):
                self.assertNotIn(text, shown, arguments)
        kept = history_of(root)
        self.assertTrue(kept.ends_whole)
        self.assertEqual(kept.nights[-1], (day("2026-01-08"), False, ["GEN", "NEW"]))
        self.assertEqual(days_of(kept), [day("2026-01-01"), day("2026-01-05"), day("2026-01-08")])
        self.assertEqual(history_format.counts_at(kept, "GEN", day("2026-01-08")),
                         {("A.ZIP", 0): 20, ("B.ZIP", 0): 10})
        self.assertEqual(bulletin_rows(root, "HOTWEEK.asc"), HOT_WEEK)
        self.assertEqual(bulletin_rows(root, "HOTDAYS.asc"), HOT_DAYS)
        self.assertEqual([name for name in os.listdir(root) if harness.HISTORY_FILE.match(name)], [HISTORY])


if __name__ == "__main__":
    sys.exit(harness.main())
