#!/usr/bin/env python3
"""Draws the program's icon: a page of forum text, its search-key line in
red, beside a green arrow pointing down for the reverse order.

The 16, 24 and 32 pixel icons are drawn pixel by pixel in the 16 standard
colours, each on its own grid, so they stay sharp where they are shown most.
Every other size, and the scalable SVG, is drawn from the same design
described as shapes on the 32 pixel grid: the larger sizes are that design,
smoothly edged, rather than the small picture blown up. Writes
tesvon_<size>.png for 16, 24, 32, 48, 64, 128 and 256 pixels and
tesvon.svg, all installed into the hicolor icon theme and carried by the
window's icon.

Also writes tesvon.ico, the Windows programs' icon: every size in one
file, each as 32-bit colour with alpha, the 256 pixel one as PNG.

Run it from this folder after changing the drawing; commit its output."""

import struct
import zlib

SIZES = (16, 24, 32, 48, 64, 128, 256)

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


def draw24():
    c = Canvas(24)
    c.page(15, 22, 5)
    c.rect(2, 23, 16, 23, "d")
    c.rect(16, 6, 16, 23, "d")
    c.rect(2, 2, 8, 3, "b")
    c.rect(2, 6, 13, 7, "R")
    for y, right in ((10, 13), (12, 11), (14, 13), (16, 9), (18, 12)):
        c.rect(2, y, right, y, "k")
    c.arrow_down(17, 4, 7, 1, 15, "G", "g")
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



# The design as shapes on the 32 pixel grid, in painting order: pixel (x, y)
# of the 32 pixel drawing is the square from (x, y) to (x + 1, y + 1).
def rect(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def inset(polygon, by):
    """A convex polygon moved inwards by `by` on every side."""
    cx = sum(x for x, _ in polygon) / len(polygon)
    cy = sum(y for _, y in polygon) / len(polygon)
    lines = []  # each side as (normal, offset): points p with n . p = offset
    for (x0, y0), (x1, y1) in zip(polygon, polygon[1:] + polygon[:1]):
        nx, ny = y1 - y0, x0 - x1
        length = (nx * nx + ny * ny) ** 0.5
        nx, ny = nx / length, ny / length
        offset = nx * x0 + ny * y0
        if nx * cx + ny * cy < offset:  # point the normal inwards
            nx, ny, offset = -nx, -ny, -offset
        lines.append((nx, ny, offset + by))
    corners = []
    for (ax, ay, ao), (bx, by_, bo) in zip(lines[-1:] + lines[:-1], lines):
        det = ax * by_ - ay * bx
        corners.append(((ao * by_ - ay * bo) / det, (ax * bo - ao * bx) / det))
    return corners


HEAD = [(23, 21), (32, 21), (27.5, 26)]
SHAPES = [
    ("#808080", rect(2, 31, 23, 32)),  # shadow below and right of the page
    ("#808080", rect(22, 8, 23, 32)),
    ("#000000", [(0, 0), (15, 0), (22, 7), (22, 31), (0, 31)]),  # page edge
    ("#FFFFFF", [(1, 1), (14, 1), (14, 8), (21, 8), (21, 30), (1, 30)]),
    ("#C0C0C0", [(15, 1.414), (15, 7), (20.586, 7)]),  # the folded corner
    ("#000080", rect(3, 3, 12, 5)),  # header line
    ("#FF0000", rect(3, 9, 19, 11)),  # search-key line
] + [("#000000", rect(3, y, right + 1, y + 1))  # body text
     for y, right in ((14, 18), (17, 16), (20, 18), (23, 13), (26, 17))] + [
    ("#008000", rect(25, 6, 30, 21.5)),  # the arrow's edge
    ("#008000", HEAD),
    ("#00FF00", rect(26, 7, 29, 22.5)),  # its fill, the shaft open into the head
    ("#00FF00", inset(HEAD, 1)),
]


def svg():
    def points(polygon):
        return " ".join(f"{x:g},{y:g}" for x, y in polygon)
    shapes = "\n".join(f'  <polygon fill="{colour}" points="{points(polygon)}"/>'
                       for colour, polygon in SHAPES)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256"'
            ' viewBox="0 0 32 32">\n'
            "  <title>Tesvon</title>\n" + shapes + "\n</svg>\n")


def coverage(polygon, size, samples=8):
    """How much of each pixel the polygon covers, 0 to 1, at `size` pixels
    for the 32 pixel grid: `samples` rows per pixel, exact along each row."""
    scale = size / 32
    # Where the grid does not fall on whole pixels, corners go to the nearest
    # one, so that edges and text lines stay sharp rather than grey.
    # A rectangle keeps its thickness: lines of one width stay of one width.
    snap = (lambda v: float(int(v + 0.5))) if size % 32 else (lambda v: v)
    xs, ys = sorted({x for x, _ in polygon}), sorted({y for _, y in polygon})
    if len(polygon) == 4 and len(xs) == 2 and len(ys) == 2:
        x0, y0 = snap(xs[0] * scale), snap(ys[0] * scale)
        x1 = x0 + snap((xs[1] - xs[0]) * scale)
        y1 = y0 + snap((ys[1] - ys[0]) * scale)
        pts = rect(x0, y0, x1, y1)
    else:
        pts = [(snap(x * scale), snap(y * scale)) for x, y in polygon]
    cover = {}
    top = int(min(y for _, y in pts))
    bottom = min(size, int(max(y for _, y in pts)) + 1)
    for py in range(top, bottom):
        for s in range(samples):
            y = py + (s + 0.5) / samples
            cuts = sorted(x0 + (y - y0) * (x1 - x0) / (y1 - y0)
                          for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1])
                          if (y0 <= y) != (y1 <= y))
            for left, right in zip(cuts[::2], cuts[1::2]):
                left, right = max(left, 0.0), min(right, float(size))
                for px in range(int(left), min(size, int(right) + 1)):
                    part = min(right, px + 1) - max(left, px)
                    if part > 0:
                        cover[py, px] = cover.get((py, px), 0) + part / samples
    return cover


def smooth(size):
    """The design at `size` pixels as rows of straight RGBA."""
    rgba = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]  # premultiplied
    for colour, polygon in SHAPES:
        r, g, b = (int(colour[i:i + 2], 16) / 255 for i in (1, 3, 5))
        for (py, px), a in coverage(polygon, size).items():
            a = min(a, 1.0)
            pixel = rgba[py * size + px]
            for i, value in enumerate((r * a, g * a, b * a, a)):
                pixel[i] = value + pixel[i] * (1 - a)
    rows = []
    for y in range(size):
        row = bytearray()
        for r, g, b, a in rgba[y * size:(y + 1) * size]:
            row += bytes(round(v / a * 255) if a else 0 for v in (r, g, b))
            row.append(round(a * 255))
        rows.append(bytes(row))
    return rows


def png_rgba(rows):
    """A truecolour PNG with alpha of the given rows of RGBA bytes."""
    def chunk(kind, data):
        body = kind + data
        return (struct.pack(">I", len(data)) + body +
                struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF))

    size = len(rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    data = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(data, 9)) + chunk(b"IEND", b""))


def rgba_of(px):
    """Rows of RGBA bytes of a drawing in the 16 colours."""
    rows = []
    for row in px:
        out = bytearray()
        for key in row:
            colour = PALETTE[key]
            out += bytes.fromhex(colour[1:]) + b"\xff" if colour else bytes(4)
        rows.append(bytes(out))
    return rows


def ico(images):
    """An icon file of (size, RGBA rows) pairs. Sizes below 256 are stored as
    device-independent bitmaps, which every version of Windows reads; 256 as
    PNG, as Windows expects of that size."""
    entries, data = [], []
    offset = 6 + 16 * len(images)
    for size, rows in images:
        if size >= 256:
            body = png_rgba(rows)
        else:
            # Bottom-up BGRA, then the 1-bit mask (rows padded to 32 bits),
            # opaque everywhere: the alpha channel carries the transparency.
            header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0,
                                 0, 0, 0, 0, 0)
            pixels = b"".join(
                b"".join(bytes((r[i + 2], r[i + 1], r[i], r[i + 3]))
                         for i in range(0, len(r), 4))
                for r in reversed(rows))
            mask = bytes(((size + 31) // 32) * 4 * size)
            body = header + pixels + mask
        side = size if size < 256 else 0
        entries.append(struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32,
                                   len(body), offset))
        data.append(body)
        offset += len(body)
    return struct.pack("<HHH", 0, 1, len(images)) + b"".join(entries + data)


PIXEL_DRAWN = {16: draw16, 24: draw24, 32: draw32}
images = []
for size in SIZES:
    with open(f"tesvon_{size}.png", "wb") as out:
        if size in PIXEL_DRAWN:
            px = PIXEL_DRAWN[size]()
            out.write(png(px))
            images.append((size, rgba_of(px)))
        else:
            rows = smooth(size)
            out.write(png_rgba(rows))
            images.append((size, rows))
with open("tesvon.ico", "wb") as out:
    out.write(ico(images))
with open("tesvon.svg", "w", encoding="ascii") as out:
    out.write(svg())
