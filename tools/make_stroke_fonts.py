#!/usr/bin/env python3
"""Writes the two stroke font files fon_en.bin and fon_hz.bin from the glyph table.

Usage: make_stroke_fonts.py [glyph-table.tsv] [output-directory]
Defaults: ../shared/fonts/stroke-glyphs.tsv (beside the checkout) and resources/fonts.

The table has one glyph per line: code (hex), unicode (hex), glyph string. A glyph string is read
as character codes minus 'R': left bearing, right bearing, then (x, y) points of polylines, with
" R" lifting the pen. Y grows downwards there; in the font files it grows upwards.

Layout chosen for the files:
- one font unit is one source unit in both fonts; a character height is 30 units
  (sbCellA + sbCellB = 30 and dbCellHeight = 30), so Latin capitals (21 units) are 0.7 of it;
- Latin text and the symbols of the double-byte set sit on the source baseline (y = 9), which
  becomes y = 0;
- double-byte cells are 30 x 30 units: ideographs (about 29 x 25 units) fill the width and are
  centred in the height, other double-byte glyphs are centred by their advance.
"""

import os
import shutil
import struct
import sys

SB_CELL_A = 9  # room below the baseline
SB_CELL_B = 21  # cap height
SB_SPARE = 7
DB_CELL = 30
LATIN_BASELINE = 9
HANZI_FIRST = 0xB0A1
HANZI_SHIFT_Y = 12  # source y 10 (bottom) .. -15 (top) becomes 2 .. 27


def parse_glyph(glyph):
    """Returns (left, right, polylines) of a glyph string."""
    left = ord(glyph[0]) - ord("R")
    right = ord(glyph[1]) - ord("R")
    lines, current = [], []
    i = 2
    while i + 1 < len(glyph):
        pair = glyph[i:i + 2]
        i += 2
        if pair == " R":
            if current:
                lines.append(current)
            current = []
            continue
        current.append((ord(pair[0]) - ord("R"), ord(pair[1]) - ord("R")))
    if current:
        lines.append(current)
    return left, right, lines


def signed_byte(v):
    if not -128 <= v <= 127:
        raise ValueError("displacement out of range: %d" % v)
    return v & 0xFF


def encode_strokes(lines):
    """Stroke bytes: 0, then per polyline pen up, a move, pen down and the segments, then 0."""
    out = [0]
    x = y = 0
    for line in lines:
        steps = []
        px, py = line[0]
        for qx, qy in line[1:]:
            if (qx, qy) != (px, py):
                steps.append((qx - px, qy - py))
            px, py = qx, qy
        if not steps:
            continue
        sx, sy = line[0]
        out += [2, 8, signed_byte(sx - x), signed_byte(sy - y), 1]
        if len(steps) == 1:
            out += [8, signed_byte(steps[0][0]), signed_byte(steps[0][1])]
        else:
            out.append(9)
            for dx, dy in steps:
                out += [signed_byte(dx), signed_byte(dy)]
            out += [0, 0]
        x, y = px, py
    out.append(0)
    return bytes(out)


def transform(lines, fx):
    return [[fx(p) for p in line] for line in lines]


def single_byte_glyph(glyph):
    left, right, lines = parse_glyph(glyph)
    pts = transform(lines, lambda p: (p[0] - left, LATIN_BASELINE - p[1]))
    return right - left, encode_strokes(pts)


def double_byte_glyph(code, glyph):
    left, right, lines = parse_glyph(glyph)
    if not lines:
        return b""
    if code >= HANZI_FIRST:
        pts = transform(lines, lambda p: (p[0], HANZI_SHIFT_Y - p[1]))
    else:
        shift = (DB_CELL - (right - left)) // 2 - left
        pts = transform(lines, lambda p: (p[0] + shift, LATIN_BASELINE - p[1]))
    return encode_strokes(pts)


def read_table(path):
    single, double = {}, {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            fields = line.rstrip("\n").split("\t")
            code, glyph = int(fields[0], 16), fields[2] if len(fields) > 2 else ""
            if len(fields[0]) == 2:
                single[code] = glyph
            elif glyph:
                double[code] = glyph
    return single, double


def write_en(path, single):
    codes = [c for c in range(0x20, 0x7F) if single.get(c)]
    glyphs = [single_byte_glyph(single[c]) for c in codes]
    offset = 10 + 10 * len(codes)
    head = struct.pack("<HHHI", SB_CELL_A, SB_CELL_B, SB_SPARE, len(codes))
    directory, data = b"", b""
    for code, (advance, strokes) in zip(codes, glyphs):
        directory += struct.pack("<HHHI", code, len(strokes), advance, offset + len(data))
        data += strokes
    with open(path, "wb") as f:
        f.write(head + directory + data)


def write_hz(path, double):
    codes = sorted(double)
    glyphs = [double_byte_glyph(c, double[c]) for c in codes]
    offset = 8 + 8 * len(codes)
    head = struct.pack("<HHI", DB_CELL, DB_CELL, len(codes))
    directory, data = [], []
    size = 0
    for code, strokes in zip(codes, glyphs):
        directory.append(struct.pack("<HHI", code, len(strokes), offset + size))
        data.append(strokes)
        size += len(strokes)
    with open(path, "wb") as f:
        f.write(head + b"".join(directory) + b"".join(data))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    repo = os.path.dirname(here)
    if len(sys.argv) > 1:
        table = sys.argv[1]
    else:
        # The glyph table lives beside the checkout (or beside the worktree folder).
        candidates = [os.path.join(repo, *up, "shared", "fonts", "stroke-glyphs.tsv")
                      for up in ([".."], ["..", ".."])]
        table = next((c for c in candidates if os.path.exists(c)), candidates[0])
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(repo, "resources", "fonts")
    single, double = read_table(table)
    os.makedirs(out, exist_ok=True)
    write_en(os.path.join(out, "fon_en.bin"), single)
    write_hz(os.path.join(out, "fon_hz.bin"), double)
    notice = os.path.join(os.path.dirname(table), "NOTICE-newstroke.txt")
    if os.path.exists(notice):
        shutil.copyfile(notice, os.path.join(out, "NOTICE-newstroke.txt"))


if __name__ == "__main__":
    main()
