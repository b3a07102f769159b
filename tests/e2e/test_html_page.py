#!/usr/bin/env python3
"""The list as a web page, opened in a real browser: zolt --html writes the
page for a small board whose file names and descriptions hold markup
characters and colour codes; headless Chromium loads it, dumps the DOM it
built and takes a screenshot. The table must hold the bulletin's rows in
order with the markup characters as text, the page must be well-formed, and
the screenshot must show the bulletin's colours.
"""

import html.parser
import os
import shutil
import struct
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
import zlib

import harness

CHROMIUM = None  # the browser, found by HtmlPageTest.setUpClass

# The counts are 32-bit in the 1.x layout; the names and descriptions use make_board's "\xNN" escapes.
BOARD = [
    ["layout", "1.x"],
    ["system", "DATA/", "BULL/", "|09Cool ^3BBS"],
    ["dir", "BULL"],
    ["text", "ZOLT.CFG", "TOPTEN", "10"],
    ["base", "Files", "FILES"],
    ["file", "DATA/FILES.DIR", "PLAIN.ZIP", "7"],
    ["file", "DATA/FILES.DIR", "A<B&C.ZIP", "2147483647", 'Says "hi" & <b>bye</b> |14yellow'],
    ["file", "DATA/FILES.DIR", "Q'S\"X.ARJ", "12", "\\xCD\\xCD %PA box |17on blue"],
    ["file", "DATA/FILES.DIR", "NEVER.ZIP", "0", "not downloaded, not listed"],
]
# What a reader sees in the table's cells, most downloaded first: codes gone, code page 437 as Unicode.
ROWS = [
    ["A<B&C.ZIP", "2147483647", 'Says "hi" & <b>bye</b> yellow'],
    ["Q'S\"X.ARJ", "12", "\u2550\u2550 % PA box on blue"],  # a display code shows as the bulletin shows it
    ["PLAIN.ZIP", "7", ""],
]
TITLE = "Cool BBS"
VOID_ELEMENTS = {"meta", "br", "hr", "img", "input", "link", "area", "base", "col", "embed", "source", "track",
                 "wbr"}


class TagBalance(html.parser.HTMLParser):
    """Fails on a closing tag that closes nothing open or leaves others open."""

    def __init__(self):
        super().__init__()
        self.open = []
        self.faults = []

    def handle_starttag(self, tag, attrs):
        if tag not in VOID_ELEMENTS:
            self.open.append(tag)

    def handle_startendtag(self, tag, attrs):
        if tag not in VOID_ELEMENTS:
            self.faults.append("<%s/> is not a void element" % tag)

    def handle_endtag(self, tag):
        if not self.open or self.open[-1] != tag:
            self.faults.append("</%s> while open: %s" % (tag, self.open))
        else:
            self.open.pop()


class TableText(html.parser.HTMLParser):
    """The title, the text of every table row's cells, and the elements found."""

    def __init__(self):
        super().__init__()
        self.title = ""
        self.rows = []
        self.tags = []
        self._in_title = False
        self._in_body = False
        self._cell = None

    def handle_starttag(self, tag, attrs):
        self.tags.append(tag)
        if tag == "title":
            self._in_title = True
        elif tag == "tbody":
            self._in_body = True
        elif tag == "tr" and self._in_body:
            self.rows.append([])
        elif tag == "td" and self._in_body:
            self._cell = ""

    def handle_endtag(self, tag):
        if tag == "title":
            self._in_title = False
        elif tag == "tbody":
            self._in_body = False
        elif tag == "td" and self._cell is not None:
            self.rows[-1].append(self._cell)
            self._cell = None

    def handle_data(self, data):
        if self._in_title:
            self.title += data
        if self._cell is not None:
            self._cell += data


def png_pixels(path):
    """(width, height, rows of (r, g, b)) of an 8-bit, non-interlaced RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or colour_type not in (2, 6) or interlace:
        raise ValueError("unexpected PNG format %r" % (header,))
    channels = 3 if colour_type == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + predictor) & 0xFF
        rows.append([tuple(line[i:i + 3]) for i in range(0, stride, channels)])
        previous = line
    return width, height, rows


def chromium(scratch, *arguments):
    return harness.headless_chromium(CHROMIUM, scratch, *arguments)


class HtmlPageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        global CHROMIUM
        CHROMIUM = harness.require("chromium", "chromium-browser")
        with tempfile.TemporaryDirectory() as scratch:
            probe = chromium(scratch, "--dump-dom", "about:blank")
        if probe.returncode != 0 or b"<html" not in probe.stdout:
            raise unittest.SkipTest("chromium does not start here: " + probe.stderr.decode(errors="replace")[-800:])
        cls.scratch = tempfile.mkdtemp(prefix="zolt-html-")
        root = harness.make_board(BOARD, os.path.join(cls.scratch, "board"))
        run = harness.run([harness.ZOLT, "--html=page.html"], root)  # in the board's directory
        if run.status != 0 or b"Writing web page: page.html\n" not in run.stdout:
            raise AssertionError("zolt failed: %r" % run)
        cls.bulletin = harness.read(os.path.join(root, "BULL", "TOPTEN.asc"))
        cls.page_path = os.path.join(root, "page.html")
        with open(cls.page_path, "rb") as f:
            cls.page = f.read().decode("utf-8")
        cls.url = "file://" + cls.page_path

    @classmethod
    def tearDownClass(cls):
        if not os.environ.get("ZOLT_KEEP_SCRATCH"):
            shutil.rmtree(cls.scratch, ignore_errors=True)

    def test_the_bulletin_lists_the_same_rows(self):
        lines = self.bulletin.split(b"\r\n")
        self.assertEqual(lines[5:8], [
            b'|14A<B&C.ZIP |12[2147483647] |03Says "hi" & <b>bye</b> |14yellow',
            b"|14Q'S\"X.ARJ |12[  12] |03\xCD\xCD %|03 PA box |17on blue",
            b"|14PLAIN.ZIP |12[   7] |03",
        ])

    def test_page_is_well_formed(self):
        balance = TagBalance()
        balance.feed(self.page)
        balance.close()
        self.assertEqual(balance.faults, [])
        self.assertEqual(balance.open, [])
        ElementTree.fromstring(self.page.split("\n", 1)[1])  # after the DOCTYPE line: raises when not well-formed

    def test_browser_builds_the_table_in_order_with_the_text_as_text(self):
        done = chromium(self.scratch, "--dump-dom", self.url)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace")[-2000:])
        parsed = TableText()
        parsed.feed(done.stdout.decode("utf-8"))
        self.assertEqual(parsed.title, TITLE)
        self.assertEqual(parsed.rows, ROWS)
        self.assertNotIn("b", parsed.tags, "markup from a description became an element")
        self.assertNotIn("script", parsed.tags)

    def test_screenshot_shows_the_bulletins_colours(self):
        shot = os.path.join(self.scratch, "page.png")
        done = chromium(self.scratch, "--screenshot=" + shot, "--window-size=900,400", "--hide-scrollbars",
                        self.url)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace")[-2000:])
        width, height, rows = png_pixels(shot)
        self.assertEqual((width, height), (900, 400))
        counts = {}
        for row in rows:
            for pixel in row:
                counts[pixel] = counts.get(pixel, 0) + 1
        self.assertGreater(counts.get((0, 0, 0), 0), width * height // 2, "the page is not black")
        # Solid colours: the file names' yellow, the counts' light red, the blue behind a description's text.
        for name, colour in (("yellow", (0xFF, 0xFF, 0x55)), ("light red", (0xFF, 0x55, 0x55)),
                             ("blue", (0x00, 0x00, 0xAA))):
            self.assertGreater(counts.get(colour, 0), 20, name + " is missing from the screenshot")


if __name__ == "__main__":
    sys.exit(harness.main())
