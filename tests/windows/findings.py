#!/usr/bin/env python3
"""Reads the findings in the preview pane of a screenshot as a user would: are the marks in their
inks where the drawing puts them, and does the band's second line show whole text?

    findings.py SHOT.xwd PANE_LEFT PANE_TOP DPI OUT.png EXTENT [INK@X,Y ...] [--other-than DIGEST]

The pane is the 300 x 363 layout pixels right of the dialog, at DPI, as in pane.py. EXTENT,
"minx,miny,maxx,maxy" in millimetres, is what the pane fits into its picture (the curve and the
part before the start that goes) with a margin of 8 % of the picture's smaller side, centred. Each
INK@X,Y (INK one of foreign, lost) asks for that ink's exact colour within a radius of 1.5 layout
pixels of the drawing's point X,Y: GDI lines are not smoothed, so a mark shows its own colour. The
band's second line must show several shapes of ink, none of it in the margin at either end; with
--other-than it must also differ from the line whose digest is given. Prints one line per mark,
then the band's line as "band: N glyph shapes, ink from L to R of W, digest D". The pane is kept
in OUT.png for people to see. Exit code 0 when everything passes.
"""
import hashlib
import sys

from screenshot import MIN_SHAPES, crop, glyph_shapes, read_xwd, write_png

INKS = {"foreign": (205, 0, 205), "lost": (235, 60, 60)}
PAPER = (255, 255, 255)
BAND_LINE, BAND_MARGIN = 20, 4


def scaled(pixels, dpi):
    # As the window scales its layout: the edge times dpi / 96, rounded half away from zero.
    return (pixels * dpi + 48) // 96


def main(argv):
    args = argv[1:]
    other_than = None
    if "--other-than" in args:
        at = args.index("--other-than")
        other_than = args[at + 1]
        del args[at:at + 2]
    if len(args) < 6:
        sys.exit(__doc__)
    shot, left, top, dpi, out = args[0], int(args[1]), int(args[2]), int(args[3]), args[4]
    minx, miny, maxx, maxy = (float(v) for v in args[5].split(","))
    width, height, pixel = read_xwd(shot)
    pane_w = scaled(771, dpi) - scaled(471, dpi)
    pane_h = scaled(363, dpi)
    band = round(2 * BAND_LINE * dpi / 96)
    picture_h = pane_h - band
    margin = 0.08 * min(pane_w, picture_h)
    per_mm = min((pane_w - 2 * margin) / (maxx - minx), (picture_h - 2 * margin) / (maxy - miny))
    cx, cy = (minx + maxx) / 2, (miny + maxy) / 2
    pane = crop(pixel, (width, height), left, top, left + pane_w, top + pane_h)
    write_png(out, pane)
    if len(pane) != pane_h or len(pane[0]) != pane_w:
        print(f"the pane at {left},{top} is not all on the screen")
        return 1

    ok = True
    reach = 1.5 * dpi / 96
    for mark in args[6:]:
        ink, point = mark.split("@")
        x, y = (float(v) for v in point.split(","))
        px, py = pane_w / 2 + (x - cx) * per_mm, picture_h / 2 - (y - cy) * per_mm
        near = [pane[j][i]
                for j in range(int(py - reach), int(py + reach) + 2)
                for i in range(int(px - reach), int(px + reach) + 2)
                if 0 <= i < pane_w and 0 <= j < picture_h
                and (i - px) ** 2 + (j - py) ** 2 <= (reach + 0.5) ** 2]
        found = INKS[ink] in near
        print(f"{ink} at {x:g},{y:g} (pixel {px:.0f},{py:.0f}): {'found' if found else 'missing'}")
        ok = ok and found

    line = pane[picture_h + band // 2:pane_h]
    inked = [i for i in range(pane_w) if any(row[i] != PAPER for row in line)]
    shapes = glyph_shapes(line)
    digest = hashlib.sha1(repr(line).encode()).hexdigest()[:12]
    side = scaled(BAND_MARGIN, dpi)
    print(f"band: {shapes} glyph shapes, ink from {inked[0] if inked else '-'} to "
          f"{inked[-1] if inked else '-'} of {pane_w}, digest {digest}")
    ok = ok and shapes >= MIN_SHAPES and inked[0] >= side and inked[-1] < pane_w - side
    return 0 if ok and digest != other_than else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
