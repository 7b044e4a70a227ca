#!/usr/bin/env python3
"""Seed inputs for the fuzz targets, made from what the suites already use.

    tests/fuzz/seeds.py OUT

OUT/reader gets the exchange-file snippets of tests/**/*Test.cpp (each in one of UTF-8 with a
mark, UTF-16 LE or BE with a mark, and cp932 without one, taken in turn so every kind of line
meets every encoding), the sample drawing in all four, all snippets as one drawing, and a long
chain of lines and arcs as large as a real selection. OUT/run gets the same drawings with the
sample settings and a few other settings files, in the run target's input form: a control byte,
the settings, RUN_SEPARATOR, the exchange file. Everything is rebuilt on each call from the
fixtures as they stand, so the seeds follow the suites and nothing generated is committed.
"""

import pathlib
import re
import shutil
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
RUN_SEPARATOR = b"\n==JWC_TEMP.TXT==\n"  # as kSeparator in RunFuzz.cpp
MAX_SEED = 65536  # the fuzzing runs' -max_len

ENCODINGS = ("utf8", "utf16le", "utf16be", "cp932")


def encode(text, encoding):
    if encoding == "utf8":
        return b"\xef\xbb\xbf" + text.encode("utf-8", "surrogatepass")
    if encoding == "utf16le":
        return b"\xff\xfe" + text.encode("utf-16-le", "surrogatepass")
    if encoding == "utf16be":
        return b"\xfe\xff" + text.encode("utf-16-be", "surrogatepass")
    return text.encode("cp932", "replace")


ESCAPE = re.compile(r"\\(x[0-9A-Fa-f]+|u[0-9A-Fa-f]{4}|U[0-9A-Fa-f]{8}|[0-7]{1,3}|.)", re.S)
SIMPLE = {"n": "\n", "r": "\r", "t": "\t", "v": "\v", "f": "\f", "a": "\a", "b": "\b"}


def unescape(body):
    def one(m):
        e = m.group(1)
        if e[0] in "xuU":
            return chr(int(e[1:], 16) & 0xFFFF if e[0] == "x" else int(e[1:], 16))
        if e[0] in "01234567":
            return chr(int(e, 8))
        return SIMPLE.get(e, e)

    return ESCAPE.sub(one, body)


# One C++ literal: u"..." pieces that the compiler joins, as written over several lines.
PIECE = r'u"(?:[^"\\\n]|\\.)*"'
LITERAL = re.compile(PIECE + r"(?:\s*" + PIECE + ")*")


def snippets(source):
    found = []
    for m in LITERAL.finditer(source):
        text = "".join(unescape(p[2:-1]) for p in re.findall(PIECE, m.group(0)))
        # Exchange-file snippets have line ends; single names and expected lines do not.
        if ("\n" in text or "\r" in text) and len(text.strip()) >= 4:
            found.append(text)
    return found


def long_chain(elements):
    """A curve from (0, 0) that alternates straight lines and half arcs, some drawn clockwise
    and a few elliptical, with other entities about it: the size of a large real selection."""
    out = ["hp1 0 0", "lg0", "ly0", "lc2", "lt1", "lw1"]
    x = 0.0
    for k in range(elements):
        if k % 2 == 0:
            out.append(f"{x:g} 0 {x + 7.5:g} 0")
            x += 7.5
        else:
            r = 2.5 + (k % 7)
            if k % 4 == 1:
                out.append(f"ci {x + r:g} 0 {r:g} 180 360 1 0")
            elif k % 20 != 3:
                out.append(f"ci {x + r:g} 0 {r:g} 0 180 1 0")
            else:  # few ellipses: each one's length is integrated, which is slow when fuzzing
                out.append(f"ci {x + r:g} 0 {r:g} 0 180 {0.5 + (k % 3) * 0.25:g} 0")
            x += 2 * r
        if k % 25 == 0:
            out += [f"lc{1 + k % 9}", f"ci {x:g} 40 3", f'ch {x:g} -20 2 0 "区間{k}']
            out += [f"pt {x:g} 50", "lc2"]
    return "\r\n".join(out) + "\r\n"


def settings(rows):
    """A settings file with the given rows (count index, pitches, comment); the rest empty."""
    lines = ["120", "80", "1", "0"]
    for r in range(20):
        count, pitches, comment = rows[r % len(rows)]
        lines.append(str(count))
        lines += (list(pitches) + [""] * 8)[:8]
        lines.append(comment)
    lines.append("1")
    return "\r\n".join(lines) + "\r\n"


FULL_ROWS = [
    (0, ["6", "2"], "破線"),
    (1, ["6", "1.5", "0", "1.5"], "一点鎖線"),
    (2, ["10", "2", "0", "2", "0", "2"], "二点鎖線"),
    (3, ["1", "1", "2", "1", "3", "1", "4", "1"], '"引用符"'),
    (0, [" 1,000.5 ", "$10"], "桁区切りと16進"),
    (0, ["1e-3", "1e-3"], "細かすぎる"),
    (3, ["-2", "nan", "inf", "0", "", "1", "2"], "数でない"),
    (1, ["0.000000000001", "5", "1e300", "1"], ""),
]


def write(folder, name, data):
    if len(data) <= MAX_SEED:
        (folder / name).write_bytes(data)


def main():
    out = pathlib.Path(sys.argv[1])
    reader, run = out / "reader", out / "run"
    for folder in (reader, run):
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)

    texts = []
    for source in sorted(ROOT.glob("tests/**/*Test.cpp")):
        texts += snippets(source.read_text(encoding="utf-8"))
    texts = list(dict.fromkeys(texts))
    for i, text in enumerate(texts):
        write(reader, f"fixture-{i:03}-{ENCODINGS[i % 4]}", encode(text, ENCODINGS[i % 4]))

    sample = (ROOT / "host/sample/drawing.txt").read_bytes()
    sample_text = sample.decode("utf-8-sig")
    chain = long_chain(400)
    together = "\r\n".join(texts)
    drawings = {"sample": sample_text, "chain": chain}
    for name, text in drawings.items():
        for encoding in ENCODINGS:
            write(reader, f"{name}-{encoding}", encode(text, encoding))
    write(reader, "all-fixtures-utf8", encode(together, "utf8"))
    write(reader, "all-fixtures-cp932", encode(together, "cp932"))

    dat = (ROOT / "host/sample/q208.dat").read_bytes()
    dat_text = dat.decode("utf-8-sig")
    full = settings(FULL_ROWS)
    settings_files = {
        "sampledat": dat,
        "sampledat16": encode(dat_text, "utf16le"),
        "fulldat": encode(full, "utf8"),
        "fulldat932": encode(full, "cp932"),
        "shortdat": encode("\r\n".join(full.split("\r\n")[:40]), "cp932"),
    }
    # Control bytes: OK on the chosen row, OK on row r with the options flipped, and Cancel.
    controls = [0, 1 << 3 | 2, 2 << 3 | 4, 4 << 3 | 6, 1, 21 << 3]
    k = 0
    for dname, text in drawings.items():
        for encoding in ENCODINGS:
            exchange = encode(text, encoding)
            for sname, sdata in settings_files.items():
                control = controls[k % len(controls)]
                k += 1
                write(run, f"{dname}-{encoding}-{sname}-{control:02x}",
                      bytes([control]) + sdata + RUN_SEPARATOR + exchange)
    for row in range(1, 9):
        write(run, f"sample-utf8-fulldat-row{row}",
              bytes([row << 3]) + settings_files["fulldat"] + RUN_SEPARATOR + sample)
    write(run, "sample-nodat", bytes([0]) + sample)
    # The fixtures that indicate a point have a curve to measure.
    for i, text in enumerate(texts):
        if "hp1" in text:
            write(run, f"fixture-{i:03}", bytes([(i % 8) << 3]) + settings_files["fulldat"] +
                  RUN_SEPARATOR + encode(text, ENCODINGS[i % 4]))


if __name__ == "__main__":
    main()
