#!/usr/bin/env python3
"""Signals while the bulletin is written, held at that moment by slowing a
system call down with strace: an ending signal leaves the old bulletin and
no temporary file, and the run dies of that signal; Ctrl-C (SIGINT) leaves
the old bulletin and ends with 255. Status 255 always means the old
bulletin is in place, status 0 the new one. A file-size limit is Runtime
error 101, not a death by SIGXFSZ. Temporary files of runs that died are
removed by the next run; those of live runs stay. And SIGTERM sent at
random moments of whole runs never leaves a torn bulletin, a changed board
file or a temporary file behind.
"""

import fcntl
import os
import random
import signal
import subprocess
import sys
import time

import harness

# Held system calls and signals sent meanwhile: run alone, not beside other tests.
CTEST_RUN_SERIAL = True

OLD = b"old bulletin\r\n"
# A sanitizer build's leak check cannot work under strace (ptrace): it is left out there.
TRACED_ENV = harness.environment(ASAN_OPTIONS="detect_leaks=0")

BOARD = [
    ["system", "DATA/", "BULL/", "Board"],
    ["dir", "BULL"],
    ["text", "ZOLT.CFG", "TOPTEN", "500"],
    ["text", "BULL/TOPTEN.asc", "old bulletin"],
] + [["base", f"Base {n}", f"BASE{n}"] for n in range(40)] + [
    ["file", f"DATA/BASE{n % 40}.DIR", f"F{n:05d}.ZIP", str(n + 1), "A description that fills a good part of the row"]
    for n in range(2000)
]



def bulletin_state(root):
    path = os.path.join(root, "BULL", "TOPTEN.asc")
    data = harness.read(path) if os.path.exists(path) else None
    if data == OLD:
        return "old"
    if data is not None and data.startswith(b"%AO%CL") and data.endswith(b"%PA") and data.count(b"\r\n") == 507:
        return "new"
    return "torn"


def ending(returncode):
    return "signal %d" % -returncode if returncode < 0 else "exit %d" % returncode


@harness.posix_only("POSIX signals sent while strace holds a system call")
class SignalsWhileWritingTest(harness.BoardTest):
    def setUp(self):
        super().setUp()
        self.template = self.board(BOARD, "template")
        self.runs = 0

    def fresh(self):
        self.runs += 1
        return self.copy(self.template, "run%d" % self.runs)

    def signal_while_slowed(self, root, call, number):
        """Runs zolt under strace with `call` held for 1.5 s on entry, sends `number` to zolt while it is
        held, and gives zolt's ending. strace stops zolt at that call alone (a seccomp filter), so zolt in a
        tracing stop is zolt held there, however long the machine took to get it there."""
        strace = subprocess.Popen([harness.strace_or_skip(), "-f", "-qq", "--seccomp-bpf", "-o", "/dev/null",
                                   "-e", f"trace={call}",
                                   "-e", f"inject={call}:delay_enter=1500000", harness.ZOLT],
                                  cwd=root, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, env=TRACED_ENV)
        try:
            children = []

            def started():
                # strace forks short-lived children of its own to try what the system supports, before the
                # one that runs zolt: zolt's is the child that runs zolt's program file.
                try:
                    with open(f"/proc/{strace.pid}/task/{strace.pid}/children") as f:
                        pids = [int(pid) for pid in f.read().split()]
                except OSError:
                    return False
                for pid in pids:
                    try:
                        if os.path.samefile(f"/proc/{pid}/exe", harness.ZOLT):
                            children[:] = [pid]
                            return True
                    except OSError:
                        pass
                return False

            harness.wait_for(started, "strace to start zolt")

            def held():
                try:
                    with open(f"/proc/{children[0]}/stat") as f:
                        state = f.read().rsplit(")", 1)[1].split()[0]
                except OSError:
                    return True  # ended already: the checks say how
                return state == "t" and harness.temp_files(root)

            # The new bulletin is complete in its temporary file by the time fsync is called.
            harness.wait_for(held, f"zolt to be held in {call} with its temporary file written")
            try:
                os.kill(children[0], number)
            except ProcessLookupError:
                pass  # ended already: the checks say how
            strace.communicate(timeout=harness.DEADLINE)
        finally:
            if strace.poll() is None:
                strace.kill()
                strace.communicate()
        # strace ends as its program did: by the signal, or with its status.
        return ending(strace.returncode)

    def test_signal_while_writing_leaves_the_old_bulletin(self):
        cases = [(number, f"signal {number}") for number in
                 (signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGUSR1, signal.SIGALRM)]
        cases.append((signal.SIGINT, "exit 255"))
        for number, wanted in cases:
            with self.subTest(signal.Signals(number).name):
                root = self.fresh()
                got = self.signal_while_slowed(root, "fsync", number)
                self.assertEqual(harness.temp_files(root), [])
                self.assertEqual(got, wanted)
                self.assertEqual(bulletin_state(root), "old")

    def test_sigint_at_the_rename(self):
        # Held at the rename, past the last look at the break: the new bulletin goes in, and the status says
        # so.
        root = self.fresh()
        got = self.signal_while_slowed(root, "rename", signal.SIGINT)
        self.assertIn((got, bulletin_state(root)), (("exit 0", "new"), ("exit 255", "old")))

    def test_file_size_limit(self):
        # The write fails, the old bulletin stays.
        root = self.fresh()
        run = harness.run(["bash", "-c", 'ulimit -f 8 && exec "$0"', harness.ZOLT], root)
        self.assertEqual(run.status, 101, run)
        self.assertIn(b"Runtime error 101", run.output)
        self.assertEqual(bulletin_state(root), "old")
        self.assertEqual(harness.temp_files(root), [])

    def test_leftover_temporary_files(self):
        # A run holds the lock of its temporary file while it lives: an unlocked one is a dead run's and goes,
        # whatever its process id; a locked one stays, even with the id of no process here (a run in another
        # process-id namespace, or on another machine); so do files of other names.
        root = self.fresh()
        dead = subprocess.Popen(["true"])
        dead.wait()
        bull = os.path.join(root, "BULL")
        locked = f".TOPTEN.asc.zolt-{dead.pid}-d4E5f6"
        leftovers = {f".TOPTEN.asc.zolt-{dead.pid}-a1B2c3": False, f".TOPTEN.asc.zolt-{os.getpid()}-a1B2c3": False,
                     locked: True, f".OTHER.asc.zolt-{dead.pid}-a1B2c3": True, ".TOPTEN.asc.zolt-x1-a1B2c3": True}
        for name in leftovers:
            with open(os.path.join(bull, name), "wb") as f:
                f.write(b"partial")
        with open(os.path.join(bull, locked), "rb") as held:
            fcntl.flock(held, fcntl.LOCK_EX)
            run = self.zolt(root)
        self.assertEqual(run.status, 0, run)
        self.assertEqual({name: os.path.exists(os.path.join(bull, name)) for name in leftovers}, leftovers)

    def test_sigterm_at_random_moments(self):
        rng = random.Random(10)
        bulletin = os.path.join("BULL", "TOPTEN.asc")
        for attempt in range(30):
            with self.subTest(attempt=attempt):
                root = self.fresh()
                # The bulletin and the history are the run's to write.
                def ours(relative):
                    return relative == bulletin or harness.HISTORY_FILE.match(relative)

                before = harness.file_states(root, ours)
                child = subprocess.Popen([harness.ZOLT], cwd=root, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL)
                time.sleep(rng.uniform(0, 0.03))
                child.send_signal(signal.SIGTERM)
                got = ending(child.wait(timeout=harness.DEADLINE))
                self.assertIn((got, bulletin_state(root)), (("exit 0", "new"), (f"signal {signal.SIGTERM}", "old"),
                                                            (f"signal {signal.SIGTERM}", "new")))
                self.assertEqual(harness.file_states(root, ours), before)
                self.assertEqual(harness.temp_files(root), [])
                harness.remove_tree(root)


if __name__ == "__main__":
    sys.exit(harness.main())
