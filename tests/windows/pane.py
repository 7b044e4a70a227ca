#!/usr/bin/env python3
"""Reads the preview pane of a screenshot as a user would: along a straight curve 12 long from
the origin, is each point solid, blank or neither?

    pane.py SHOT.xwd PANE_LEFT PANE_TOP DPI OUT.png MM [MM ...]

The pane is the 300 x 363 layout pixels right of the dialog, at DPI; the curve is fitted into its
picture (the pane less the band of two lines) with a margin of 8 % of the picture's smaller side, so
that each millimetre is (width - 2 margin) / 12 pixels from the margin, on the picture's middle
row. Prints one letter for each MM: S where the row shows the dashes' black, b where it shows the
curve's light blue (a blank), ? for anything else. The pane is kept in OUT.png for people to see.
"""
import sys

from screenshot import crop, read_xwd, write_png

BLACK = (0, 0, 0)
CURVE = (150, 190, 235)


def scaled(pixels, dpi):
    # As the window scales its layout: the edge times dpi / 96, rounded half away from zero.
    return (pixels * dpi + 48) // 96


def main(argv):
    if len(argv) < 7:
        sys.exit(__doc__)
    shot, left, top, dpi, out = argv[1], int(argv[2]), int(argv[3]), int(argv[4]), argv[5]
    width, height, pixel = read_xwd(shot)
    pane_w = scaled(771, dpi) - scaled(471, dpi)
    pane_h = scaled(363, dpi)
    band = round(2 * 20 * dpi / 96)  # two lines of 20
    picture_h = pane_h - band
    margin = 0.08 * min(pane_w, picture_h)
    per_mm = (pane_w - 2 * margin) / 12
    row = top + round(picture_h / 2)
    write_png(out, crop(pixel, (width, height), left, top, left + pane_w, top + pane_h))
    shown = ""
    for mm in (float(v) for v in argv[6:]):
        x = left + round(margin + per_mm * mm)
        near = [pixel(x, y) for y in range(row - 2, row + 3) if 0 <= y < height]
        shown += "S" if BLACK in near else "b" if CURVE in near else "?"
    print(shown)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
