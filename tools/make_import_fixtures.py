#!/usr/bin/env python3
"""Writes the DXF and SVG fixture drawings of tests/data/dxf, tests/data/svg and tests/data/import.

Each drawing is small and made for one behaviour of the importers; the twins in tests/data/import
draw the same lines and arcs as HP-GL, DXF and SVG, the HP-GL arcs flattened by the importers'
rule (ceil(|sweep| / (2 acos(1 - 0.5 / R))) equal steps, R in plot units of 0.025 mm).

Usage: tools/make_import_fixtures.py [tests/data]
"""
import math
import os
import sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "tests", "data")


def write(rel, text):
    path = os.path.join(ROOT, rel)
    with open(path, "w", newline="\n") as f:
        f.write(text)


def groups(*pairs):
    return "".join(f"{code}\n{value}\n" for code, value in pairs)


def dxf(entities, blocks="", layers="", header=""):
    out = ""
    if header:
        out += groups((0, "SECTION"), (2, "HEADER")) + header + groups((0, "ENDSEC"))
    if layers:
        out += groups((0, "SECTION"), (2, "TABLES"), (0, "TABLE"), (2, "LAYER")) + layers
        out += groups((0, "ENDTAB"), (0, "ENDSEC"))
    if blocks:
        out += groups((0, "SECTION"), (2, "BLOCKS")) + blocks + groups((0, "ENDSEC"))
    out += groups((0, "SECTION"), (2, "ENTITIES")) + entities + groups((0, "ENDSEC"), (0, "EOF"))
    return out


def line(x1, y1, x2, y2, colour=1, layer="0"):
    return groups((0, "LINE"), (8, layer), (62, colour), (10, x1), (20, y1), (11, x2), (21, y2))


def lwpolyline(points, closed=False, colour=1, layer="0"):
    out = groups((0, "LWPOLYLINE"), (8, layer), (62, colour), (90, len(points)), (70, 1 if closed else 0))
    for p in points:
        out += groups((10, p[0]), (20, p[1]))
        if len(p) > 2:
            out += groups((42, p[2]))
    return out


def block(name, entities, base=(0, 0)):
    return (groups((0, "BLOCK"), (8, "0"), (2, name), (70, 0), (10, base[0]), (20, base[1])) + entities
            + groups((0, "ENDBLK")))


def insert(name, x, y, sx=1, sy=1, angle=0, colour=256, layer="0"):
    return groups((0, "INSERT"), (8, layer), (62, colour), (2, name), (10, x), (20, y), (41, sx), (42, sy),
                  (50, angle))


def layer(name, colour, flags=0):
    return groups((0, "LAYER"), (2, name), (70, flags), (62, colour))


def arc_steps(radius_plot, sweep):
    if radius_plot <= 0.5:
        return 1
    return max(1, math.ceil(abs(sweep) / (2 * math.acos(1 - 0.5 / radius_plot))))


def arc_points(cx, cy, r, a0, sweep):
    """Plot-unit points of an arc given in millimetres, as the importers flatten it."""
    n = arc_steps(r * 40, sweep)
    pts = []
    for k in range(n + 1):
        t = a0 + sweep * k / n
        pts.append((40 * (cx + r * math.cos(t)), 40 * (cy + r * math.sin(t))))
    return pts


def half_up(v):
    return math.floor(v + 0.5)


def dxf_fixtures():
    write("dxf/line.dxf", dxf(line(10, 20, 60, 20, colour=1)))
    write("dxf/lwpolyline_bulge.dxf",
          dxf(lwpolyline([(0, 0, 1), (20, 0), (20, 10, -1), (0, 10)], closed=True, colour=4)))
    write("dxf/polyline_vertices.dxf", dxf(
        groups((0, "POLYLINE"), (8, "0"), (62, 9), (66, 1), (70, 0), (10, 0), (20, 0))
        + groups((0, "VERTEX"), (8, "0"), (10, 0), (20, 0))
        + groups((0, "VERTEX"), (8, "0"), (10, 30), (20, 0), (42, 0.41421356237))
        + groups((0, "VERTEX"), (8, "0"), (10, 40), (20, 10))
        + groups((0, "SEQEND"), (8, "0"))))
    write("dxf/circle_arc.dxf", dxf(
        groups((0, "CIRCLE"), (8, "0"), (62, 1), (10, 50), (20, 50), (40, 5))
        + groups((0, "ARC"), (8, "0"), (62, 2), (10, 0), (20, 0), (40, 100), (50, 0), (51, 90))
        + groups((0, "ARC"), (8, "0"), (62, 3), (10, 0), (20, 0), (40, 10), (50, 270), (51, 90))))
    write("dxf/ellipse_spline.dxf", dxf(
        groups((0, "ELLIPSE"), (8, "0"), (62, 5), (10, 0), (20, 0), (11, 20), (21, 0), (40, 0.5),
               (41, 0), (42, 6.283185307179586))
        + groups((0, "SPLINE"), (8, "0"), (62, 6), (70, 8), (71, 2), (72, 6), (73, 3), (74, 0),
                 (40, 0), (40, 0), (40, 0), (40, 1), (40, 1), (40, 1),
                 (10, 0), (20, 0), (10, 10), (20, 20), (10, 20), (20, 0))))
    write("dxf/blocks_nested.dxf", dxf(
        insert("OUTER", 100, 0, sx=2, sy=2, angle=90, colour=3),
        blocks=block("INNER", line(0, 0, 10, 0, colour=0), base=(0, 0))
        + block("OUTER", insert("INNER", 5, 0, colour=0) + line(0, 0, 0, 5, colour=256), base=(0, 0))))
    write("dxf/layers.dxf", dxf(
        line(0, 0, 10, 0, colour=256, layer="CUT") + line(0, 10, 10, 10, colour=256, layer="OFF")
        + line(0, 20, 10, 20, colour=256, layer="FROZEN") + line(0, 30, 10, 30, colour=2, layer="CUT"),
        layers=layer("CUT", 4) + layer("OFF", -9) + layer("FROZEN", 9, flags=1)))
    write("dxf/units_inch.dxf", dxf(line(0, 0, 1, 0.5),
                                    header=groups((9, "$INSUNITS"), (70, 1))))
    write("dxf/text.dxf", dxf(
        groups((0, "TEXT"), (8, "0"), (62, 1), (10, 0), (20, 0), (40, 5), (1, "AB"))
        + groups((0, "TEXT"), (8, "0"), (62, 1), (10, 0), (20, 20), (1, "no height"), (40, 0))))
    write("dxf/block_cycle.dxf", dxf(
        insert("A", 0, 0),
        blocks=block("A", line(0, 0, 1, 0) + insert("B", 1, 0)) + block("B", insert("A", 1, 0))))
    full = dxf(line(0, 0, 10, 0) + line(10, 0, 10, 10))
    write("dxf/truncated.dxf", full[: full.index("LINE\n8\n0\n62\n1\n10\n10")])
    write("dxf/bad_number.dxf", dxf(line(0, 0, 10, 0) + groups((0, "LINE"), (10, "1x5"), (20, 0))))
    write("dxf/huge_count.dxf",
          dxf(groups((0, "LWPOLYLINE"), (8, "0"), (90, 999999999), (70, 0), (10, 0), (20, 0))))


def svg(body, attrs='width="100mm" height="100mm" viewBox="0 0 100 100"'):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" {attrs}>\n'
            f'{body}</svg>\n')


def svg_fixtures():
    write("svg/shapes.svg", svg(
        '<line x1="10" y1="90" x2="60" y2="90" stroke="#ff0000"/>\n'
        '<polyline points="0,0 10,0 10,10" fill="none" stroke="blue"/>\n'
        '<polygon points="20,20 30,20 25,30" fill="black"/>\n'
        '<rect x="40" y="40" width="20" height="10" stroke="#000"/>\n'
        '<rect x="40" y="60" width="20" height="10" rx="2" stroke="#000" fill="none"/>\n'
        '<circle cx="80" cy="80" r="5" stroke="lime" fill="none"/>\n'
        '<ellipse cx="80" cy="20" rx="10" ry="5" style="stroke:#FF0000;fill:none"/>\n'))
    write("svg/path_commands.svg", svg(
        '<path d="M10,10 L20,10 H30 V20 l5,5 h5 v5 Q50,40 60,30 T80,30 C80,40 90,40 90,30 '
        'S100,20 95,10 Z" stroke="#0000FF" fill="none"/>\n'
        '<path d="M10,50 A10,10 0 0,1 30,50 A10,10 0 0,0 50,50 a5,10 30 1,1 10,0" stroke="#FF0000" fill="none"/>\n'))
    write("svg/groups_use.svg", svg(
        '<defs><path id="tick" d="M0,0 L10,0" stroke="#FF0000"/></defs>\n'
        '<g transform="translate(10,10)"><use xlink:href="#tick" x="5" y="0"/>'
        '<g transform="rotate(90)"><use xlink:href="#tick"/></g></g>\n'
        '<g transform="scale(2)" stroke="#0000FF" fill="none"><path d="M20,20 L25,20"/></g>\n'))
    write("svg/hidden.svg", svg(
        '<line x1="0" y1="0" x2="10" y2="0" stroke="#000" display="none"/>\n'
        '<g style="display:none"><line x1="0" y1="10" x2="10" y2="10" stroke="#000"/></g>\n'
        '<line x1="0" y1="20" x2="10" y2="20" stroke="#000" visibility="hidden"/>\n'
        '<line x1="0" y1="30" x2="10" y2="30" stroke="none" fill="none"/>\n'
        '<line x1="0" y1="40" x2="10" y2="40" stroke="#000"/>\n'
        '<text x="0" y="50">not cut</text>\n'))
    write("svg/viewbox.svg", svg('<line x1="0" y1="0" x2="1000" y2="0" stroke="#000"/>\n',
                                 attrs='width="50mm" height="20mm" viewBox="0 0 1000 400"'))
    write("svg/px_units.svg", svg('<line x1="0" y1="0" x2="96" y2="0" stroke="#000"/>\n',
                                  attrs='width="192" height="96"'))
    write("svg/colours.svg", svg(
        '<line x1="0" y1="0" x2="10" y2="0" stroke="#FF0000"/>\n'
        '<line x1="0" y1="10" x2="10" y2="10" stroke="#0000FF"/>\n'
        '<line x1="0" y1="20" x2="10" y2="20" stroke="#000000"/>\n'
        '<line x1="0" y1="30" x2="10" y2="30" stroke="#00FF00"/>\n'
        '<rect x="0" y="40" width="10" height="5" fill="red"/>\n'
        '<line x1="0" y1="50" x2="10" y2="50" color="#0000ff" stroke="currentColor"/>\n'))
    write("svg/use_cycle.svg", svg(
        '<g id="a"><line x1="0" y1="0" x2="10" y2="0" stroke="#000"/><use xlink:href="#b"/></g>\n'
        '<g id="b"><use xlink:href="#a"/></g>\n'))
    whole = svg('<line x1="0" y1="0" x2="10" y2="0" stroke="#000"/>\n<line x1="0" y1="10" x2="10" y2="10" stroke="#000"/>\n')
    write("svg/truncated.svg", whole[: whole.index('<line x1="0" y1="10"') + 12])
    write("svg/bad_path.svg", svg('<path d="M0,0 L10,0 Lfoo" stroke="#000"/>\n'))


def twins():
    """One drawing of lines and arcs as HP-GL, DXF and SVG (millimetres, 200 x 100 mm)."""
    height = 100
    lines = [((0, 0), (200, 0)), ((200, 0), (200, 100)), ((10, 90), (60, 40))]
    arcs = [(100, 50, 30, 0, 90), (150, 30, 12.5, 45, 315), (40, 20, 15, 180, 360)]
    plt, ents, body = "IN;SP1;", "", ""
    for (a, b) in lines:
        plt += f"PU{a[0] * 40},{a[1] * 40};PD{b[0] * 40},{b[1] * 40};"
        ents += line(a[0], a[1], b[0], b[1], colour=1)
        body += f'<line x1="{a[0]}" y1="{height - a[1]}" x2="{b[0]}" y2="{height - b[1]}" stroke="#000"/>\n'
    for (cx, cy, r, d0, d1) in arcs:
        a0, sweep = math.radians(d0), math.radians(d1 - d0)
        pts = [(half_up(x), half_up(y)) for (x, y) in arc_points(cx, cy, r, a0, sweep)]
        plt += f"PU{pts[0][0]},{pts[0][1]};PD" + ",".join(f"{x},{y}" for (x, y) in pts[1:]) + ";"
        ents += groups((0, "ARC"), (8, "0"), (62, 1), (10, cx), (20, cy), (40, r), (50, d0), (51, d1))
        sx, sy = cx + r * math.cos(a0), cy + r * math.sin(a0)
        ex, ey = cx + r * math.cos(a0 + sweep), cy + r * math.sin(a0 + sweep)
        large = 1 if abs(sweep) > math.pi else 0
        # Counter-clockwise in the plot is clockwise in SVG's downward Y: sweep flag 0.
        body += (f'<path d="M{sx!r},{height - sy!r} A{r},{r} 0 {large},0 {ex!r},{height - ey!r}" '
                 'stroke="#000" fill="none"/>\n')
    write("import/twin.plt", plt + "PU0,0;\n")
    write("import/twin.dxf", dxf(ents))
    write("import/twin.svg", svg(body, attrs=f'width="200mm" height="{height}mm" viewBox="0 0 200 {height}"'))
    # Lines and polylines only, in whole plot units: the point stream must match exactly.
    plt, ents = "IN;", ""
    for i, pen in enumerate((1, 4, 9)):
        pts = [(10 + 30 * i, 10), (30 + 30 * i, 10), (30 + 30 * i, 40 + 5 * i), (10 + 30 * i, 40)]
        plt += f"SP{pen};PU{pts[0][0] * 40},{pts[0][1] * 40};PD" + ",".join(
            f"{x * 40},{y * 40}" for (x, y) in pts[1:]) + ";"
        ents += lwpolyline(pts, colour=pen)
    write("import/stream_twin.plt", plt + "PU0,0;\n")
    write("import/stream_twin.dxf", dxf(ents))


if __name__ == "__main__":
    dxf_fixtures()
    svg_fixtures()
    twins()
