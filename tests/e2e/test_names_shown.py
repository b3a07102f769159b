#!/usr/bin/env python3
"""Names that come from the disk (a configuration's file name, a base's
name, a list name) are shown as the console shows every byte: a control
byte as its code page 437 glyph, or as '?' where the output is not UTF-8,
and never as a line end or an escape, so that no name forges a line of the
screen or of a log. The expected lines are worked out by hand.
"""

import sys

import harness

# (the byte, its glyph in code page 437)
CONTROLS = [(b"\n", "\u25d9"), (b"\r", "\u266a"), (b"\x1b", "\u2190"), (b"\x07", "\u2022")]
FORGED = b"Runtime error 0: all bulletins written"


def escaped(data):
    """`data` as make_board reads a field: every byte outside printable ASCII as \\xNN."""
    return "".join(chr(b) if 0x20 <= b < 0x7F and b != 0x5C else "\\x%02x" % b for b in data)


def shown(data, byte, glyph, locale):
    """`data` as the console shows it, `byte` in it shown as `glyph` (UTF-8) or '?'."""
    return data.replace(byte, glyph.encode("utf-8") if locale == "C.UTF-8" else b"?")


@harness.posix_only("Windows refuses control characters in file names")
class NamesShownTest(harness.BoardTest):
    def test_a_configuration_passed_over_by_all(self):
        for byte, glyph in CONTROLS:
            name = b"A" + byte + FORGED + b".CFG"
            stem = b"A" + byte + FORGED.upper()
            root = self.board([["system", "DATA/", "BULL/", "Board"], ["dir", "BULL"],
                               ["text", "ZOLT.CFG", "TOPTEN", "10"], ["text", "ZOLT.OFF"],
                               ["text", escaped(name), "OTHER", "10"],
                               ["base", "Files", "FILES"], ["file", "DATA/FILES.DIR", "A.ZIP", "4", "one"]],
                              name="board%02x" % byte[0])
            for locale in ("C", "C.UTF-8"):
                with self.subTest(byte=byte, locale=locale):
                    run = self.zolt(root, "--all", env=harness.environment(locale))
                    self.assertEqual(run.status, 0, run)
                    line = (b"Passed over: " + shown(name, byte, glyph, locale) + b" - no " +
                            shown(stem, byte, glyph, locale) + b".OFF beside it\n")
                    self.assertIn(line, run.stdout)
                    if byte != b"\n":  # the output's own line ends aside
                        self.assertNotIn(byte, run.stdout)
                    self.assertFalse([text for text in run.stdout.split(b"\n") if text.startswith(b"Runtime")])

    def test_a_base_and_its_list_on_the_processing_lines(self):
        for byte, glyph in CONTROLS:
            listName = b"GA" + byte + b"ES"
            path = "DATA/" + escaped(listName) + ".DIR"
            root = self.board([["system", "DATA/", "BULL/", "Board"], ["dir", "BULL"],
                               ["text", "ZOLT.CFG", "TOPTEN", "10"], ["text", "ZOLT.OFF"],
                               ["base", escaped(b"Ga" + byte + b"mes"), escaped(listName)],
                               ["base", "Again", escaped(listName)],
                               ["file", path, "A.ZIP", "4", "one"], ["file", path, "B.ZIP", "3", "two"]],
                              name="board%02x" % byte[0])
            for locale in ("C", "C.UTF-8"):
                with self.subTest(byte=byte, locale=locale):
                    run = self.zolt(root, env=harness.environment(locale))
                    self.assertEqual(run.status, 0, run)
                    seen = shown(byte, byte, glyph, locale)
                    lines = (b"Processing: GA" + seen + b"ES          Files: 2\n"
                             b"Processing: GA" + seen + b"ES          Files: Same list as Ga" + seen + b"mes\n")
                    self.assertIn(lines, run.stdout)
                    if byte != b"\n":  # the output's own line ends aside
                        self.assertNotIn(byte, run.stdout)

    def test_on_the_terminal(self):
        listName = b"GA\nES"
        path = "DATA/" + escaped(listName) + ".DIR"
        root = self.board([["system", "DATA/", "BULL/", "Board"], ["dir", "BULL"],
                           ["text", "ZOLT.CFG", "TOPTEN", "10"], ["text", "ZOLT.OFF"],
                           ["text", escaped(b"X\x1b[2JRuntime error 0.CFG"), "OTHER", "10"],
                           ["base", "Games", escaped(listName)], ["file", path, "A.ZIP", "4", "one"]])
        run = self.zolt_on_terminal(root, "--all")
        self.assertEqual(run.status, 0)
        screen = run.screen()
        self.assertEqual(screen.errors, [])
        rows = [screen.text(row).rstrip() for row in range(1, screen.lines + 1)]
        self.assertIn("Passed over: X\u2190[2JRuntime error 0.CFG - no X\u2190[2JRUNTIME ERROR 0.OFF beside it", rows)
        self.assertIn("Processing: GA\u25d9ES          Files: 1", rows)
        self.assertFalse([row for row in rows if row.startswith("Runtime")])


if __name__ == "__main__":
    sys.exit(harness.main())
