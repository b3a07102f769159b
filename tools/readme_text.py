#!/usr/bin/env python3
"""Writes sections of a Markdown file as plain text for Windows (CR LF).

Usage: readme_text.py SOURCE.md OUT.txt TITLE HEADING...

OUT.txt gets TITLE, then each section whose heading is one of HEADING (with
the text of its subsections), in the order given. The Markdown is made plain:
headings underlined, code spans and emphasis without their marks, links as
their text, code blocks indented, and a table as one entry per row (the first
cell, then the others indented below it). Lines end in CR LF; a text that
holds characters beyond ASCII starts with a UTF-8 byte-order mark, by which
Notepad of every Windows tells UTF-8.
"""
import re
import sys
import textwrap

WIDTH = 76


def sections(lines, wanted):
    """The lines of the section headed `wanted`, down to the next heading of its level or above."""
    for start, line in enumerate(lines):
        heading = re.match(r"(#+) (.*)", line)
        if heading and heading.group(2).strip() == wanted:
            level = len(heading.group(1))
            end = start + 1
            while end < len(lines):
                other = re.match(r"(#+) ", lines[end])
                if other and len(other.group(1)) <= level and not in_code(lines, end):
                    break
                end += 1
            return lines[start:end]
    sys.exit(f"readme_text: no section '{wanted}'")


def in_code(lines, index):
    return sum(1 for line in lines[:index] if line.startswith("```")) % 2 == 1


def inline(text):
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)  # links: their text
    text = re.sub(r"\*\*([^*]+)\*\*", r"\1", text)
    text = re.sub(r"`([^`]*)`", r"\1", text)
    return text.replace("\\|", "|")


def cells(row):
    row = row.strip()
    row = row[1:] if row.startswith("|") else row
    row = row[:-1] if row.endswith("|") and not row.endswith("\\|") else row
    return [inline(cell.strip()) for cell in re.split(r"(?<!\\)\|", row)]


def plain(lines):
    out = []
    code = False
    table = []

    def flush_table():
        if not table:
            return
        # A table without its header and separator lines is rows alone.
        separated = len(table) > 1 and all(re.fullmatch(r":?-+:?", cell) for cell in table[1])
        header, rows = (table[0], table[2:]) if separated else ([""] * len(table[0]), table)
        for row in rows:
            out.append(row[0])
            rest = row[1:]
            for name, cell in zip(header[1:], rest):
                label = f"{name}: " if len(rest) > 1 and name else ""
                out.extend(textwrap.wrap(label + cell, WIDTH, initial_indent="    ", subsequent_indent="    "))
        out.append("")
        table.clear()

    for line in lines:
        if line.startswith("```"):
            code = not code
            continue
        if code:
            out.append("    " + line if line else "")
            continue
        if line.startswith("|"):
            table.append(cells(line))
            continue
        flush_table()
        heading = re.match(r"(#+) (.*)", line)
        if heading:
            title = inline(heading.group(2))
            if out and out[-1] != "":
                out.append("")
            out += [title, ("=" if len(heading.group(1)) <= 2 else "-") * len(title)]
            continue
        out.append(inline(line))
    flush_table()
    while out and out[-1] == "":
        out.pop()
    return [line for i, line in enumerate(out) if line or i == 0 or out[i - 1]]  # one empty line at most


def main():
    source, target, title = sys.argv[1:4]
    lines = open(source, encoding="utf-8").read().splitlines()
    out = [title, "=" * len(title), ""]
    for wanted in sys.argv[4:]:
        out += plain(sections(lines, wanted)) + [""]
    text = "\r\n".join(out).rstrip("\r\n") + "\r\n"
    data = text.encode("utf-8")
    if not text.isascii():
        data = b"\xef\xbb\xbf" + data
    with open(target, "wb") as file:
        file.write(data)


if __name__ == "__main__":
    main()
