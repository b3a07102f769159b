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

Usage: test_signals_while_writing.py ZOLT MAKE_BOARD   (exit status 125 means skipped)
"""

import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zolt_e2e import (check, check_equal, finish, make_board, read, run, snapshot, temp_files,  # noqa: E402
                      tools_or_skip, wait_for)
from zolt_e2e import skip_on_windows  # noqa: E402

OLD = b"old bulletin\r\n"
# A sanitizer build's leak check cannot work under strace (ptrace): it is left out there.
TRACED_ENV = dict(os.environ, LC_ALL="C", ASAN_OPTIONS="detect_leaks=0")
# Held system calls and signals sent meanwhile: run alone, not beside other tests.
CTEST_RUN_SERIAL = True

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
    data = read(os.path.join(root, "BULL", "TOPTEN.asc"))
    if data == OLD:
        return "old"
    if data is not None and data.startswith(b"%AO%CL") and data.endswith(b"%PA") and data.count(b"\r\n") == 507:
        return "new"
    return "torn"


def ending(returncode):
    return None if returncode is None else f"signal {-returncode}" if returncode < 0 else f"exit {returncode}"


def traced_child(strace):
    """The pid of the program that strace started."""
    children = []

    def found():
        try:
            with open(f"/proc/{strace.pid}/task/{strace.pid}/children") as f:
                children[:] = [int(pid) for pid in f.read().split()]
        except OSError:
            return False
        return bool(children)

    return children[0] if wait_for(found, 10) else None


def signal_while_slowed(zolt, root, call, number):
    """Runs zolt under strace with `call` held for 1.5 s on entry, sends
    `number` to zolt while it is held, and gives zolt's ending."""
    strace = subprocess.Popen(["strace", "-f", "-qq", "-o", "/dev/null", "-e", f"trace={call}",
                               "-e", f"inject={call}:delay_enter=1500000", zolt],
                              cwd=root, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              env=TRACED_ENV)
    pid = traced_child(strace)
    # The new bulletin is complete in its temporary file by the time fsync is called.
    wait_for(lambda: temp_files(root), 20)
    time.sleep(0.3)
    try:
        os.kill(pid, number)
    except (ProcessLookupError, TypeError):
        pass  # ended already: the checks below say how
    out, _ = strace.communicate(timeout=60)
    # strace ends as its program did: by the signal, or with its status.
    return ending(strace.returncode), out.decode("latin-1")


def main():
    skip_on_windows("POSIX signals sent while strace holds a system call")
    zolt, make_board_tool = tools_or_skip("usage: test_signals_while_writing.py ZOLT MAKE_BOARD")
    with tempfile.TemporaryDirectory(prefix="zolt-e2e-") as scratch:
        template = os.path.join(scratch, "template")
        make_board(make_board_tool, template, BOARD)
        counter = [0]

        def fresh():
            counter[0] += 1
            root = os.path.join(scratch, f"run{counter[0]}")
            shutil.copytree(template, root)
            return root

        have_strace = shutil.which("strace") is not None and \
            subprocess.run(["strace", "-qq", "-o", "/dev/null", "true"]).returncode == 0
        if have_strace:
            cases = [(number, f"signal {number}") for number in
                     (signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGUSR1, signal.SIGALRM)]
            cases.append((signal.SIGINT, "exit 255"))
            for number, wanted in cases:
                label = f"{signal.Signals(number).name} while writing"
                # strace now and then loses a signal sent to a program it holds:
                # such a run ends as a complete one, and is tried again.
                for _ in range(5):
                    root = fresh()
                    got, out = signal_while_slowed(zolt, root, "fsync", number)
                    check_equal(f"{label}: temporary files", temp_files(root), [])
                    if (got, bulletin_state(root)) != ("exit 0", "new"):
                        break
                check_equal(f"{label}: ending", got, wanted)
                check_equal(f"{label}: bulletin", bulletin_state(root), "old")

            # Held at the rename, past the last look at the break: the new
            # bulletin goes in, and the status says so.
            root = fresh()
            got, out = signal_while_slowed(zolt, root, "rename", signal.SIGINT)
            check(f"SIGINT at the rename", (got, bulletin_state(root)) in (("exit 0", "new"), ("exit 255", "old")),
                  f"{got} with the {bulletin_state(root)} bulletin")
        else:
            print("strace cannot run here: the signals while writing are not checked")

        # A file-size limit: the write fails, the old bulletin stays.
        root = fresh()
        status, out = run("bash", root, ["-c", 'ulimit -f 8 && exec "$0"', zolt])
        check_equal("ulimit -f: status", status, 101)
        check("ulimit -f", "Runtime error 101" in out, out)
        check_equal("ulimit -f: bulletin", bulletin_state(root), "old")
        check_equal("ulimit -f: temporary files", temp_files(root), [])

        # Leftovers: a dead run's temporary file goes, a live run's stays, and
        # so do files of other names.
        root = fresh()
        dead = subprocess.Popen(["true"])
        dead.wait()
        bull = os.path.join(root, "BULL")
        leftovers = {f".TOPTEN.asc.zolt-{dead.pid}-a1B2c3": False, f".TOPTEN.asc.zolt-{os.getpid()}-a1B2c3": True,
                     f".OTHER.asc.zolt-{dead.pid}-a1B2c3": True, ".TOPTEN.asc.zolt-x1-a1B2c3": True}
        for name in leftovers:
            with open(os.path.join(bull, name), "wb") as f:
                f.write(b"partial")
        status, _ = run(zolt, root)
        check_equal("leftovers: status", status, 0)
        for name, stays in leftovers.items():
            check_equal(f"leftover {name}", os.path.exists(os.path.join(bull, name)), stays)

        # SIGTERM at random moments of whole runs.
        rng = random.Random(10)
        endings = set()
        for _ in range(30):
            root = fresh()
            before = snapshot(root, skip={os.path.join("BULL", "TOPTEN.asc")})
            child = subprocess.Popen([zolt], cwd=root, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
            time.sleep(rng.uniform(0, 0.03))
            child.send_signal(signal.SIGTERM)
            got = ending(child.wait(timeout=30))
            endings.add(got)
            state = bulletin_state(root)
            check("SIGTERM at random", (got, state) in (("exit 0", "new"), (f"signal {signal.SIGTERM}", "old"),
                                                        (f"signal {signal.SIGTERM}", "new")), f"{got} with {state}")
            check_equal("SIGTERM at random: board files", snapshot(root, skip={os.path.join("BULL", "TOPTEN.asc")}),
                        before)
            check_equal("SIGTERM at random: temporary files", temp_files(root), [])
            shutil.rmtree(root)
    return finish()


if __name__ == "__main__":
    sys.exit(main())
