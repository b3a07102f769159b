"""Just enough of a VT100/xterm to replay what zolt sends to a terminal:
cursor position, erase, foreground colour, scroll region, cursor show/hide,
line feed, carriage return, backspace and printable characters."""

import re

_CSI = re.compile(r"\x1b\[([0-9;?]*)([@-~])")


class VtScreen:
    def __init__(self, rows=25, columns=80):
        self.rows, self.columns = rows, columns
        self.cells = [[(" ", None)] * columns for _ in range(rows)]
        self.row, self.column = 1, 1
        self.top, self.bottom = 1, rows
        self.colour = None  # ANSI foreground code; None is the terminal's default
        self.cursor_shown = True
        self.wrap_pending = False
        self.errors = []

    def feed(self, text):
        i = 0
        while i < len(text):
            ch = text[i]
            if ch == "\x1b":
                match = _CSI.match(text, i)
                if not match:
                    self.errors.append("escape at %d: %r" % (i, text[i:i + 8]))
                    i += 1
                    continue
                self._control(match.group(1), match.group(2))
                i = match.end()
                continue
            if ch == "\n":
                self._line_feed()
            elif ch == "\r":
                self.column, self.wrap_pending = 1, False
            elif ch == "\b":
                self.column, self.wrap_pending = max(1, self.column - 1), False
            elif ord(ch) < 0x20 or 0x7f <= ord(ch) < 0xa0:
                self.errors.append("control character %#x" % ord(ch))
            else:
                self._print(ch)
            i += 1

    def text(self, row):
        return "".join(ch for ch, _ in self.cells[row - 1])

    def colour_at(self, column, row):
        return self.cells[row - 1][column - 1][1]

    def last_used_row(self):
        used = [r for r in range(1, self.rows + 1) if self.text(r).strip()]
        return used[-1] if used else 0

    def _control(self, parameters, final):
        private = parameters.startswith("?")
        values = [int(v) if v else 0 for v in parameters.lstrip("?").split(";")]
        value = lambda i, default: values[i] if i < len(values) and values[i] > 0 else default
        self.wrap_pending = False
        if private:
            if values == [25] and final in "hl":
                self.cursor_shown = final == "h"
            else:
                self.errors.append("private mode %s%s" % (parameters, final))
        elif final == "H":
            self.row, self.column = min(value(0, 1), self.rows), min(value(1, 1), self.columns)
        elif final == "J" and values == [2]:
            self.cells = [[(" ", None)] * self.columns for _ in range(self.rows)]
        elif final == "K" and values == [0]:
            line = self.cells[self.row - 1]
            line[self.column - 1:] = [(" ", None)] * (self.columns - self.column + 1)
        elif final == "m":
            for v in values:
                if v in (0, 39):
                    self.colour = None
                elif 30 <= v <= 37 or 90 <= v <= 97:
                    self.colour = v
                else:
                    self.errors.append("SGR %d" % v)
        elif final == "r":
            self.top, self.bottom = value(0, 1), value(1, self.rows)
            self.row, self.column = 1, 1
        else:
            self.errors.append("CSI %s%s" % (parameters, final))

    def _line_feed(self):
        self.wrap_pending = False
        if self.row == self.bottom:
            del self.cells[self.top - 1]
            self.cells.insert(self.bottom - 1, [(" ", None)] * self.columns)
        elif self.row < self.rows:
            self.row += 1

    def _print(self, ch):
        if self.wrap_pending:
            self.column = 1
            self._line_feed()
        self.cells[self.row - 1][self.column - 1] = (ch, self.colour)
        if self.column < self.columns:
            self.column += 1
        else:
            self.wrap_pending = True
