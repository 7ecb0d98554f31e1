#!/usr/bin/env python3
"""Writes the calibration plots resources/TestPlt/NxN.plt for N = 10, 20, 30, 40, 50.

Each plot holds an N x N centimetre square three times, side by side 1 cm apart: drawn with the
pen (SP1), half cut (SP9) and full cut (SP4), the default pen numbers of the two knives. Each
square has a 1 cm cross at its centre, so pen and knife positions can be compared.
Units are plot units of 0.025 mm (400 per centimetre).
"""

import os
import sys

UNITS_PER_CM = 400
GAP = UNITS_PER_CM
CROSS_HALF = UNITS_PER_CM // 2
PENS = (1, 9, 4)


def square_with_cross(x, size):
    cx, cy = x + size // 2, size // 2
    return ("PU%d,%d;PD%d,%d,%d,%d,%d,%d,%d,%d;" % (x, 0, x + size, 0, x + size, size, x, size,
                                                    x, 0) +
            "PU%d,%d;PD%d,%d;" % (cx - CROSS_HALF, cy, cx + CROSS_HALF, cy) +
            "PU%d,%d;PD%d,%d;" % (cx, cy - CROSS_HALF, cx, cy + CROSS_HALF))


def test_plot(n):
    size = n * UNITS_PER_CM
    text = "IN;"
    for i, pen in enumerate(PENS):
        text += "SP%d;" % pen + square_with_cross(i * (size + GAP), size)
    return text + "PU0,0;SP0;\n"


def main():
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(repo, "resources", "TestPlt")
    os.makedirs(out, exist_ok=True)
    for n in (10, 20, 30, 40, 50):
        with open(os.path.join(out, "%dx%d.plt" % (n, n)), "w", newline="") as f:
            f.write(test_plot(n))


if __name__ == "__main__":
    main()
