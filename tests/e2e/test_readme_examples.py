#!/usr/bin/env python3
"""The examples of the README, the manual and the man page, run as written on
the sample board (sample/board.txt): every zolt command in a shell block of
README.md and doc/manual.md and under EXAMPLES in doc/zolt.1 must have a row here, and every row runs its
command through the shell, on a fresh copy of the sample, and checks its
status and what it did. The example paths of other machines (/bbs,
/srv/dosbox/..., /srv/www, /var/log) stand for directories of the test.
"""

import os
import re
import subprocess
import sys

import harness

REPOSITORY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SAMPLE = os.path.join(REPOSITORY, "sample", "board.txt")

CRON_TIME = r"([0-9*,/-]+ ){5}"  # the five time fields of a crontab line
SETUP = "printf 'TOPTEN\\n10\\nYYNYYY\\n' | zolt TOP10 -C"


def readme_examples():
    """The zolt command lines of the sh blocks of the README and the manual, comments left out."""
    blocks = []
    for name in ("README.md", os.path.join("doc", "manual.md")):
        with open(os.path.join(REPOSITORY, name), encoding="utf-8") as f:
            blocks += re.findall(r"^```sh\n(.*?)^```", f.read(), re.S | re.M)
    lines = []
    for block in blocks:
        for line in block.splitlines():
            line = re.sub(r"\s+# .*$", "", line).strip()
            if re.search(r"(^|&& |\| |^" + CRON_TIME + ")zolt( |$)", line):
                lines.append(line)
    return lines


def man_page_examples():
    """The commands under EXAMPLES in the man page, as a shell reads them."""
    with open(os.path.join(REPOSITORY, "doc", "zolt.1"), encoding="utf-8") as f:
        page = f.read()
    examples = page.split(".SH EXAMPLES", 1)[1].split(".SH ", 1)[0]
    return [line[3:].replace("\\-", "-") for line in examples.splitlines() if line.startswith(".B ")]


def bulletin(root, name="TOPTEN.asc"):
    return harness.read(os.path.join(root, "BULL", name))


class Example:
    """A command, what runs before it on the same board, where it starts (the board's main directory, or
    elsewhere), the answers on its standard input, its status, and a check of what it did."""

    def __init__(self, status=0, check=None, before=(), elsewhere=False, answers=b"", layout=None):
        self.status, self.check, self.before = status, check, before
        self.elsewhere, self.answers, self.layout = elsewhere, answers, layout


# From the sample's rules: PKZ204G.EXE has the most downloads (12,345) of the bases that are listed;
# SECRET.ZIP (60,000) lies in Sysop's Private, which ZOLT.OFF and the set-up above ("N" for the third
# base) leave out.
def listed_without_private(test, root, run, name="TOPTEN.asc"):
    test.assertIn(b"PKZ204G.EXE", bulletin(root, name))
    test.assertNotIn(b"SECRET.ZIP", bulletin(root, name))


def saved_setup(test, root, run):
    test.assertEqual(harness.read(os.path.join(root, "TOP10.CFG")), b"TOPTEN\r\n10\r\n")
    test.assertEqual(harness.read(os.path.join(root, "TOP10.OFF")), b"PRIVATE\r\n")
    listed_without_private(test, root, run)


def set_up_again(test, root, run):
    # Five files, every base answered Y: nothing is left out now.
    test.assertEqual(harness.read(os.path.join(root, "TOP10.CFG")), b"TOPTEN\r\n5\r\n")
    test.assertEqual(harness.read(os.path.join(root, "TOP10.OFF")), b"")
    test.assertIn(b"SECRET.ZIP", bulletin(root))


def announced(test, root, run):
    test.assertIn(b"Writing output file: BULL/TOPTEN.ASC\n", run.stdout)
    listed_without_private(test, root, run)


def previewed(test, root, run):
    test.assertIn(b"Showing bulletin: BULL/TOPTEN.asc\n", run.stdout)
    test.assertIn(b"PKZ204G.EXE", run.stdout)
    test.assertNotIn(b"Processing", run.stdout)  # no scan


def logged(test, root, run):
    test.assertIn(b"Writing output file: BULL/TOPTEN.ASC\n", harness.read(os.path.join(root, "..", "zolt.log")))
    listed_without_private(test, root, run)


def web_page(name):
    def check(test, root, run):
        page = harness.read(os.path.join(root, "..", "www", name))
        test.assertIn(b"<title>The Zoltmark Test BBS</title>", page)
        test.assertIn(b"PKZ204G.EXE", page)
    return check


def ansi_and_web_page(test, root, run):
    test.assertTrue(harness.read(os.path.join(root, "BULL", "TOPTEN.ans")).startswith(b"\x1b["))
    web_page("top.html")(test, root, run)


def every_configuration(test, root, run):
    # The sample board's one configuration, ZOLT.CFG: TOPTEN with PRIVATE left out. (A second one that
    # names TOPTEN too, as TOP10.CFG of the set-up example does, would be refused with it.)
    test.assertEqual(run.stdout.count(b"Writing output file: BULL/TOPTEN.ASC\n"), 1, run.stdout)
    test.assertEqual(run.stdout.count(b"Processing: GENERAL"), 1, run.stdout)
    listed_without_private(test, root, run)


def first_hot_night(test, root, run):
    # Nothing older than tonight in the history: no bulletin yet, and tonight's snapshot kept.
    test.assertIn(b"No History Yet: ", run.stdout)
    test.assertFalse(os.path.exists(os.path.join(root, "BULL", "HOTWEEK.asc")))
    test.assertTrue(os.path.exists(os.path.join(root, "ZOLT.HST")))


EXAMPLES = {
    "cd /bbs": None,  # only where the lines below run
    "zolt": Example(check=announced),
    "cd /bbs && zolt": Example(check=announced, elsewhere=True),
    "zolt TOP10": Example(check=listed_without_private, before=[SETUP]),
    "zolt TOP10 -C": Example(check=set_up_again, before=[SETUP], answers=b"TOPTEN\n5\nYYYYYY\n"),
    SETUP: Example(check=saved_setup),
    # The set-up run by hand, answered on the terminal; here its answers come through standard input.
    "cd /srv/dosbox/c/RENEGADE && zolt TOP10": Example(check=saved_setup, elsewhere=True,
                                                       answers=b"TOPTEN\n10\nYYNYYY\n"),
    "zolt --board=/srv/dosbox/c/RENEGADE TOP10": Example(check=listed_without_private, before=[SETUP],
                                                         elsewhere=True),
    "zolt --drive C=/srv/dosbox/c --drive D=/srv/dosbox/d": Example(check=announced),
    "zolt TOP10 --preview": Example(check=previewed, before=[SETUP]),
    "zolt TOP10 --html=/srv/www/top10.html": Example(check=web_page("top10.html"), before=[SETUP]),
    "cd /bbs && zolt TOP10 >> /var/log/zolt.log 2>&1": Example(check=logged, before=[SETUP], elsewhere=True),
    "30 4 * * * zolt --board=/srv/dosbox/c/RENEGADE --drive C=/srv/dosbox/c TOP10 >> /var/log/zolt.log 2>&1":
        Example(check=logged, before=[SETUP], elsewhere=True),
    "zolt --ansi=BULL/TOPTEN.ans --html=/srv/www/top.html": Example(check=ansi_and_web_page),
    "zolt --all": Example(check=every_configuration),
    # Its first run sets it up, answered through standard input.
    "zolt HOT7 --hot=7": Example(check=first_hot_night, answers=b"HOTWEEK\n10\nYYNYYY\n"),
    # A board whose system record has the size the Y2K-fixed releases give it: the sample written so.
    "zolt --layout=y2k": Example(check=announced, layout="y2k"),
}


@harness.posix_only("the examples are POSIX shell commands")
class ReadmeExamplesTest(harness.BoardTest):
    def test_every_example_has_its_row(self):
        shown = readme_examples() + man_page_examples()
        self.assertEqual(sorted(set(line for line in shown if line not in EXAMPLES)), [],
                         "examples without a row here")
        self.assertEqual(sorted(set(EXAMPLES) - set(shown) - {"cd /bbs"}), [], "rows of examples no longer shown")

    def sample(self, name, layout=None):
        root = os.path.join(self.directory(name), "RENEGADE")
        done = subprocess.run([harness.MAKE_BOARD, SAMPLE, root] + ([layout] if layout else []),
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=harness.DEADLINE)
        self.assertEqual(done.returncode, 0, done.stdout)
        os.makedirs(os.path.join(root, "..", "www"))
        return root

    def shell(self, line, root, elsewhere, answers):
        """Runs `line` with bash, zolt on the PATH, the example paths standing for the test's own."""
        here = os.path.dirname(root)
        for example, real in (("/srv/dosbox/c/RENEGADE", root), ("/srv/dosbox/c", here),
                              ("/srv/dosbox/d", here), ("/srv/www", os.path.join(here, "www")),
                              ("/var/log", here), ("/bbs", root)):
            line = line.replace(example, real)
        command = re.sub("^" + CRON_TIME, "", line)  # a crontab line: the command after its five time fields
        env = harness.environment(PATH=os.path.dirname(harness.ZOLT) + os.pathsep + os.environ.get("PATH", ""))
        return harness.run(["bash", "-c", command], here if elsewhere else root, answers=answers, env=env)

    def test_each_example_does_what_it_says(self):
        for number, (line, example) in enumerate(EXAMPLES.items()):
            if example is None:
                continue
            with self.subTest(line):
                root = self.sample("example%d" % number, example.layout)
                for earlier in example.before:
                    self.assertEqual(self.shell(earlier, root, False, EXAMPLES[earlier].answers).status, 0)
                run = self.shell(line, root, example.elsewhere, example.answers)
                self.assertEqual(run.status, example.status, run)
                example.check(self, root, run)


if __name__ == "__main__":
    sys.exit(harness.main())
