"""Shared pieces of the end-to-end scripts that drive the built binary: boards
written by make_board, runs with a timeout, a record of failed checks, and
runs on a pseudo-terminal under a small job-control shell.
"""

import fcntl
import os
import re
import resource
import select
import signal
import struct
import subprocess
import sys
import termios
import threading
import time

failures = []

# A Windows zolt, run under Wine: what Windows does not have is skipped by name, with the reason.
ON_WINDOWS = os.environ.get("ZOLT_TARGET_OS") == "windows"


def skip_on_windows(reason):
    """Ends the script as skipped (exit status 125), saying why, when zolt is a Windows program."""
    if ON_WINDOWS:
        print("SKIP %s: not on Windows: %s" % (os.path.basename(sys.argv[0]), reason))
        sys.exit(125)


def skipped_on_windows(what, reason):
    """True, after saying so, when the checks of `what` are left out for a Windows zolt."""
    if ON_WINDOWS:
        print("SKIP %s: not on Windows: %s" % (what, reason))
    return ON_WINDOWS

# The hidden file a replacement is written to before it takes the file's name.
TEMP_NAME = re.compile(r"^\..*\.zolt-")


def check(name, condition, detail=""):
    if not condition:
        failures.append(f"{name}: {detail}")
    return condition


def check_equal(name, got, wanted):
    return check(name, got == wanted, f"\n  got:    {got!r}\n  wanted: {wanted!r}")


def finish():
    """Prints the failures; the script's exit status."""
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


def tools_or_skip(usage):
    """The zolt and make_board binaries from the command line; exits 125 (skipped) without them."""
    if len(sys.argv) < 3 or not os.access(sys.argv[1], os.X_OK) or not os.access(sys.argv[2], os.X_OK):
        print(usage, file=sys.stderr)
        sys.exit(125)
    return os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])


def make_board(make_board_tool, root, items, layout=None):
    """Writes a board from description items (lists of fields, see tools/make_board.cc),
    in the host layout named (make_board's own default when None)."""
    description = root.rstrip("/") + ".txt"
    with open(description, "w", encoding="latin-1") as f:
        for item in items:
            f.write("\t".join(item) + "\n")
    subprocess.run([make_board_tool, description, root, *([layout] if layout else [])], check=True)


def read(path):
    """The file's bytes; None when there is no such file."""
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def write(path, data):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def run(zolt, root, arguments=(), answers=None, timeout=30, env=None, **kwargs):
    """Runs zolt in `root` with `answers` (bytes or text) on standard input;
    gives (exit status, output as text). A run that outlives `timeout` is a
    failure of its own: status None."""
    environment = dict(os.environ, LC_ALL="C", **(env or {}))
    data = answers.encode("latin-1") if isinstance(answers, str) else answers
    try:
        result = subprocess.run([zolt, *arguments], cwd=root, env=environment,
                                input=data, stdin=None if data is not None else subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout, **kwargs)
    except subprocess.TimeoutExpired as expired:
        return None, (expired.stdout or b"").decode("latin-1")
    return result.returncode, result.stdout.decode("latin-1")


def temp_files(root):
    """Every temporary file of a replacement left anywhere under `root`."""
    found = []
    for top, _, names in os.walk(root):
        found += [os.path.join(top, name) for name in names if TEMP_NAME.match(name)]
    return found


def snapshot(root, skip=()):
    """The bytes of every file under `root` whose relative path is not in `skip`."""
    state = {}
    for top, _, names in os.walk(root):
        for name in names:
            path = os.path.join(top, name)
            relative = os.path.relpath(path, root)
            if relative not in skip and not os.path.islink(path) and os.path.isfile(path):
                state[relative] = read(path)
    return state


def wait_for(predicate, timeout=10.0, step=0.01):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(step)
    return predicate()


class Terminal:
    """zolt started by a job-control "shell" on a new pseudo-terminal: the
    shell leads a session whose controlling terminal it is, and zolt runs in
    a process group of its own, in the foreground or in the background, as
    an interactive shell runs a job. The test reads what zolt shows, types,
    sends signals and, like the shell, sees zolt stop."""

    def __init__(self, argv, cwd, foreground=True, stdout_path=None, rows=25, columns=80, env=None, stdout_fd=None,
                 stack_bytes=None):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        self.modes_before = termios.tcgetattr(slave)
        status_read, status_write = os.pipe()
        command_read, self.commands = os.pipe()
        environment = dict(os.environ, TERM="xterm", LC_ALL="C.UTF-8", **(env or {}))
        shell = os.fork()
        if shell == 0:
            try:
                os.close(status_read)
                os.setsid()
                fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
                job = os.fork()
                if job == 0:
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
                    os.execve(argv[0], argv, environment)
                os.setpgid(job, job)
                if foreground:
                    signal.signal(signal.SIGTTOU, signal.SIG_IGN)
                    os.tcsetpgrp(slave, job)
                os.write(status_write, b"pid %d\n" % job)
                signal.signal(signal.SIGTTOU, signal.SIG_IGN)
                # Report every stop and continue, and the end, as a shell would
                # see them; "fg" from the test brings the job to the foreground.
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
                        break
            finally:
                os._exit(0)
        os.close(status_write)
        os.close(command_read)
        self.slave = slave  # kept open to read the modes the terminal has
        self.shell = shell
        self.events = os.fdopen(status_read, "rb", buffering=0)
        self.pending = b""
        self.shown = b""
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self._drain, daemon=True)
        self.reader.start()
        self.pid = int(self.next_event().split()[1])
        self.status = None

    def next_event(self, timeout=30.0):
        """The next line the shell reports ("stopped 21", "continued", "ended STATUS"); None on a timeout."""
        deadline = time.monotonic() + timeout
        while b"\n" not in self.pending:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.events], [], [], left)[0]:
                return None
            chunk = os.read(self.events.fileno(), 4096)
            if not chunk:
                return None
            self.pending += chunk
        line, self.pending = self.pending.split(b"\n", 1)
        line = line.decode()
        if line.startswith("ended "):
            self.status = int(line.split()[1])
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

    def read_shown(self, timeout=0.05):
        """Everything zolt wrote to the terminal so far, after a pause of `timeout`."""
        time.sleep(timeout)
        with self.lock:
            return self.shown

    def text_shown(self):
        """What zolt wrote so far, without its control sequences."""
        return re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", self.read_shown(0))

    def wait_shown(self, text, timeout=10.0):
        """True once `text` was shown (compared without control sequences)."""
        data = text.encode() if isinstance(text, str) else text
        return wait_for(lambda: data in self.text_shown(), timeout)

    def foreground(self):
        """As the shell's "fg": the job gets the terminal's foreground and is continued."""
        os.write(self.commands, b"fg\n")

    def type(self, text):
        os.write(self.master, text.encode("latin-1") if isinstance(text, str) else text)

    def modes(self):
        """The terminal's modes now."""
        return termios.tcgetattr(self.slave)

    def wait_end(self, timeout=30.0):
        """The job's wait status once it ended (None when it did not within `timeout`);
        stops and continues on the way are skipped."""
        deadline = time.monotonic() + timeout
        while self.status is None:
            self.read_shown(0)
            if self.next_event(max(0.0, deadline - time.monotonic())) is None and self.status is None:
                return None
        self.read_shown(0.05)
        return self.status

    def close(self):
        if self.status is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.wait_end(5)
        try:
            os.waitpid(self.shell, 0)
        except ChildProcessError:
            pass
        os.close(self.slave)
        os.close(self.commands)
        self.reader.join(5)
        os.close(self.master)
        self.events.close()


def ending(wait_status):
    """A wait status as "exit N" or "signal N" (None stays None)."""
    if wait_status is None:
        return None
    if os.WIFSIGNALED(wait_status):
        return f"signal {os.WTERMSIG(wait_status)}"
    return f"exit {os.WEXITSTATUS(wait_status)}"


def same_line_modes(a, b):
    """The modes a raw-mode key reader changes: iflag, oflag, lflag, VMIN and VTIME."""
    return a[0] == b[0] and a[1] == b[1] and a[3] == b[3] and \
        a[6][termios.VMIN] == b[6][termios.VMIN] and a[6][termios.VTIME] == b[6][termios.VTIME]
