#!/usr/bin/env python3
"""What a terminal shows after it was sent some bytes: the bytes replayed
through pyte, a VT100/xterm emulator, on a screen that also notes whatever it
was sent beyond the controls zolt may use (cursor moves, erases, foreground
colours, the scroll region, the cursor shown or hidden, CR, LF and BS), so a
stray control character, an unknown sequence or a background colour shows up
as an error instead of passing unseen.

The end-to-end harness imports it; the C++ tests run it as a program:

    terminal_screen.py ROWS COLUMNS ENCODING FILE

replays the bytes of FILE (ENCODING: utf-8, or cp437 for a terminal that is
not UTF-8) and prints, one item a line:

    error TEXT                      one line for each error, first
    cursor COLUMN ROW SHOWN         1-based; SHOWN is 1 or 0
    region TOP BOTTOM               the scroll region, 1-based
    row GLYPH,FG,BG ...             one line a row, one item a cell

GLYPH is the cell's character in ENCODING as hex bytes ("-" for none), FG and
BG its SGR colour codes (39 and 49 for the terminal's default). Exit status
125 means pyte is missing.
"""

import sys

try:
    import pyte
except ImportError:
    sys.path.append("/usr/lib/python3/dist-packages")  # Debian's python3-pyte, for another Python 3
    try:
        import pyte
    except ImportError:
        pyte = None

SKIPPED = 125
COLOUR_NAMES = ["black", "red", "green", "brown", "blue", "magenta", "cyan", "white"]
_ALLOWED_CONTROLS = "\x1b\r\n\b"


def _colour_code(name, base):
    """The SGR code of a pyte colour name: `base` + 0..7, + 60 for the bright ones, `base` + 9 for the default."""
    if name == "default":
        return base + 9
    if name.startswith("bright"):
        return base + 60 + COLOUR_NAMES.index(name[len("bright"):])
    return base + COLOUR_NAMES.index(name) if name in COLOUR_NAMES else -1


if pyte is not None:

    class Screen(pyte.Screen):
        """A pyte screen that keeps a list of `errors` and follows xterm where pyte 0.8 (Debian 12) does not:
        a bright colour (SGR 90-97) is a colour of its own rather than bold, which a later SGR 30-37 did not
        clear; and a scroll region of "CSI r" or "CSI 0 r" is the whole screen again."""

        def __init__(self, columns, lines):
            self.errors = []
            super().__init__(columns, lines)

        def debug(self, *args, **kwargs):
            self.errors.append("sequence pyte does not know: %r %r" % (args, kwargs))

        def set_mode(self, *modes, **kwargs):
            self._check_modes(modes, kwargs)
            super().set_mode(*modes, **kwargs)

        def reset_mode(self, *modes, **kwargs):
            self._check_modes(modes, kwargs)
            super().reset_mode(*modes, **kwargs)

        def _check_modes(self, modes, kwargs):
            if not kwargs.get("private") or modes != (25,):
                self.errors.append("mode %s%r" % ("?" if kwargs.get("private") else "", modes))

        def select_graphic_rendition(self, *attrs, **kwargs):
            if kwargs:
                self.errors.append("SGR %r %r" % (attrs, kwargs))
            for attr in attrs or (0,):
                if 90 <= attr <= 97:
                    self.cursor.attrs = self.cursor.attrs._replace(fg="bright" + COLOUR_NAMES[attr - 90])
                    continue
                if not (attr in (0, 39) or 30 <= attr <= 37):
                    self.errors.append("SGR %d" % attr)
                super().select_graphic_rendition(attr)

        def set_margins(self, top=None, bottom=None, **kwargs):
            if kwargs:
                self.errors.append("scroll region %r %r %r" % (top, bottom, kwargs))
            if not top and not bottom:
                self.margins = None
                self.cursor_position()
            else:
                super().set_margins(top or 1, bottom or self.lines)

        # Reading the screen; rows and columns are 1-based.

        def text(self, row):
            return "".join(self.buffer[row - 1][x].data for x in range(self.columns))

        def cell(self, column, row):
            """(character, foreground SGR code, background SGR code) of one cell."""
            char = self.buffer[row - 1][column - 1]
            return char.data, _colour_code(char.fg, 30), _colour_code(char.bg, 40)

        def colour_at(self, column, row):
            return self.cell(column, row)[1]

        def cursor_at(self):
            """(column, row) of the cursor; a wrap still pending counts as the last column."""
            return min(self.cursor.x, self.columns - 1) + 1, self.cursor.y + 1

        def cursor_shown(self):
            return not self.cursor.hidden

        def region(self):
            top, bottom = self.margins or (0, self.lines - 1)
            return top + 1, bottom + 1

        def pen(self):
            return _colour_code(self.cursor.attrs.fg, 30)

        def last_used_row(self):
            used = [row for row in range(1, self.lines + 1) if self.text(row).strip()]
            return used[-1] if used else 0


def replay(data, rows=25, columns=80, encoding="utf-8"):
    """The Screen that shows `data` (bytes in `encoding`) sent to a fresh terminal of `rows` x `columns`."""
    if pyte is None:
        raise RuntimeError("pyte is not installed")
    screen = Screen(columns, rows)
    text = data.decode(encoding, errors="replace")
    if "\ufffd" in text:
        screen.errors.append("bytes that are not %s" % encoding)
    for ch in text:
        if (ord(ch) < 0x20 or 0x7F <= ord(ch) < 0xA0) and ch not in _ALLOWED_CONTROLS:
            screen.errors.append("control character %#x" % ord(ch))
    pyte.Stream(screen).feed(text)
    return screen


def dump(screen, encoding):
    lines = ["error " + error.replace("\n", " ") for error in screen.errors]
    lines.append("cursor %d %d %d" % (*screen.cursor_at(), screen.cursor_shown()))
    lines.append("region %d %d" % screen.region())
    for row in range(1, screen.lines + 1):
        cells = []
        for column in range(1, screen.columns + 1):
            glyph, fg, bg = screen.cell(column, row)
            cells.append("%s,%d,%d" % (glyph.encode(encoding).hex() or "-", fg, bg))
        lines.append("row " + " ".join(cells))
    return "\n".join(lines) + "\n"


def main(argv):
    if len(argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    if pyte is None:
        print("pyte is not installed (Debian: python3-pyte)", file=sys.stderr)
        return SKIPPED
    rows, columns, encoding, path = int(argv[1]), int(argv[2]), argv[3], argv[4]
    with open(path, "rb") as f:
        screen = replay(f.read(), rows, columns, encoding)
    sys.stdout.write(dump(screen, encoding))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
