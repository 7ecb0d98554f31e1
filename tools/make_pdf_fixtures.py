#!/usr/bin/env python3
"""Writes the PDF fixtures of tests/data/pdf and the seed corpus of the pdf_import fuzz target.

Each PDF is written by hand (objects, cross-reference table and trailer), small and made for one
behaviour of the importer: spot colours and layers that name cuts, pages, rotation, crop box,
UserUnit, Bezier curves, text, and broken or hostile files.

Usage: tools/make_pdf_fixtures.py [tests/data] [tests/fuzz/corpus/pdf_import]
"""
import os
import sys
import zlib

HERE = os.path.dirname(__file__)
ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "tests", "data")
CORPUS = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, "..", "tests", "fuzz", "corpus", "pdf_import")

MM = 72.0 / 25.4  # points per millimetre
KAPPA = 0.5522847498  # Bezier control distance of a quarter circle, per radius


def stream(data, extra=""):
    data = data.encode("latin-1")
    return f"<< /Length {len(data)} {extra}>>\nstream\n".encode() + data + b"\nendstream"


def pdf(objects):
    """The document of objects (bodies as str or bytes, numbered from 1, the catalog first)."""
    out = b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n"
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        body = body.encode("latin-1") if isinstance(body, str) else body
        out += f"{number} 0 obj\n".encode() + body + b"\nendobj\n"
    xref = len(out)
    out += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n".encode()
    for offset in offsets:
        out += f"{offset:010d} 00000 n \n".encode()
    out += f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()
    return out


def document(pages, extra=(), catalog=""):
    """pages: (content, resources, page attributes) each; extra objects are numbered from 3."""
    first = 3 + len(extra)
    kids = " ".join(f"{first + 2 * i} 0 R" for i in range(len(pages)))
    objects = [f"<< /Type /Catalog /Pages 2 0 R {catalog}>>",
               f"<< /Type /Pages /Kids [{kids}] /Count {len(pages)} >>"]
    objects += list(extra)
    for i, (content, resources, attrs) in enumerate(pages):
        if "/MediaBox" not in attrs:
            attrs = "/MediaBox [0 0 200 100] " + attrs
        objects.append(f"<< /Type /Page /Parent 2 0 R {attrs} /Resources << {resources} >> "
                       f"/Contents {first + 2 * i + 1} 0 R >>")
        objects.append(stream(content))
    return pdf(objects)


def circle(cx, cy, r):
    k = r * KAPPA
    return (f"{cx + r:.6f} {cy:.6f} m "
            f"{cx + r:.6f} {cy + k:.6f} {cx + k:.6f} {cy + r:.6f} {cx:.6f} {cy + r:.6f} c "
            f"{cx - k:.6f} {cy + r:.6f} {cx - r:.6f} {cy + k:.6f} {cx - r:.6f} {cy:.6f} c "
            f"{cx - r:.6f} {cy - k:.6f} {cx - k:.6f} {cy - r:.6f} {cx:.6f} {cy - r:.6f} c "
            f"{cx + k:.6f} {cy - r:.6f} {cx + r:.6f} {cy - k:.6f} {cx + r:.6f} {cy:.6f} c h S\n")


TINT = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 0 0] /N 1 >>"
FONT = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"

files = {}

# Print and cut: RGB artwork (a red fill among it, which on a page of its own would cut), a text,
# a rectangle in the CutContour separation and a line in a KissCut DeviceN colour.
files["print_and_cut.pdf"] = document(
    [("0.2 0.6 0.3 rg 0 0 300 200 re f\n"
      "1 0 0 rg 20 20 50 50 re f\n"
      "0 0 1 RG 2 w 30 30 m 60 60 l S\n"
      "BT /F1 12 Tf 100 100 Td (Label) Tj ET\n"
      "/Cut CS 1 SCN 10 10 200 100 re S\n"
      "/Kiss CS 1 SCN 10 150 m 210 150 l S\n",
      "/ColorSpace << /Cut [/Separation /CutContour /DeviceCMYK 3 0 R] "
      "/Kiss [/DeviceN [/KissCut] /DeviceCMYK 3 0 R] >> /Font << /F1 4 0 R >>",
      "/MediaBox [0 0 300 200]")],
    extra=[TINT, FONT])

# Three pages, one red line each, 100, 200 and 300 pt long.
files["pages.pdf"] = document([(f"1 0 0 RG 0 0 m {100 * n} 0 l S\n", "", "/MediaBox [0 0 400 100]")
                               for n in (1, 2, 3)])

# A plain die line in red, blue, black and green strokes, a red fill and a green fill stroked in
# blue (one outline), as pdf/die_line.svg.
DIE_LINE = [
    ("1 0 0", "S", [(10, 10), (110, 10), (110, 60), (10, 60)], True),
    ("0 0 1", "S", [(20, 80), (180, 80)], False),
    ("0 0 0", "S", [(30, 30), (60, 40)], False),
    ("0 1 0", "S", [(40, 40), (50, 50)], False),
    ("1 0 0", "f", [(150, 20), (170, 20), (170, 40)], True),
    ("0 0 1", "B", [(120, 50), (140, 50), (140, 70)], True),
]
content = ""
svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="200pt" height="100pt" '
       'viewBox="0 0 200 100">\n')
for rgb, op, points, closed in DIE_LINE:
    content += (("0 1 0 rg " if op == "B" else "") + rgb + (" rg " if op == "f" else " RG ")
                + f"{points[0][0]} {points[0][1]} m "
                + "".join(f"{x} {y} l " for x, y in points[1:]) + ("h " if closed else "")
                + op + "\n")
    colour = "#%02X%02X%02X" % tuple(int(float(c) * 255) for c in rgb.split())
    d = f"M{points[0][0]} {100 - points[0][1]} " + "".join(
        f"L{x} {100 - y} " for x, y in points[1:]) + ("Z" if closed else "")
    paint = {"S": f'stroke="{colour}" fill="none"', "f": f'fill="{colour}"',
             "B": f'stroke="{colour}" fill="#00FF00"'}[op]
    svg += f'  <path d="{d.strip()}" {paint}/>\n'
svg += "</svg>\n"
files["die_line.pdf"] = document([(content, "", "")])

# A rectangle of 100 x 50 mm at 10, 10 mm and a circle of 20 mm radius at 150, 50 mm; on the
# second page the same drawn at half size with UserUnit 2.
rect = f"{10 * MM:.6f} {10 * MM:.6f} {100 * MM:.6f} {50 * MM:.6f} re S\n"
files["rectangle.pdf"] = document(
    [("0 0 0 RG " + rect + circle(150 * MM, 50 * MM, 20 * MM), "", "/MediaBox [0 0 595 420]"),
     ("0 0 0 RG 0.5 0 0 0.5 0 0 cm " + rect, "", "/MediaBox [0 0 298 210] /UserUnit 2")])

# A page turned by /Rotate 90; a page whose crop box runs from x 50 to 150 pt, with a line
# inside it, one outside it, one across its left edge and a polyline that leaves it over its
# right edge and comes back, drawn in one red stroke.
files["rotated.pdf"] = document(
    [("0 0 0 RG 0 0 m 100 0 l S\n", "", "/Rotate 90"),
     ("1 0 0 RG 60 10 m 140 10 l S 0 50 m 40 50 l S 30 30 m 80 30 l S "
      "140 60 m 160 70 l 140 80 l S\n", "", "/CropBox [50 0 150 100]")])

# A page framed as drawing programs write it: the y axis turned over by the page's matrix and
# every coordinate rounded to three decimals, so that the frame's bottom and right edges lie a few
# thousandths of a point outside the page (200 x 100 mm).
files["edge_frame.pdf"] = document(
    [("1 0 0 -1 0 283.464567 cm 0 0 0 RG 0 283.465 m 566.93 283.465 l S "
      "566.93 283.465 m 566.93 0 l S 0.001 -0.001 m 566.93 -0.001 l S\n", "",
      "/MediaBox [0 0 566.929134 283.464567]")])

# Clipping paths on a page of 200 x 200 pt: a clip box from 50 to 150 pt with a line across it,
# a polyline leaving it and one along its bottom edge; inside it a second box (x up to 100) a line
# is clipped by both; after the graphics state is restored a line is drawn whole; an even-odd clip
# with a gap from x 80 to 120 cuts a line in two, and a clip of a curve (half a circle of radius
# 50 pt at 100, 0) a line at y 30.
files["clipped.pdf"] = document(
    [("q 50 50 100 100 re W n\n"
      "1 0 0 RG 0 100 m 200 100 l S\n"
      "0 0 0 RG 20 80 m 180 80 l 180 120 l S\n"
      "60 50 m 140 50 l S\n"
      "q 0 0 100 200 re W n 0 60 m 200 60 l S Q\n"
      "Q\n"
      "0 0 1 RG 0 20 m 200 20 l S\n"
      "q 0 0 200 200 re 80 0 40 200 re W* n 0 190 m 200 190 l S Q\n"
      "q 150 0 m 150 27.614 127.614 50 100 50 c 72.386 50 50 27.614 50 0 c h W n "
      "0 30 m 200 30 l S Q\n", "", "/MediaBox [0 0 200 200]")])

# Layers: CutContour (on), a hidden layer, Artwork (on), KissCut with a UTF-16 name (on).
files["layers.pdf"] = document(
    [("0 0 0 RG\n"
      "/OC /L3 BDC 10 10 m 100 10 l S EMC\n"
      "/OC /L1 BDC 10 50 m 100 50 l S EMC\n"
      "/OC /L2 BDC 1 0 0 RG 10 80 m 100 80 l S EMC\n"
      "/OC /L4 BDC 0 0 0 RG 10 70 m 100 70 l S EMC\n"
      "0 0 0 RG 10 90 m 100 90 l S\n",
      "/Properties << /L1 3 0 R /L2 4 0 R /L3 5 0 R /L4 6 0 R >>", ""),
     ("0 0 0 RG /OC /L2 BDC 10 10 m 50 10 l S EMC 10 20 m 50 20 l S\n",
      "/Properties << /L2 4 0 R >>", "")],
    extra=["<< /Type /OCG /Name (CutContour) >>", "<< /Type /OCG /Name (Hidden art) >>",
           "<< /Type /OCG /Name (Artwork) >>",
           "<< /Type /OCG /Name <FEFF004B00690073007300430075007400> >>"],
    catalog="/OCProperties << /OCGs [3 0 R 4 0 R 5 0 R 6 0 R] /D << /OFF [4 0 R] >> >> ")

# Text: two visible text objects and one of invisible text beside a line.
files["text.pdf"] = document(
    [("0 0 0 RG 10 10 m 100 10 l S\n"
      "BT /F1 12 Tf 10 50 Td (One) Tj ET BT /F1 12 Tf 10 70 Td (Two) Tj ET\n"
      "BT 3 Tr /F1 12 Tf 10 90 Td (Hidden) Tj ET\n", "/Font << /F1 3 0 R >>", "")],
    extra=[FONT])


def nested_forms(depth):
    """Forms inside forms, depth deep, the innermost drawing a line."""
    first = 3
    forms = []
    for i in range(depth):
        if i + 1 < depth:
            forms.append(stream("/Fm Do", f"/Type /XObject /Subtype /Form /BBox [0 0 200 100] "
                                          f"/Resources << /XObject << /Fm {first + i + 1} 0 R >> >> "))
        else:
            forms.append(stream("0 0 0 RG 10 10 m 100 10 l S",
                                "/Type /XObject /Subtype /Form /BBox [0 0 200 100] "))
    return document([("/Fm Do\n", f"/XObject << /Fm {first} 0 R >>", "")], extra=forms)


files["forms_32.pdf"] = nested_forms(32)
files["forms_33.pdf"] = nested_forms(33)
# A form that draws itself.
files["form_cycle.pdf"] = document(
    [("/Fm Do\n", "/XObject << /Fm 3 0 R >>", "")],
    extra=[stream("0 0 0 RG 10 10 m 100 10 l S /Fm Do",
                  "/Type /XObject /Subtype /Form /BBox [0 0 200 100] "
                  "/Resources << /XObject << /Fm 3 0 R >> >> ")])
# A content stream of 12 bytes compressed to a few kilobytes that draws 4,200,000 points.
bomb = zlib.compress(b"0 0 m " + b"1 1 l 2 2 l " * 2100000 + b"S", 9)
files["points_bomb.pdf"] = document([("/Fm Do\n", "/XObject << /Fm 3 0 R >>", "")], extra=[
    b"<< /Type /XObject /Subtype /Form /BBox [0 0 200 100] /Filter /FlateDecode /Length "
    + str(len(bomb)).encode() + b" >>\nstream\n" + bomb + b"\nendstream"])
files["truncated.pdf"] = files["print_and_cut.pdf"][: len(files["print_and_cut.pdf"]) // 2]
files["garbage.pdf"] = b"%PDF-1.4\nthis is no PDF body at all\n%%EOF\n"

os.makedirs(os.path.join(ROOT, "pdf"), exist_ok=True)
os.makedirs(CORPUS, exist_ok=True)
for name, data in files.items():
    with open(os.path.join(ROOT, "pdf", name), "wb") as f:
        f.write(data)
    with open(os.path.join(CORPUS, name), "wb") as f:
        f.write(data)
with open(os.path.join(ROOT, "pdf", "die_line.svg"), "w", newline="\n") as f:
    f.write(svg)
