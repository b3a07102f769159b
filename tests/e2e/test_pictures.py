#!/usr/bin/env python3
"""The pictures of the history, over four simulated nights (the date from
ZOLT_TODAY): the web page of --html shows beside each row an inline SVG of
the file's downloads at every snapshot, tonight's last, which headless
Chromium must build with the values worked out by hand below; and the
preview marks the files new to the list since the run before, in plain text
and on a terminal, alone as after a run. Without a history before tonight
the page has no pictures and the preview no marks.
"""

import html.parser
import os
import sys
import unittest

import harness


# The nights: GEN from the first, NEW (D.ZIP) from 4 March. B.ZIP is reset on 4 March and rises past the
# others on 8 March; C.ZIP is uploaded on 2 March.
NIGHTS = [
    ("2026-03-01", {"GEN": [("A.ZIP", 3), ("B.ZIP", 10)]}),
    ("2026-03-02", {"GEN": [("A.ZIP", 5), ("B.ZIP", 10), ("C.ZIP", 2)]}),
    ("2026-03-04", {"GEN": [("A.ZIP", 9), ("B.ZIP", 4), ("C.ZIP", 6)], "NEW": [("D.ZIP", 7)]}),
    ("2026-03-08", {"GEN": [("A.ZIP", 12), ("B.ZIP", 15), ("C.ZIP", 6)], "NEW": [("D.ZIP", 11)]}),
]
DAYS = "2026-03-01 2026-03-02 2026-03-04 2026-03-08"
# The list of three on 8 March: B 15, A 12, D 11 (C, 6, falls out). On 4 March it was A 9, D 7, C 6, so B
# is the one file new to it.
#
# Each picture: x the days since 1 March (0, 1, 3, 7), y the greatest count less each count. D.ZIP's base
# was not read before 4 March: those nights hold no count of it, so its picture and its values start there
# (never a 0 for a night that did not read it).
PICTURES = [
    # name, counts, days, viewBox, each polyline's points
    ("B.ZIP", "10 10 4 15", DAYS, "0 0 7 15", ["0,5 1,5 3,11 7,0"]),
    ("A.ZIP", "3 5 9 12", DAYS, "0 0 7 12", ["0,9 1,7 3,3 7,0"]),
    ("D.ZIP", "7 11", "2026-03-04 2026-03-08", "0 0 7 11", ["3,4 7,0"]),
]
TITLES = {
    "B.ZIP": "Downloads: 10 on 2026-03-01, 10 on 2026-03-02, 4 on 2026-03-04, 15 on 2026-03-08",
    "A.ZIP": "Downloads: 3 on 2026-03-01, 5 on 2026-03-02, 9 on 2026-03-04, 12 on 2026-03-08",
    "D.ZIP": "Downloads: 7 on 2026-03-04, 11 on 2026-03-08",
}
ROWS = ["B.ZIP [  15] b.zip", "A.ZIP [  12] a.zip", "D.ZIP [  11] d.zip"]
MARK = "  <- new"


def night_board(files):
    return harness.nights_board(files, [["text", "ZOLT.CFG", "TOPTEN", "3"], ["text", "ZOLT.OFF"]])


class Pictures(html.parser.HTMLParser):
    """Per table row: the file name, and the history picture's attributes, title and polylines' points."""

    def __init__(self):
        super().__init__()
        self.rows = []
        self.tags = []
        self._cell = None
        self._in_title = False

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        self.tags.append(tag)
        if tag == "tr":
            self.rows.append({"title": ""})
        elif tag == "td" and attrs.get("class", "").startswith("name"):
            self._cell = ""
        elif tag == "svg":
            self.rows[-1].update(svg=attrs)
        elif tag == "title" and self.rows and "svg" in self.rows[-1]:
            self._in_title = True
        elif tag == "polyline":
            self.rows[-1].setdefault("polylines", []).append(attrs.get("points"))

    def handle_endtag(self, tag):
        if tag == "td" and self._cell is not None:
            self.rows[-1]["name"] = self._cell
            self._cell = None
        elif tag == "title":
            self._in_title = False

    def handle_data(self, data):
        if self._cell is not None:
            self._cell += data
        if self._in_title:
            self.rows[-1]["title"] += data


class Nights(harness.BoardTest):
    def nights(self, *last_arguments, until=len(NIGHTS), **options):
        """The nights up to `until`, each a fresh board with the history of the night before; the last run
        with `last_arguments` (on a terminal when `options` are given). Returns (last run, its board)."""
        history = None
        for number, (date, files) in enumerate(NIGHTS[:until]):
            root = self.board(night_board(files), "night-%d" % number)
            if history is not None:
                harness.put_history(root, history)
            last = number == until - 1
            arguments = ["--html=page.html", *(last_arguments if last else [])]
            env = {"ZOLT_TODAY": date}
            if options and last:
                run = self.zolt_on_terminal(root, *arguments, variables=env, **options)
            else:
                run = self.zolt(root, *arguments, env=harness.environment("C.UTF-8", **env))
            self.assertEqual(run.status, 0, run)
            history = harness.history_files(root)
        return run, root

    def page(self, root):
        with open(os.path.join(root, "page.html"), encoding="utf-8") as f:
            return f.read()

class NightsTest(Nights):
    def test_the_first_night_has_no_pictures_and_no_marks(self):
        run, root = self.nights("--preview", until=1)
        page = self.page(root)
        self.assertNotIn("<svg", page)
        self.assertNotIn("History", page)
        self.assertNotIn(b"<- new", run.stdout)
        self.assertNotIn(b"New since the last run", run.stdout)
        # The second night compares with the first: C.ZIP, uploaded, is new; the first night's run wrote no
        # list before it, so that night marked nothing.
        run, root = self.nights("--preview", until=2)
        self.assertIn(b"C.ZIP [   2] c.zip" + MARK.encode() + b"\n", run.stdout)
        self.assertIn(b"\nNew since the last run: 1 of the 3 files, marked \"<- new\".\n", run.stdout)

    def test_the_preview_marks_the_new_file_after_the_run_and_alone(self):
        run, root = self.nights("--preview")
        text = run.stdout.decode("latin-1")  # the rows are ASCII; the lines between them UTF-8 or code page 437
        self.assertIn("\n" + ROWS[0] + MARK + "\n" + ROWS[1] + "\n" + ROWS[2] + "\n", text)
        self.assertIn("\nNew since the last run: 1 of the 3 files, marked \"<- new\".\n", text)
        self.assertNotIn(b"<-", harness.read(os.path.join(root, "BULL", "TOPTEN.asc")))  # callers see no mark

        # Alone, nothing scanned or written: the same marks, from the history.
        states = harness.file_states(root)
        alone = self.zolt(root, "--preview", env=harness.environment("C.UTF-8", ZOLT_TODAY="2026-03-09"))
        self.assertEqual(alone.status, 0, alone)
        self.assertNotIn(b"Processing:", alone.stdout)
        self.assertIn(("\n" + ROWS[0] + MARK + "\n").encode(), alone.stdout)
        self.assertIn(b"New since the last run: 1 of the 3 files", alone.stdout)
        self.assertEqual(harness.file_states(root), states)

        # A bulletin that is no longer the one the history describes is shown without marks.
        with open(os.path.join(root, "BULL", "TOPTEN.asc"), "ab") as f:
            f.write(b" ")
        edited = self.zolt(root, "--preview", env=harness.environment("C.UTF-8"))
        self.assertEqual(edited.status, 0, edited)
        self.assertIn(("\n" + ROWS[0] + "\n").encode(), edited.stdout)
        self.assertNotIn(b"New since the last run", edited.stdout)

    @harness.posix_only("pseudo-terminals are POSIX; the console preview on Windows draws the same pages")
    def test_on_a_terminal_the_new_files_row_is_in_reverse_colours(self):
        run, _ = self.nights("--preview", rows=40, keys=[(b"(Press a key)", b" ")])
        screen = run.screen()
        rows = [screen.text(row).rstrip() for row in range(1, 40)]
        at = rows.index(ROWS[0]) + 1
        # B.ZIP's row: its name black (30) on brown (43), its count black on red (41); A.ZIP's as ever:
        # yellow (93) on the default background (49).
        self.assertEqual(screen.cell(1, at), ("B", 30, 43))
        self.assertEqual(screen.cell(7, at), ("[", 30, 41))
        self.assertEqual(screen.cell(1, at + 1), ("A", 93, 49))
        self.assertIn("New since the last run: 1 of the 3 files, shown in reverse colours.", rows)


class BrowserTest(Nights):
    """The page of the fourth night, as headless Chromium builds it."""

    def setUp(self):
        super().setUp()
        self.chromium = harness.require("chromium", "chromium-browser")
        probe = harness.headless_chromium(self.chromium, self.scratch, "--dump-dom", "about:blank")
        if probe.returncode != 0 or b"<html" not in probe.stdout:
            raise unittest.SkipTest("chromium does not start here: " + probe.stderr.decode(errors="replace")[-800:])

    def test_the_browser_shows_each_files_downloads_night_by_night(self):
        _, root = self.nights()
        page = "file://" + os.path.join(root, "page.html")
        done = harness.headless_chromium(self.chromium, self.scratch, "--dump-dom", page)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace")[-2000:])
        parsed = Pictures()
        parsed.feed(done.stdout.decode("utf-8"))
        self.assertNotIn("script", parsed.tags)
        self.assertNotIn("img", parsed.tags)  # the pictures are inline, nothing loaded from elsewhere
        found = [row for row in parsed.rows if "name" in row]
        self.assertEqual([row["name"] for row in found], [name for name, _, _, _, _ in PICTURES])
        for row, (name, counts, days, view_box, points) in zip(found, PICTURES):
            with self.subTest(name):
                self.assertIn("svg", row, "no picture beside " + name)
                self.assertEqual(row["svg"].get("data-downloads"), counts)
                self.assertEqual(row["svg"].get("data-days"), days)
                # viewBox, as Python's parser names attributes: in lower case.
                self.assertEqual(row["svg"].get("viewbox"), view_box)
                self.assertEqual(row["polylines"], points)
                self.assertEqual(row["title"], TITLES[name])
                # The picture ends at the count the row shows.
                self.assertEqual(counts.split()[-1], {"B.ZIP": "15", "A.ZIP": "12", "D.ZIP": "11"}[name])


if __name__ == "__main__":
    sys.exit(harness.main())
