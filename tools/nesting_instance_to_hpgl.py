#!/usr/bin/env python3
"""Writes a strip-packing instance (the JSON form of the nesting benchmark's instances) as HP-GL
parts: one plot file per item, its outline a closed full cut (SP4) scaled so that the strip is
WIDTH millimetres wide (default 1000), in plot units of 0.025 mm.

Usage: nesting_instance_to_hpgl.py INSTANCE.json OUTDIR [--width MM]

Prints JSON on standard output: "rotations" (the allowed turns of the first item; the
instances allow the same for every item), "files" (each item's file, repeated by its demand,
in order) and "area" (the items' total area in square millimetres, every copy counted).
"""

import argparse
import json
import os
import sys

UNITS_PER_MM = 40
FULL_CUT_PEN = 4


def ring_area(points):
    return abs(sum(points[i][0] * points[(i + 1) % len(points)][1] -
                   points[(i + 1) % len(points)][0] * points[i][1]
                   for i in range(len(points)))) / 2.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("instance")
    parser.add_argument("outdir")
    parser.add_argument("--width", type=float, default=1000.0)
    args = parser.parse_args()
    with open(args.instance, encoding="utf-8") as f:
        instance = json.load(f)
    scale = args.width / float(instance["strip_height"])
    os.makedirs(args.outdir, exist_ok=True)
    files = []
    area = 0.0
    rotations = None
    for item in instance["items"]:
        points = [(float(x) * scale, float(y) * scale) for x, y in item["shape"]["data"]]
        if len(points) > 1 and points[0] == points[-1]:
            points.pop()
        demand = int(item["demand"])
        if rotations is None:
            rotations = [float(r) for r in item["allowed_orientations"]]
        units = [(round(x * UNITS_PER_MM), round(y * UNITS_PER_MM)) for x, y in points]
        units.append(units[0])
        text = "IN;SP%d;PU%d,%d;PD%s;PU;SP0;" % (
            FULL_CUT_PEN, units[0][0], units[0][1],
            ",".join("%d,%d" % p for p in units[1:]))
        path = os.path.join(args.outdir, "item_%s.plt" % item["id"])
        with open(path, "w", encoding="ascii") as f:
            f.write(text)
        files.extend([path] * demand)
        area += ring_area([(x / UNITS_PER_MM, y / UNITS_PER_MM) for x, y in units[:-1]]) * demand
    json.dump({"rotations": rotations or [0.0], "files": files, "area": area}, sys.stdout)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
