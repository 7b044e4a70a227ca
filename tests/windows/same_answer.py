#!/usr/bin/env python3
"""Do two answers of the tool say the same thing?

    same_answer.py GOT WANT

The same encoding mark, the same lines with the same words; numbers may differ by 1e-12 of
their size, because the Windows and the Linux mathematics libraries round sine, cosine and
arc tangent differently in the last bit. Prints the largest difference seen.
"""
import math
import sys

TOLERANCE = 1e-12


def number(word):
    try:
        v = float(word)
    except ValueError:
        return None
    return v if math.isfinite(v) else None


def main(got_path, want_path):
    got, want = open(got_path, "rb").read(), open(want_path, "rb").read()
    if got[:3] != want[:3] and b"\xef\xbb\xbf" in (got[:3], want[:3]):
        print("one answer has a byte-order mark and the other has not")
        return 1
    got_lines, want_lines = got.split(b"\r\n"), want.split(b"\r\n")
    if len(got_lines) != len(want_lines):
        print(f"{len(got_lines)} lines against {len(want_lines)}")
        return 1
    worst = 0.0
    for n, (g, w) in enumerate(zip(got_lines, want_lines), 1):
        if g == w:
            continue
        gw, ww = g.split(b" "), w.split(b" ")
        same = len(gw) == len(ww)
        for a, b in zip(gw, ww) if same else ():
            if a == b:
                continue
            x, y = number(a.decode("latin-1")), number(b.decode("latin-1"))
            if x is None or y is None:
                same = False
                break
            diff = abs(x - y) / max(abs(x), abs(y), 1.0)
            worst = max(worst, diff)
            same = same and diff <= TOLERANCE
        if not same:
            print(f"line {n}: {g!r} against {w!r}")
            return 1
    print(f"{len(want_lines)} lines agree; largest relative difference {worst:.3g}")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
