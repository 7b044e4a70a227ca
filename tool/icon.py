#!/usr/bin/env python3
"""Draws q208's icon, the one picture both windows and the Windows file show.

    icon.py OUT_DIR SIZE...

Writes q208.ico with an image of each SIZE in pixels (1 to 256; for the Windows resources) and
q208-SIZE.png for each (for the Qt window). The picture is what the tool does:
a quarter circle turned into dashes, in black on the dialog's green.
"""
import math
import os
import struct
import sys
import zlib

GREEN = (192, 220, 192)  # the dialog's background (kForm1.colour); a window test compares them
INK = (0, 0, 0)

# Drawn on a 32-pixel grid: a circle about (28, 28) of radius 24, of which the quarter from its
# top to its left shows, so that the curve fills the square. Dashes of 6 and gaps of 4 along
# the middle of the stroke, from the top end; the stroke is 3 wide with square-cut ends.
CENTRE, RADIUS = 28.0, 24.0
STROKE, DASH, GAP = 3.0, 6.0, 4.0
# A small icon would lose its dashes to blur: none is thinner or shorter than this, in pixels.
LEAST_STROKE, LEAST_DASH, LEAST_GAP = 2.0, 3.0, 2.0
SAMPLES = 4  # per pixel and axis, for smooth edges at every size


def coverage(size):
    """How much of each pixel the ink covers, 0 to 1, row by row from the top."""
    scale = size / 32
    centre, radius = CENTRE * scale, RADIUS * scale
    half = max(STROKE * scale, LEAST_STROKE) / 2
    dash, gap = max(DASH * scale, LEAST_DASH), max(GAP * scale, LEAST_GAP)

    def inked(x, y):
        dx, dy = centre - x, centre - y  # positive towards the top left
        if dx < 0 or dy < 0 or abs(math.hypot(dx, dy) - radius) > half:
            return False
        along = radius * math.atan2(dx, dy)  # from the top end, along the middle of the stroke
        return along % (dash + gap) < dash

    rows = []
    for row in range(size):
        cells = []
        for column in range(size):
            # Only pixels near the stroke are sampled; the rest is plain background.
            distance = math.hypot(centre - column - 0.5, centre - row - 0.5)
            if abs(distance - radius) > half + 1:
                cells.append(0.0)
                continue
            hits = sum(
                inked(column + (i + 0.5) / SAMPLES, row + (j + 0.5) / SAMPLES)
                for i in range(SAMPLES) for j in range(SAMPLES))
            cells.append(hits / SAMPLES**2)
        rows.append(cells)
    return rows


def colour(ink):
    return tuple(round(g + (k - g) * ink) for g, k in zip(GREEN, INK))


def png(size, rows):
    """The picture as a PNG, 8-bit RGBA, opaque."""
    raw = b"".join(
        b"\0" + b"".join(bytes(colour(ink)) + b"\xff" for ink in cells) for cells in rows)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data)))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def dib(size, rows):
    """The picture as an icon's bitmap: 32-bit BGRA from the bottom row up, then a mask that
    keeps every pixel (systems before Vista read only these, not PNG)."""
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(
        b"".join(bytes(reversed(colour(ink))) + b"\xff" for ink in cells)
        for cells in reversed(rows))
    mask_row = ((size + 31) // 32) * 4
    return header + pixels + bytes(mask_row * size)


def ico(images):
    """An .ico file of (size, bytes) entries; 256 is written as 0, as the format has it."""
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    data = b""
    for size, image in images:
        side = size % 256
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
        data += image
    return directory + data


def write(path, data):
    # Into a new file first, so that a stopped build never leaves half an icon behind.
    with open(path + ".part", "wb") as f:
        f.write(data)
    os.replace(path + ".part", path)


def main(out, sizes):
    os.makedirs(out, exist_ok=True)
    images = []
    for size in sizes:
        rows = coverage(size)
        picture = png(size, rows)
        write(os.path.join(out, f"q208-{size}.png"), picture)
        # The 256-pixel image is stored as PNG, as Windows reads it; the small ones as bitmaps.
        images.append((size, picture if size == 256 else dib(size, rows)))
    write(os.path.join(out, "q208.ico"), ico(images))
    return 0


if __name__ == "__main__":
    if len(sys.argv) < 3 or not all(a.isdigit() and 1 <= int(a) <= 256 for a in sys.argv[2:]):
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], [int(a) for a in sys.argv[2:]]))
