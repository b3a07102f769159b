#!/usr/bin/env python3
"""The end-to-end tests' harness: boards written by make_board into a fresh
directory for each test, zolt run on them with a timeout (through pipes, on a
pseudo-terminal whose output is replayed through pyte, or as a job of a small
job-control shell), waits that end at a deadline saying what they waited for,
checksums of a board's files, and the exit status 125 that tells CTest a test
was skipped.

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
import re
import resource
import select
import shutil
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import terminal_screen  # noqa: E402

SKIPPED = 125
# How long any wait of the harness lasts before it fails, saying what it waited for: far beyond what a run
# needs, so that a machine busy with other builds still passes.
DEADLINE = 60
# How long CTest lets one case run (a module may set CTEST_TIMEOUT): far beyond the waits, for a machine
# that stalls for minutes under others' work.
CASE_TIMEOUT = 10 * DEADLINE
# A second user ("nobody" on Debian), with a group of the same number, for runs as someone else than root.
OTHER_USER = 65534
# The hidden file a replacement is written to before it takes the file's name.
TEMP_NAME = re.compile(r"^\..*\.zolt-")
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


def make_board(items, root, layout=None):
    """Writes a board into `root` (its main directory) with make_board; `items` are the description's lines,
    each a list of fields (make_board's own escapes, such as "\\xB3", stand in the fields). `layout` names the
    host release's layout ("1990", "y2k", "1.x"; make_board's default when None)."""
    if not MAKE_BOARD:
        raise unittest.SkipTest("make_board is not built")
    description = root + ".txt"
    with open(description, "w", encoding="latin-1") as f:
        f.writelines("\t".join(item) + "\n" for item in items)
    done = subprocess.run([MAKE_BOARD, description, root, *([layout] if layout else [])], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=2 * DEADLINE)
    if done.returncode != 0:
        raise AssertionError("make_board failed: " + done.stdout.decode(errors="replace"))
    return root


def read(path):
    with open(path, "rb") as f:
        return f.read()


def file_states(root, leave_out=lambda relative: False):
    """Every file and directory under `root` (by path relative to it) with a checksum of each regular file's
    bytes, the target of each symbolic link (never followed) and the kind of any other file (never opened: a
    FIFO or a device); `leave_out(relative_path)` names the ones that do not count."""
    states = {}
    for top, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(top, name)
            relative = os.path.relpath(path, root)
            if leave_out(relative):
                continue
            mode = os.lstat(path).st_mode
            if stat.S_ISLNK(mode):
                states[relative] = "link to " + os.readlink(path)
            elif stat.S_ISDIR(mode):
                states[relative + "/"] = None
            elif stat.S_ISREG(mode):
                states[relative] = hashlib.sha256(read(path)).hexdigest()
            else:
                states[relative] = "special file %o" % stat.S_IFMT(mode)
    return states


def temp_files(root):
    """Every temporary file of a replacement left anywhere under `root`."""
    found = []
    for top, _, names in os.walk(root):
        found += [os.path.join(top, name) for name in names if TEMP_NAME.match(name)]
    return found


def wait_for(predicate, what, timeout=DEADLINE, step=0.01):
    """Waits until `predicate()` is true; fails, saying it waited for `what`, when it is not within `timeout`
    seconds."""
    deadline = time.monotonic() + timeout
    while not predicate():
        if time.monotonic() > deadline:
            raise AssertionError("waited %d seconds for %s" % (timeout, what))
        time.sleep(step)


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


def headless_chromium(program, scratch, *arguments):
    """Runs the browser `program` without a window, with a profile of its own under `scratch` and nothing
    fetched from the network, on `arguments` ("--dump-dom URL", "--screenshot=FILE URL")."""
    flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync",
             "--user-data-dir=" + tempfile.mkdtemp(prefix="profile-", dir=scratch)]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    return subprocess.run([program, *flags, *arguments], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=90)


def nights_board(files, configurations):
    """A board for runs night after night: a base for each list name of `files`, which maps it to the
    (name, count) pairs of its files (the description is the name in lower case), and `configurations`, the
    items of the configuration and exclusion files."""
    items = [["system", "DATA/", "BULL/", "Night BBS"], ["dir", "BULL"], *configurations]
    for list_name in files:
        items.append(["base", list_name.title(), list_name])
    for list_name, entries in files.items():
        for name, count in entries:
            items.append(["file", "DATA/%s.DIR" % list_name, name, str(count), name.lower()])
    return items


# The history's files beside the configurations: the history itself, its lock (there while a run holds it,
# or after a run that was killed), and what it could not read, kept aside.
HISTORY_FILE = re.compile(r"^ZOLT\.(HST|LCK|BAD)$")


def history_files(root):
    """The history in `root`, by name, with its bytes: {"ZOLT.HST": ...}, or {} when there is none."""
    path = os.path.join(root, "ZOLT.HST")
    return {"ZOLT.HST": read(path)} if os.path.exists(path) else {}


def put_history(root, files):
    """Puts the history's files `files` (as history_files gives them) in `root`, in place of its own."""
    for name in os.listdir(root):
        if HISTORY_FILE.match(name):
            os.remove(os.path.join(root, name))
    for name, data in files.items():
        with open(os.path.join(root, name), "wb") as f:
            f.write(data)


def strace_or_skip():
    """strace, when it is installed and may trace here (a container may forbid ptrace); else the test is
    skipped."""
    path = require("strace")
    if subprocess.run([path, "-qq", "-o", "/dev/null", "true"], stderr=subprocess.DEVNULL).returncode != 0:
        raise unittest.SkipTest("strace cannot trace here")
    return path


def as_user(uid):
    """For `before_exec`: the child runs as `uid` (with the group of the same number and no other)."""
    def switch():
        os.setgroups([])
        os.setgid(uid)
        os.setuid(uid)
    return switch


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


def run(arguments, cwd, answers=b"", stdin=None, env=None, before_exec=None, timeout=DEADLINE):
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


def process_state(pid):
    """Where a process is, for a failure that says why a wait ran out: its state, the kernel function it
    sleeps in and its system call (Linux's /proc; "unknown" elsewhere)."""
    def read_proc(name):
        try:
            with open("/proc/%d/%s" % (pid, name)) as f:
                return f.read().strip()
        except OSError:
            return "?"
    state = read_proc("stat")
    if state == "?":
        return "state unknown"
    return "state %s, sleeping in %s, system call %s" % (state.rsplit(")", 1)[1].split()[0], read_proc("wchan"),
                                                         read_proc("syscall").split(" ")[0])


def reading_keys(terminal):
    """Whether the program on `terminal` (a pseudo-terminal's program side) reads its keys one by one: the
    terminal has left its line-by-line mode, so a key typed now reaches the program as it is, not the
    terminal's own line editing and echo (keys typed before the program takes the terminal are). Under
    Wine the console's modes tell nothing: always true there."""
    return ON_WINDOWS or not termios.tcgetattr(terminal)[3] & termios.ICANON


def run_on_terminal(arguments, cwd, rows=25, columns=80, locale="C.UTF-8", term="xterm", keys=(),
                    timeout=DEADLINE, variables=None):
    """Runs `arguments` in `cwd` with a pseudo-terminal of `rows` x `columns` as its controlling terminal and
    its standard input, output and error. `keys` are (awaited, typed) pairs of bytes: once the output since
    the keys before holds `awaited`, and the program reads keys itself, `typed` is typed. `term` None leaves
    TERM unset; `variables` are more of the environment."""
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
                state = process_state(child.pid)
                child.kill()
                child.wait()
                awaited = " (still awaiting %r to type %r)" % waiting[0] if waiting else ""
                raise AssertionError("%s did not end within %d seconds%s (%s); it sent %r" % (
                    arguments[0], timeout, awaited, state, sent[-300:]))
            if waiting and waiting[0][0] in sent[mark:] and reading_keys(slave):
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


class Job:
    """A program started by a small job-control "shell" on a new pseudo-terminal: the shell leads a session
    whose controlling terminal it is, and the program runs in a process group of its own, in the foreground
    or in the background, as an interactive shell runs a job. The test reads what the program shows, types,
    sends signals and, like the shell, sees the program stop and continue. Every wait has a deadline and
    fails saying what it waited for; close() ends whatever is still running."""

    def __init__(self, argv, cwd, foreground=True, stdout_path=None, stdout_fd=None, rows=25, columns=80,
                 env=None, stack_bytes=None):
        self.argv = argv
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        self.modes_before = termios.tcgetattr(slave)
        status_read, status_write = os.pipe()
        command_read, self.commands = os.pipe()
        variables = dict(os.environ, TERM="xterm", LC_ALL="C.UTF-8", **(env or {}))
        shell = os.fork()
        if shell == 0:
            os.close(status_read)
            try:
                self._shell(argv, cwd, foreground, stdout_path, stdout_fd, slave, variables, stack_bytes,
                            status_write, command_read)
            except BaseException as error:  # the test fails saying why, not with a silent end
                os.write(status_write, b"error %s\n" % repr(error).encode(errors="replace"))
            finally:
                os._exit(0)
        os.close(status_write)
        os.close(command_read)
        self.slave = slave  # kept open to read the modes the terminal has
        self.shell = shell
        self.events = status_read
        self.pending = b""
        self.shown = b""
        self.status = None
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self._drain, daemon=True)
        self.reader.start()
        try:
            self.pid = int(self.next_event("the job to start").split()[1])
        except BaseException:
            self.close()
            raise

    @staticmethod
    def _shell(argv, cwd, foreground, stdout_path, stdout_fd, slave, variables, stack_bytes, status_write,
               command_read):
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
        job = os.fork()
        if job == 0:
            try:
                # The job takes its own group, and the foreground, before it runs the program; the shell
                # does the same from its side, as shells do, so that neither waits for the other.
                os.setpgid(0, 0)
                if foreground:
                    signal.signal(signal.SIGTTOU, signal.SIG_IGN)
                    os.tcsetpgrp(slave, os.getpgrp())
                if stack_bytes:
                    resource.setrlimit(resource.RLIMIT_STACK, (stack_bytes, stack_bytes))
                for number in (signal.SIGPIPE, signal.SIGXFSZ, signal.SIGTTOU):
                    signal.signal(number, signal.SIG_DFL)  # as a shell starts a job, not as Python left them
                out = os.open(stdout_path, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644) \
                    if stdout_path else stdout_fd if stdout_fd is not None else slave
                os.dup2(slave, 0)
                os.dup2(out, 1)
                os.dup2(out, 2)
                os.chdir(cwd)
                os.execve(argv[0], argv, variables)
            except BaseException as error:
                os.write(2, b"the job could not start %s: %s\n" % (argv[0].encode(), repr(error).encode()))
            os._exit(127)
        try:
            os.setpgid(job, job)
        except PermissionError:
            pass  # EACCES: the job has run exec already, so it took its group itself
        signal.signal(signal.SIGTTOU, signal.SIG_IGN)
        if foreground:
            os.tcsetpgrp(slave, job)
        os.write(status_write, b"pid %d\n" % job)
        # Report every stop and continue, and the end, as a shell would see them; "fg" from the test brings
        # the job to the foreground.
        while True:
            if select.select([command_read], [], [], 0.005)[0]:
                if os.read(command_read, 3) == b"fg\n":
                    os.tcsetpgrp(slave, job)
                    os.kill(job, signal.SIGCONT)
            got, status = os.waitpid(job, os.WUNTRACED | os.WCONTINUED | os.WNOHANG)
            if got == 0:
                continue
            if os.WIFSTOPPED(status):
                os.write(status_write, b"stopped %d\n" % os.WSTOPSIG(status))
            elif os.WIFCONTINUED(status):
                os.write(status_write, b"continued\n")
            else:
                os.write(status_write, b"ended %d\n" % status)
                return

    def _event(self, timeout):
        """The next line the shell reports, or None when there is none within `timeout` seconds."""
        deadline = time.monotonic() + timeout
        while b"\n" not in self.pending:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.events], [], [], left)[0]:
                return None
            chunk = os.read(self.events, 4096)
            if not chunk:
                return None
            self.pending += chunk
        line, self.pending = self.pending.split(b"\n", 1)
        line = line.decode()
        if line.startswith("error "):
            raise AssertionError("the job-control shell failed: " + line[6:])
        if line.startswith("ended "):
            self.status = int(line.split()[1])
        return line

    def next_event(self, what, timeout=DEADLINE):
        """The next line the shell reports ("pid 12", "stopped 21", "continued", "ended STATUS"); fails,
        saying it waited for `what`, when none comes within `timeout` seconds."""
        line = self._event(timeout)
        if line is None:
            raise AssertionError("waited %d seconds for %s: the shell reported nothing; %s showed %r" % (
                timeout, what, os.path.basename(self.argv[0]), self.text_shown()[-300:]))
        return line

    def _drain(self):
        # Always reading, as a terminal does: a job whose output is not read blocks in write.
        while True:
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return
            if not chunk:
                return
            with self.lock:
                self.shown += chunk

    def text_shown(self):
        """What the program wrote to the terminal so far, without its control sequences."""
        with self.lock:
            shown = self.shown
        return re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", shown)

    def wait_shown(self, text, timeout=DEADLINE):
        """Waits until `text` was shown (compared without control sequences); fails when it was not within
        `timeout` seconds."""
        data = text.encode() if isinstance(text, str) else text
        deadline = time.monotonic() + timeout
        while data not in self.text_shown():
            if time.monotonic() > deadline:
                raise AssertionError("waited %d seconds for %r on the terminal; it shows %r" % (
                    timeout, data, self.text_shown()[-300:]))
            time.sleep(0.01)

    def foreground(self):
        """As the shell's "fg": the job gets the terminal's foreground and is continued."""
        os.write(self.commands, b"fg\n")

    def type(self, text):
        os.write(self.master, text.encode("latin-1") if isinstance(text, str) else text)

    def modes(self):
        """The terminal's modes now."""
        return termios.tcgetattr(self.slave)

    def wait_end(self, timeout=DEADLINE):
        """The job's wait status once it ended; stops and continues on the way are passed over. Fails when
        it did not end within `timeout` seconds."""
        deadline = time.monotonic() + timeout
        while self.status is None:
            left = deadline - time.monotonic()
            if left <= 0 or self._event(left) is None and self.status is None:
                raise AssertionError("waited %d seconds for %s to end (%s); it shows %r" % (
                    timeout, os.path.basename(self.argv[0]), process_state(self.pid), self.text_shown()[-300:]))
        time.sleep(0.05)  # the last of its output, for the reader
        return self.status

    def close(self):
        """Ends the job if it still runs, and frees the terminal; a second call does nothing."""
        if self.shell is None:
            return
        if self.status is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
                os.kill(self.pid, signal.SIGCONT)  # a stopped job takes its SIGKILL at once anyway
            except (ProcessLookupError, AttributeError):
                pass
            deadline = time.monotonic() + DEADLINE
            try:
                while self.status is None and self._event(max(0.0, deadline - time.monotonic())) is not None:
                    pass
            except AssertionError:
                pass
        try:
            os.waitpid(self.shell, 0)
        except ChildProcessError:
            pass
        os.close(self.slave)
        os.close(self.commands)
        self.reader.join(5)  # it ends once no process holds the terminal
        os.close(self.master)
        os.close(self.events)
        self.shell = None


def ending(wait_status):
    """A wait status as "exit N" or "signal N"."""
    if os.WIFSIGNALED(wait_status):
        return "signal %d" % os.WTERMSIG(wait_status)
    return "exit %d" % os.WEXITSTATUS(wait_status)


def same_line_modes(a, b):
    """Whether two terminal modes (tcgetattr) agree in what a raw-mode key reader changes: iflag, oflag,
    lflag, VMIN and VTIME."""
    return a[0] == b[0] and a[1] == b[1] and a[3] == b[3] and \
        a[6][termios.VMIN] == b[6][termios.VMIN] and a[6][termios.VTIME] == b[6][termios.VTIME]


class BoardTest(unittest.TestCase):
    """A test with a fresh scratch directory of its own, removed at its end."""

    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="zolt-e2e-")
        self.addCleanup(remove_tree, self.scratch)

    def board(self, items, name="board", layout=None):
        """The main directory of a board written from `items` (see make_board), in `layout` when given."""
        return make_board(items, os.path.join(self.scratch, name), layout)

    def copy(self, root, name):
        """A copy of the board at `root` (symbolic links copied as links) in the scratch directory."""
        path = os.path.join(self.scratch, name)
        shutil.copytree(root, path, symlinks=True)
        return path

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

    def zolt_as_job(self, root, *arguments, **options):
        """zolt started in `root` as a job of a job-control shell (see Job, whose options these are); it is
        ended, if still running, when the test ends."""
        job = Job([ZOLT, *arguments], root, **options)
        self.addCleanup(job.close)
        return job

    def share_scratch(self):
        """Lets every user search the scratch directory (it is its owner's alone at first), for a run or a
        check as another user; fails when a directory above it is private."""
        os.chmod(self.scratch, 0o755)
        top = os.path.dirname(self.scratch)
        while True:
            if not os.stat(top).st_mode & stat.S_IXOTH:
                raise AssertionError("another user cannot reach the scratch directory: %s is private" % top)
            if top == os.path.dirname(top):
                return
            top = os.path.dirname(top)

    def zolt_for(self, uid):
        """A copy of zolt that the user `uid` can run, in the shared scratch directory: the build may be
        under a directory that only its owner reaches (a clone in /root). Run it with
        before_exec=as_user(uid)."""
        self.share_scratch()
        bin_dir = os.path.join(self.scratch, "bin")
        os.makedirs(bin_dir, exist_ok=True)
        program = os.path.join(bin_dir, os.path.basename(ZOLT))
        shutil.copy(ZOLT, program)
        os.chmod(bin_dir, 0o755)
        os.chmod(program, 0o755)
        return program


def _passed(result):
    skipped_cases = sum(1 for test, _ in result.skipped if isinstance(test, unittest.TestCase))
    return (result.testsRun - len(result.failures) - len(result.errors) - skipped_cases -
            len(result.expectedFailures) - len(result.unexpectedSuccesses))


def _default_signal_actions():
    """Gives back the default action of every signal the tests send or a job meets, as a shell does for a
    job it starts: a suite started in the background of a shell (which ignores SIGINT and SIGQUIT there) or
    under nohup (SIGHUP) would otherwise hand the ignoring on to every program it runs."""
    for number in (signal.SIGHUP, signal.SIGQUIT, signal.SIGTERM, signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM,
                   signal.SIGTSTP, signal.SIGTTIN, signal.SIGTTOU):
        if signal.getsignal(number) == signal.SIG_IGN:
            signal.signal(number, signal.SIG_DFL)
    if signal.getsignal(signal.SIGINT) == signal.SIG_IGN:
        signal.signal(signal.SIGINT, signal.default_int_handler)


def main():
    """Runs the calling module's tests: `test_x.py ZOLT MAKE_BOARD [unittest arguments]`. The status is 0 when
    they pass, 125 when every one was skipped, 1 otherwise."""
    global ZOLT, MAKE_BOARD
    if not ON_WINDOWS:
        _default_signal_actions()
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
        return [], CASE_TIMEOUT
    finally:
        sys.path.pop(0)

    def ids(test):
        if isinstance(test, unittest.TestSuite):
            for inner in test:
                yield from ids(inner)
        else:
            yield test.id().split(".", 1)[1]  # without the module's name

    return list(ids(suite)), getattr(module, "CTEST_TIMEOUT", CASE_TIMEOUT)


def write_ctest_cases(out, target_os, zolt, make_board_tool, scripts):
    lines = []

    def add(name, command, timeout=CASE_TIMEOUT, serial=False):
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
