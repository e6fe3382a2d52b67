#!/usr/bin/env python3
"""Draws the program's icon: a page of forum text, its search-key line in
red, beside a green arrow pointing down for the reverse order. Each size is
drawn on its own grid in the 16 standard colours and written as XPM source
(tesvon_32.xpm, tesvon_16.xpm), which the window includes as C++, and as
an indexed PNG (tesvon_32.png, tesvon_16.png) for the icon theme.

Run it from this folder after changing the drawing; commit its output."""

import struct
import zlib

PALETTE = {  # the 16 colours of the classic display palette
    ".": None,  # transparent
    "k": "#000000", "r": "#800000", "g": "#008000", "y": "#808000",
    "b": "#000080", "m": "#800080", "c": "#008080", "s": "#C0C0C0",
    "d": "#808080", "R": "#FF0000", "G": "#00FF00", "Y": "#FFFF00",
    "B": "#0000FF", "M": "#FF00FF", "C": "#00FFFF", "w": "#FFFFFF",
}


class Canvas:
    def __init__(self, size):
        self.px = [["."] * size for _ in range(size)]

    def rect(self, x0, y0, x1, y1, colour):  # inclusive corners
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.px[y][x] = colour

    def page(self, right, bottom, fold):
        """A white page with a black edge from (0, 0) to (right, bottom),
        its top right corner folded over by `fold` pixels."""
        self.rect(0, 0, right, bottom, "k")
        self.rect(1, 1, right - 1, bottom - 1, "w")
        corner = right - fold
        for i in range(fold + 1):
            # Cut the corner off above the diagonal, draw the fold below it.
            self.rect(corner + i + 1, i, right, i, ".") if i < fold else None
            self.px[i][corner + i] = "k"
            if i > 0:
                self.rect(corner + 1, i, corner + i - 1, i, "s")
            self.px[i][corner] = "k"
        self.rect(corner, fold, right, fold, "k")

    def arrow_down(self, left, top, width, shaft, head_top, fill, edge):
        """An arrow pointing down: a shaft `shaft` wide from `top` to
        `head_top` - 1, then a head that narrows by two pixels a row."""
        centre = left + width // 2
        half = shaft // 2
        self.rect(centre - half - 1, top, centre + half + 1, head_top - 1, edge)
        self.rect(centre - half, top + 1, centre + half, head_top - 1, fill)
        row = head_top
        for reach in range(width // 2, -1, -1):
            self.rect(centre - reach, row, centre + reach, row, edge)
            if reach > 0:
                self.rect(centre - reach + 1, row, centre + reach - 1, row, fill)
            row += 1
        # Open the shaft into the head.
        self.rect(centre - half, head_top, centre + half, head_top, fill)


def draw32():
    c = Canvas(32)
    c.page(21, 30, 7)
    c.rect(2, 31, 22, 31, "d")  # shadow
    c.rect(22, 8, 22, 31, "d")
    c.rect(3, 3, 11, 4, "b")  # header line
    c.rect(3, 9, 18, 10, "R")  # search-key line
    for y, right in ((14, 18), (17, 16), (20, 18), (23, 13), (26, 17)):
        c.rect(3, y, right, y, "k")  # body text
    c.arrow_down(23, 6, 9, 3, 21, "G", "g")
    return c.px


def draw16():
    c = Canvas(16)
    c.page(10, 15, 3)
    c.rect(2, 2, 5, 2, "b")
    c.rect(2, 5, 8, 5, "R")
    for y, right in ((7, 8), (9, 7), (11, 8), (13, 6)):
        c.rect(2, y, right, y, "k")
    c.arrow_down(11, 3, 5, 1, 10, "G", "g")
    return c.px


def xpm(name, px):
    used = sorted({colour for row in px for colour in row})
    lines = ["/* XPM */", f"static const char* const {name}[] = {{",
             f'"{len(px[0])} {len(px)} {len(used)} 1",']
    lines += [f'"{key} c {PALETTE[key] or "None"}",' for key in used]
    lines.append(",\n".join('"' + "".join(row) + '"' for row in px))
    lines.append("};")
    return "\n".join(lines) + "\n"


def png(px):
    """An indexed-colour PNG of the drawing; "." is the transparent entry."""
    keys = sorted({colour for row in px for colour in row})
    index = {key: i for i, key in enumerate(keys)}

    def chunk(kind, data):
        body = kind + data
        return (struct.pack(">I", len(data)) + body +
                struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF))

    rgb = b"".join(bytes.fromhex((PALETTE[key] or "#000000")[1:])
                   for key in keys)
    alpha = bytes(0 if PALETTE[key] is None else 255 for key in keys)
    rows = b"".join(b"\0" + bytes(index[c] for c in row) for row in px)
    header = struct.pack(">IIBBBBB", len(px[0]), len(px), 8, 3, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"PLTE", rgb) + chunk(b"tRNS", alpha) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


for size, drawing in ((32, draw32), (16, draw16)):
    name = f"tesvon_{size}"
    with open(f"{name}.xpm", "w", encoding="ascii") as out:
        out.write(xpm(f"{name}_xpm", drawing()))
    with open(f"{name}.png", "wb") as out:
        out.write(png(drawing()))
