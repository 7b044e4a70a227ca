#!/usr/bin/env python3
"""Looks at a screenshot as a user would: does a caption render as real text?

    screenshot.py SHOT.xwd OUT.png LEFT TOP RIGHT BOTTOM [CAPTION_RECT ...]

Crops the screen rectangle LEFT TOP RIGHT BOTTOM (a window) from an `xwd -root` dump into
OUT.png, for people to look at. Then, for each CAPTION_RECT given as "l,t,r,b" in screen
pixels, checks that the caption shows several different shapes of ink. A font without the
characters draws every one as the same empty box (or nothing), so a caption of boxes has one
or two shapes where Japanese text has many. Exit code 0 when every caption passes.
"""
import struct
import sys
import zlib

MIN_SHAPES = 6


def read_xwd(path):
    return parse_xwd(open(path, "rb").read(), path)


def parse_xwd(data, name="xwd"):
    """The pixels of an xwd dump: width, height and a function giving (r, g, b) at (x, y)."""
    h = struct.unpack(">25I", data[:100])
    header_size, bpp, bytes_per_line = h[0], h[11], h[12]
    width, height, byte_order = h[4], h[5], h[7]
    masks = h[14:17]
    ncolors = h[19]
    if bpp not in (24, 32):
        sys.exit(f"{name}: {bpp} bits per pixel; only 24 and 32 are read here")
    start = header_size + 12 * ncolors
    size = bpp // 8
    order = "little" if byte_order == 0 else "big"
    shifts = [(m & -m).bit_length() - 1 for m in masks]

    def pixel(x, y):
        at = start + y * bytes_per_line + size * x
        v = int.from_bytes(data[at:at + size], order)
        return tuple((v & m) >> s for m, s in zip(masks, shifts))

    return width, height, pixel


def write_png(path, rows):
    height, width = len(rows), len(rows[0]) if rows else 0
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in rows)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def crop(pixel, size, l, t, r, b):
    w, h = size
    l, t, r, b = max(l, 0), max(t, 0), min(r, w), min(b, h)
    return [[pixel(x, y) for x in range(l, r)] for y in range(t, b)]


def glyph_shapes(rows):
    """The number of different shapes among the connected blots of ink in a caption.

    Frames, focus rectangles and underlines are left out: a blot as wide as the caption, and
    specks of a few pixels such as the dots of a dotted focus rectangle, say nothing about the
    font.
    """
    if not rows or not rows[0]:
        return 0
    height, width = len(rows), len(rows[0])
    counts = {}
    for row in rows:
        for p in row:
            counts[p] = counts.get(p, 0) + 1
    background = max(counts, key=counts.get)
    ink = [[sum(abs(a - b) for a, b in zip(p, background)) > 96 for p in row] for row in rows]
    seen = [[False] * width for _ in range(height)]
    shapes = set()
    for y0 in range(height):
        for x0 in range(width):
            if not ink[y0][x0] or seen[y0][x0]:
                continue
            blot, todo = [], [(x0, y0)]
            seen[y0][x0] = True
            while todo:
                x, y = todo.pop()
                blot.append((x, y))
                for nx in (x - 1, x, x + 1):
                    for ny in (y - 1, y, y + 1):
                        if 0 <= nx < width and 0 <= ny < height and ink[ny][nx] and not seen[ny][nx]:
                            seen[ny][nx] = True
                            todo.append((nx, ny))
            xs = [x for x, _ in blot]
            if len(blot) < 4 or max(xs) - min(xs) + 1 >= 0.9 * width:
                continue
            left, top = min(xs), min(y for _, y in blot)
            shapes.add(frozenset((x - left, y - top) for x, y in blot))
    return len(shapes)


def main(argv):
    if len(argv) < 7:
        sys.exit(__doc__)
    shot, out = argv[1], argv[2]
    l, t, r, b = (int(v) for v in argv[3:7])
    width, height, pixel = read_xwd(shot)
    write_png(out, crop(pixel, (width, height), l, t, r, b))
    ok = True
    for rect in argv[7:]:
        cl, ct, cr, cb = (int(v) for v in rect.split(","))
        shapes = glyph_shapes(crop(pixel, (width, height), cl, ct, cr, cb))
        verdict = "text" if shapes >= MIN_SHAPES else "NOT text (boxes or nothing)"
        print(f"caption at {rect}: {shapes} glyph shapes: {verdict}")
        ok = ok and shapes >= MIN_SHAPES
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
