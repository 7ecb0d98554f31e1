#!/usr/bin/env python3
"""Drawings as real producers write them read as their HP-GL twin.

In its set-up the test has the drawing program (inkscape) and cairo (rsvg-convert) export the
importers' SVG twin and a circle to PDF, and pdftops turn the drawing program's PDF into EPS. Each
file is read with `quorlax-cli info --json`; it must give the HP-GL twin's curves with the same
tools, every point of either within two plot units of the other's polyline, and the circle must
stay round with the right extents.

    producer_twins_test.py BUILD_DIR SOURCE_DIR

Exits 77 (skipped) when one of the producers is missing.
"""

import json
import math
import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
TOLERANCE = 2.0  # plot units
CIRCLE_SVG = """<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="100mm" viewBox="0 0 100 100">
<circle cx="50" cy="50" r="30" stroke="#000" fill="none"/>
</svg>
"""


def producers(folder):
    """(name, command list making the file) for each producer, in the order they can run."""
    svg = os.path.join(folder, "drawing.svg")
    ink = os.path.join(folder, "inkscape.pdf")
    return [
        ("inkscape.pdf", ["inkscape", "--export-type=pdf", "--export-filename=" + ink, svg]),
        ("cairo.pdf", ["rsvg-convert", "-f", "pdf", "-o", os.path.join(folder, "cairo.pdf"), svg]),
        ("pdftops.eps", ["pdftops", "-eps", ink, os.path.join(folder, "pdftops.eps")]),
    ]


def info(cli, path, app):
    done = subprocess.run([cli, "info", "--json", path], capture_output=True, timeout=60,
                          env=dict(os.environ, QUORLAX_APPDIR=app + "/"))
    if done.returncode != 0:
        raise AssertionError(f"{os.path.basename(path)}: info failed: {done.stderr.decode()}")
    return json.loads(done.stdout)


def distance_to_polyline(p, line):
    best = math.inf
    if len(line) == 1:
        return math.dist(p, line[0])
    for a, b in zip(line, line[1:]):
        dx, dy = b[0] - a[0], b[1] - a[1]
        span = dx * dx + dy * dy
        t = 0.0 if span == 0 else max(0.0, min(1.0, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / span))
        best = min(best, math.dist(p, (a[0] + t * dx, a[1] + t * dy)))
    return best


def apart(one, other):
    """The largest distance from a point of either polyline to the other polyline."""
    return max(max(distance_to_polyline(p, other) for p in one),
               max(distance_to_polyline(p, one) for p in other))


def compare(name, got, want):
    errors = []
    if len(got) != len(want):
        return [f"{name}: {len(got)} pages, the twin has {len(want)}"]
    for page_got, page_want in zip(got, want):
        curves_got, curves_want = page_got["curves"], page_want["curves"]
        if len(curves_got) != len(curves_want):
            errors.append(f"{name}: {len(curves_got)} curves, the twin has {len(curves_want)}")
            continue
        for k, (c, w) in enumerate(zip(curves_got, curves_want)):
            if c["tool"] != w["tool"]:
                errors.append(f"{name}: curve {k} has tool {c['tool']}, the twin {w['tool']}")
            off = apart(c["points"], w["points"])
            if off > TOLERANCE:
                errors.append(f"{name}: curve {k} lies {off:.2f} plot units from the twin's")
    return errors


def check_circle(name, pages):
    curves = pages[0]["curves"]
    if len(curves) != 1:
        return [f"{name}: the circle came in as {len(curves)} curves"]
    points = curves[0]["points"]
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    errors = []
    # 30 mm radius: 2400 plot units across.
    for axis, values in (("x", xs), ("y", ys)):
        extent = max(values) - min(values)
        if abs(extent - 2400) > TOLERANCE:
            errors.append(f"{name}: the circle is {extent} plot units across in {axis}")
    cx, cy = (max(xs) + min(xs)) / 2, (max(ys) + min(ys)) / 2
    worst = max(abs(math.dist(p, (cx, cy)) - 1200) for p in points)
    if worst > TOLERANCE:
        errors.append(f"{name}: a point of the circle lies {worst:.2f} plot units off its radius")
    return errors


def main():
    build, source = sys.argv[1], sys.argv[2]
    missing = [tool for tool in ("inkscape", "rsvg-convert", "pdftops") if not shutil.which(tool)]
    if missing:
        print("SKIP: missing " + ", ".join(missing) + " (scripts/install-deps brings them)")
        return SKIP
    cli = os.path.join(build, "bin", "quorlax-cli")
    errors = []
    with tempfile.TemporaryDirectory() as scratch:
        app = os.path.join(scratch, "app")
        os.makedirs(app)
        env = dict(os.environ, HOME=scratch)
        want = info(cli, os.path.join(source, "tests/data/import/twin.plt"), app)
        for drawing, check in (("twin", lambda name, got: compare(name, got, want)),
                               ("circle", check_circle)):
            folder = os.path.join(scratch, drawing)
            os.makedirs(folder)
            svg = os.path.join(folder, "drawing.svg")
            if drawing == "twin":
                shutil.copyfile(os.path.join(source, "tests/data/import/twin.svg"), svg)
            else:
                with open(svg, "w") as f:
                    f.write(CIRCLE_SVG)
            for name, command in producers(folder):
                subprocess.run(command, check=True, capture_output=True, timeout=120, env=env)
                errors += check(f"{drawing} by {name}", info(cli, os.path.join(folder, name), app))
    for e in errors:
        print("FAIL: " + e)
    if not errors:
        print("producer twins: every producer's file reads as its twin")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
