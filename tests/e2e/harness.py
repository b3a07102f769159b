#!/usr/bin/env python3
"""The end-to-end tests' harness: boards written by make_board into a fresh
directory for each test, zolt run on them with a timeout (through pipes, or on
a pseudo-terminal whose output is replayed through pyte), checksums of a
board's files, and the exit status 125 that tells CTest a test was skipped.

A test module is a unittest module that ends with

    if __name__ == "__main__":
        sys.exit(harness.main())

and is run as `test_x.py ZOLT MAKE_BOARD [unittest arguments]`; see README.md.
`harness.py --ctest OUT --target-os OS ZOLT MAKE_BOARD SCRIPT...` writes the CTest cases of
the scripts (one per unittest case, run by the same Python, with ZOLT_TARGET_OS=OS
set, the system ZOLT runs on) into OUT.
"""

import fcntl
import hashlib
import importlib.util
import os
import select
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import terminal_screen  # noqa: E402

SKIPPED = 125
# A Windows zolt, run under Wine: what Windows does not have is skipped by name, with the reason.
ON_WINDOWS = os.environ.get("ZOLT_TARGET_OS") == "windows"


def posix_only(reason):
    """Skips a test, or every test of a class, when zolt is a Windows program, saying why."""
    return unittest.skipIf(ON_WINDOWS, "not on Windows: " + reason)


def skip_script_on_windows(reason):
    """For a plain script (no unittest cases): ends it as skipped, saying why, when zolt is a Windows
    program."""
    if ON_WINDOWS:
        print("SKIP %s: not on Windows: %s" % (os.path.basename(sys.argv[0]), reason))
        sys.exit(SKIPPED)
ZOLT = None  # the binary under test, set by main()
MAKE_BOARD = None  # tools/make_board, set by main(); None when it is not built


def make_board(items, root):
    """Writes a board into `root` (its main directory) with make_board; `items` are the description's lines,
    each a list of fields (make_board's own escapes, such as "\\xB3", stand in the fields)."""
    if not MAKE_BOARD:
        raise unittest.SkipTest("make_board is not built")
    description = root + ".txt"
    with open(description, "w", encoding="latin-1") as f:
        f.writelines("\t".join(item) + "\n" for item in items)
    done = subprocess.run([MAKE_BOARD, description, root], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          timeout=120)
    if done.returncode != 0:
        raise AssertionError("make_board failed: " + done.stdout.decode(errors="replace"))
    return root


def read(path):
    with open(path, "rb") as f:
        return f.read()


def file_states(root, leave_out=lambda relative: False):
    """Every file and directory under `root` (by path relative to it) with a checksum of each file's bytes;
    `leave_out(relative_path)` names the ones that do not count."""
    states = {}
    for top, dirs, files in os.walk(root):
        for name in dirs:
            relative = os.path.relpath(os.path.join(top, name), root)
            if not leave_out(relative):
                states[relative + "/"] = None
        for name in files:
            relative = os.path.relpath(os.path.join(top, name), root)
            if not leave_out(relative):
                states[relative] = hashlib.sha256(read(os.path.join(top, name))).hexdigest()
    return states


def remove_tree(path):
    """Removes `path` with everything in it, read-only directories too."""
    for top, dirs, _ in os.walk(path):
        for name in dirs:
            os.chmod(os.path.join(top, name), stat.S_IRWXU)
    shutil.rmtree(path, ignore_errors=True)


def environment(locale="C", **variables):
    """A small, fixed environment for a run: PATH, the locale and `variables`."""
    return {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": locale, **variables}


def require(*programs):
    """The path of the first of `programs` that is installed; the test is skipped when none is."""
    for program in programs:
        path = shutil.which(program)
        if path:
            return path
    raise unittest.SkipTest("not installed: " + " or ".join(programs))


def beside_zolt(name):
    """A tool of the build, found beside the binary under test."""
    path = os.path.join(os.path.dirname(ZOLT), name)
    if not os.access(path, os.X_OK):
        raise AssertionError(name + " is not built beside zolt: " + path)
    return path


class Run:
    """How a run ended: its exit status and what it wrote to standard output and standard error."""

    def __init__(self, status, stdout, stderr):
        self.status, self.stdout, self.stderr = status, stdout, stderr

    @property
    def output(self):
        return self.stdout + self.stderr

    def __repr__(self):
        return "Run(status=%r, stdout=%r, stderr=%r)" % (self.status, self.stdout, self.stderr)


def run(arguments, cwd, answers=b"", stdin=None, env=None, before_exec=None, timeout=60):
    """Runs `arguments` in `cwd` with pipes for standard output and error; standard input is `stdin` (a file
    descriptor) when given, else a pipe holding `answers`. `before_exec` runs in the child (to set limits)."""
    done = subprocess.run(arguments, cwd=cwd, input=None if stdin is not None else answers, stdin=stdin,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env or environment(),
                          preexec_fn=before_exec, timeout=timeout)
    return Run(done.returncode, done.stdout, done.stderr)


class TerminalRun:
    """A run on a pseudo-terminal: its status, every byte it sent, the terminal's modes before and after."""

    def __init__(self, status, sent, modes_before, modes_after, rows, columns, encoding):
        self.status, self.sent = status, sent
        self.modes_before, self.modes_after = modes_before, modes_after
        self.rows, self.columns, self.encoding = rows, columns, encoding

    def screen(self):
        """What the terminal shows: the bytes sent replayed through pyte (the test is skipped without it)."""
        if terminal_screen.pyte is None:
            raise unittest.SkipTest("pyte is not installed (Debian: python3-pyte)")
        return terminal_screen.replay(self.sent, self.rows, self.columns, self.encoding)


def run_on_terminal(arguments, cwd, rows=25, columns=80, locale="C.UTF-8", term="xterm", keys=(), timeout=30,
                    variables=None):
    """Runs `arguments` in `cwd` with a pseudo-terminal of `rows` x `columns` as its controlling terminal and
    its standard input, output and error. `keys` are (awaited, typed) pairs of bytes: once the output since
    the keys before holds `awaited`, `typed` is typed. `term` None leaves TERM unset; `variables` are more
    of the environment."""
    master, slave = os.openpty()
    try:
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        before = termios.tcgetattr(slave)
        child = subprocess.Popen(arguments, cwd=cwd, stdin=slave, stdout=slave, stderr=slave,
                                 env=environment(locale, **({} if term is None else {"TERM": term}),
                                                 **(variables or {})),
                                 start_new_session=True,
                                 preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        sent, waiting, mark = b"", list(keys), 0
        deadline = time.monotonic() + timeout
        while True:
            if time.monotonic() > deadline:
                child.kill()
                child.wait()
                raise AssertionError("%s did not end within %d seconds; it sent %r" % (arguments[0], timeout,
                                                                                      sent[-300:]))
            if waiting and waiting[0][0] in sent[mark:]:
                os.write(master, waiting.pop(0)[1])
                mark = len(sent)
            ready, _, _ = select.select([master], [], [], 0.1)
            if ready:
                sent += os.read(master, 65536)
            elif child.poll() is not None:
                break  # ended, and nothing more to read
        encoding = "utf-8" if "UTF-8" in locale else "cp437"
        return TerminalRun(child.wait(), sent, before, termios.tcgetattr(slave), rows, columns, encoding)
    finally:
        os.close(master)
        os.close(slave)


class BoardTest(unittest.TestCase):
    """A test with a fresh scratch directory of its own, removed at its end."""

    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="zolt-e2e-")
        self.addCleanup(remove_tree, self.scratch)

    def board(self, items, name="board"):
        """The main directory of a board written from `items` (see make_board)."""
        return make_board(items, os.path.join(self.scratch, name))

    def directory(self, name):
        """An empty directory in the scratch directory."""
        path = os.path.join(self.scratch, name)
        os.makedirs(path)
        return path

    def zolt(self, root, *arguments, **options):
        """zolt run in `root` with `arguments`; the options are run()'s."""
        return run([ZOLT, *arguments], root, **options)

    def zolt_on_terminal(self, root, *arguments, **options):
        """zolt run in `root` on a pseudo-terminal; the options are run_on_terminal()'s."""
        return run_on_terminal([ZOLT, *arguments], root, **options)


def _passed(result):
    skipped_cases = sum(1 for test, _ in result.skipped if isinstance(test, unittest.TestCase))
    return (result.testsRun - len(result.failures) - len(result.errors) - skipped_cases -
            len(result.expectedFailures) - len(result.unexpectedSuccesses))


def main():
    """Runs the calling module's tests: `test_x.py ZOLT MAKE_BOARD [unittest arguments]`. The status is 0 when
    they pass, 125 when every one was skipped, 1 otherwise."""
    global ZOLT, MAKE_BOARD
    if len(sys.argv) < 3:
        print("usage: %s ZOLT MAKE_BOARD [unittest arguments]" % sys.argv[0], file=sys.stderr)
        return 2
    ZOLT = os.path.abspath(sys.argv[1])
    MAKE_BOARD = os.path.abspath(sys.argv[2]) if sys.argv[2] else None
    program = unittest.main(module="__main__", argv=[sys.argv[0], *sys.argv[3:]], exit=False, verbosity=2)
    result = program.result
    if not result.wasSuccessful():
        return 1
    return SKIPPED if result.skipped and _passed(result) == 0 else 0


# Listing the cases for CTest.

def _cmake_word(text):
    return "[==[" + text + "]==]"


def _listed_cases(script):
    """(unittest case ids, CTest timeout) of a Python test script; no ids when it holds no unittest case (a
    plain script) or cannot be imported (it then runs, and fails, as one case)."""
    name = os.path.splitext(os.path.basename(script))[0]
    sys.path.insert(0, os.path.dirname(script))
    try:
        found = importlib.util.spec_from_file_location(name, script)
        module = importlib.util.module_from_spec(found)
        found.loader.exec_module(module)
        suite = unittest.defaultTestLoader.loadTestsFromModule(module)
    except BaseException as error:
        print("harness: %s is listed as one case: %s" % (script, error), file=sys.stderr)
        return [], 120
    finally:
        sys.path.pop(0)

    def ids(test):
        if isinstance(test, unittest.TestSuite):
            for inner in test:
                yield from ids(inner)
        else:
            yield test.id().split(".", 1)[1]  # without the module's name

    return list(ids(suite)), getattr(module, "CTEST_TIMEOUT", 120)


def write_ctest_cases(out, target_os, zolt, make_board_tool, scripts):
    lines = []

    def add(name, command, timeout=120, serial=False):
        lines.append("add_test(%s %s)" % (_cmake_word(name), " ".join(_cmake_word(word) for word in command)))
        lines.append("set_tests_properties(%s PROPERTIES SKIP_RETURN_CODE %d TIMEOUT %d%s ENVIRONMENT %s)" %
                     (_cmake_word(name), SKIPPED, timeout, " RUN_SERIAL TRUE" if serial else "",
                      _cmake_word("ZOLT_TARGET_OS=" + target_os)))

    for script in sorted(scripts):
        stem = os.path.splitext(os.path.basename(script))[0]
        # A script whose checks hang on timing (a system call held for a
        # while, a signal sent meanwhile) says so with a line
        # "CTEST_RUN_SERIAL = True", and runs alone, not beside a loaded machine.
        with open(script, encoding="utf-8", errors="replace") as f:
            serial = "\nCTEST_RUN_SERIAL = True" in f.read()
        if script.endswith(".sh"):
            add("e2e." + stem, ["bash", script, zolt, make_board_tool], serial=serial)
            continue
        cases, timeout = _listed_cases(script)
        if not cases:
            add("e2e." + stem, [sys.executable, script, zolt, make_board_tool], timeout, serial)
        for case in cases:
            add("e2e.%s.%s" % (stem, case), [sys.executable, script, zolt, make_board_tool, case], timeout, serial)
    with open(out + ".new", "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(out + ".new", out)


if __name__ == "__main__":
    if len(sys.argv) >= 7 and sys.argv[1] == "--ctest" and sys.argv[3] == "--target-os":
        write_ctest_cases(sys.argv[2], sys.argv[4], sys.argv[5], sys.argv[6], sys.argv[7:])
        sys.exit(0)
    print(__doc__, file=sys.stderr)
    sys.exit(2)
