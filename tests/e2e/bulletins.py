"""The bulletin's fixed lines as the layout rules give them, worked out by hand, and the builders of a
whole expected bulletin, for the end-to-end tests to compare the bulletin written with byte for byte."""

SEPARATOR = b"|03" + b"\xcd" * 79
TITLES = b"|11FileName     |11Times  |11Description"
# The credit text is 60 characters: centred in 92 it starts after 46 - 30 = 16 spaces.
CREDIT = b" " * 16 + b"|09Popular Files list created with |15ZOLT |09version |152.0"


def bulletin(header, board_line, rows):
    """A whole bulletin: the header and board lines, the titles between separators, `rows`, the credit."""
    lines = [b"%AO%CL" + header, board_line, SEPARATOR, TITLES, SEPARATOR, *rows, SEPARATOR, CREDIT]
    return b"".join(line + b"\r\n" for line in lines) + b"%PA"


def top(count):
    """The header line of a list of `count` files (a one-digit count: 28 characters, after 46 - 14 = 32
    spaces in 92 columns)."""
    return b" " * 32 + b"|09Top |15" + str(count).encode() + b" |09Popular Files"


def after_title(out):
    """The output from the scan's first line on (the title line belongs to the start-up)."""
    start = out.find(b"Processing: ")
    return out[start:] if start >= 0 else out
