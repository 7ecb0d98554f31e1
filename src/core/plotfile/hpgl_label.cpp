/*
 * Turns label text into move and draw records. DrawLabel cuts the text into lines, PlaceLine finds
 * the upper left corner of each, DrawString steps through its characters, and DrawGlyph interprets
 * a glyph's shape codes and maps them to plot units. MoveTo and StrokeTo share strokePos and
 * strokeEnd to decide whether a stroke continues the last draw record or needs a new move. The
 * label settings and curX, curY are read here but not written, so they must be set before
 * DrawLabel runs.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/plotfile/hpgl_file.h"
#include "core/plotfile/label_rounding.h"

// Label text: lines placed by origin and direction, glyphs drawn from the stroke fonts.

namespace quorlax {

namespace {

constexpr double kPi = 3.14159265359;
constexpr double kPlotUnitsPerCm = 400.0;

// Vector directions of the shape codes 15..255, in multiples of (L, L/2).
struct VectorStep {
    int8_t fx;  // 2 = L, 1 = L/2
    int8_t fy;
};
// Indexed by the low four bits of a shape code, counter-clockwise from the text direction: 0 is
// along, 4 up, 8 back, 12 down.
constexpr VectorStep kVectorSteps[16] = {
    {2, 0},  {2, 1},   {2, 2},   {1, 2},   {0, 2},  {-1, 2}, {-2, 2}, {-2, 1},
    {-2, 0}, {-2, -1}, {-2, -2}, {-1, -2}, {0, -2}, {1, -2}, {2, -2}, {2, -1},
};

// The half step truncates toward zero on both sides, so opposite directions cancel exactly: l = 15
// gives 7 and -7.
int64_t StepOf(int8_t f, int64_t l) {
    switch (f) {
        case 2:
            return l;
        case 1:
            return l / 2;
        case -1:
            return -(l / 2);
        case -2:
            return -l;
        default:
            return 0;
    }
}

// A coordinate out of range sticks at the limit; a bare cast would wrap it to the other side of
// the drawing.
int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

bool CHpglFile::DrawLabel() {
    // A label byte can draw dozens of points, far more than the file's size let the read
    // reserve; room up to the limits costs address space only and spares copying the lists
    // each time they would grow.
    records.Reserve(std::min(recordLimit, kMaxRecords), std::min(valueLimit, kMaxRecordValues));
    const auto* text = reinterpret_cast<const uint8_t*>(labelText.data());
    const size_t len = std::min(labelText.size(), kMaxLabelBytes);
    int32_t y = curY;
    size_t start = 0;
    // i runs up to len itself so that the last line, which has no line break after it, is drawn
    // too. A carriage return ends a piece without touching y, so the pieces on both sides of it
    // share one reference point.
    for (size_t i = 0; i <= len; ++i) {
        if (i < len && text[i] != 13 && text[i] != 10) {
            continue;
        }
        // Each piece is justified by its own length. Empty ones, such as the one between CR and
        // LF, draw nothing.
        if (i > start && !DrawString(PlaceLine(curX, y, i - start), text + start, i - start)) {
            return false;
        }
        if (i < len && text[i] == 10) {
            y = WrapAdd(y, RoundHalfUp(charHeight * kPlotUnitsPerCm));
        }
        start = i + 1;
    }
    return true;
}

// Rotates the offsets with the text: up is across the line, along is in its direction. With
// charHeight 0.5 and charWidth 0.25, h is 200 and w is 100, so four bytes at origin 5 and
// direction 0 put the corner at (x0 - 200, y0 + 100). The length counts bytes, so a two-byte
// character takes two widths.
CHpglFile::StrokePoint CHpglFile::PlaceLine(int32_t x0, int32_t y0, size_t n) const {
    const double theta = labelDirection * kPi / 180.0;
    const double s = std::sin(theta);
    const double c = std::cos(theta);
    const double h = charHeight * kPlotUnitsPerCm;
    const double w = charWidth * kPlotUnitsPerCm;
    const double nw = static_cast<double>(n) * w;
    double px = x0;
    double py = y0;
    auto up = [&](double d) {
        px += -s * d;
        py += c * d;
    };
    auto along = [&](double d) {
        px += c * d;
        py += s * d;
    };
    // Moving up by h leaves the reference point at the bottom of the line, by h / 2 at its middle.
    // Moving back by nw / 2 centres the line on the point, by nw ends it there. Origins 11 to 19
    // add gaps of a quarter character; 15 has none to add and equals 5.
    switch (labelOrigin) {
        case 1:
            up(h);
            break;
        case 2:
            up(h / 2);
            break;
        case 4:
            up(h);
            along(-nw / 2);
            break;
        case 5:
            up(h / 2);
            along(-nw / 2);
            break;
        case 6:
            along(-nw / 2);
            break;
        case 7:
            up(h);
            along(-nw);
            break;
        case 8:
            up(h / 2);
            along(-nw);
            break;
        case 9:
            along(-nw);
            break;
        case 11:
            along(w / 4);
            up(h / 4);
            up(h);
            break;
        case 12:
            along(w / 4);
            up(h / 2);
            break;
        case 13:
            along(w / 4);
            up(-h / 4);
            break;
        case 14:
            up(1.25 * h);
            along(-nw / 2);
            break;
        case 15:
            up(h / 2);
            along(-nw / 2);
            break;
        case 16:
            up(-h / 4);
            along(-nw / 2);
            break;
        case 17:
            along(-w / 4);
            up(h / 4);
            up(h);
            along(-nw);
            break;
        case 18:
            along(-w / 4);
            up(h / 2);
            along(-nw);
            break;
        case 19:
            along(-w / 4);
            up(-h / 4);
            along(-nw);
            break;
        default:
            break;  // 3: the reference point is the corner already
    }
    return StrokePoint{RoundHalfUp(px), RoundHalfUp(py)};
}

bool CHpglFile::DrawString(StrokePoint corner, const uint8_t* bytes, size_t count) {
    // The one place where drawing a label can fail; DrawLabel passes the false on.
    if (fonts == nullptr && !LoadFonts()) {
        return false;
    }
    const CStrokeFonts& f = *fonts;
    const double theta = labelDirection * kPi / 180.0;
    // The ratio is design units per plot unit, and DrawGlyph divides by it. It comes from
    // charHeight alone and scales both axes; charWidth only shifts the corner in PlaceLine.
    const GlyphFrame frame{corner, std::cos(theta), std::sin(theta),
                           static_cast<double>(f.DesignHeight()) / (charHeight * kPlotUnitsPerCm),
                           f.DesignHeight()};
    // Two-byte glyphs are multiplied by cellUnit and single-byte ones by dbCellHeight, which
    // brings both fonts to one integer grid. Strokes and advances must use the same factor, or
    // mixed text drifts apart.
    const int cellUnit = f.sbCellA + f.sbCellB;
    const int64_t spaceAdvance =
        f.singleByteGlyphs.empty() ? 0 : f.singleByteGlyphs.front().advance;
    int64_t advance = 0;
    for (size_t i = 0; i < count; ++i) {
        // A high byte takes the next byte with it, so 0xB0 0xA1 looks up 0xB0A1. As the last byte
        // of the line it has no partner and is looked up as a single-byte character.
        if (bytes[i] >= 0x80 && i + 1 < count) {
            const uint16_t code = static_cast<uint16_t>(bytes[i] << 8 | bytes[i + 1]);
            ++i;
            const CCharactor* g = f.FindDouble(code);
            if (g != nullptr && g->length > 0) {
                DrawGlyph(frame, f.DoubleStrokes(*g), cellUnit, advance);
            }
            // Advances even when the glyph is missing, so the characters after it keep their
            // places.
            advance += static_cast<int64_t>(cellUnit) * f.dbCellWidth;
            continue;
        }
        const CCharactor* g = f.FindSingle(bytes[i]);
        if (g != nullptr && g->length > 0) {
            DrawGlyph(frame, f.SingleStrokes(*g), f.dbCellHeight, advance);
            advance += static_cast<int64_t>(g->advance) * f.dbCellHeight;
        } else {
            advance += spaceAdvance * f.dbCellHeight;
        }
    }
    return true;
}

void CHpglFile::DrawGlyph(const GlyphFrame& frame, std::span<const uint8_t> strokes, int unit,
                          int64_t advance) {
    const int64_t e = frame.designHeight;
    const double s = frame.unitsPerPlotUnit;
    const double c = frame.cos;
    const double sn = frame.sin;
    const StrokePoint corner = frame.corner;
    // At b = 0 a point lies one character height below the corner, at b = designHeight level with
    // it. Positions add up as exact integers and are rounded only here, so rounding errors do not
    // build up along a glyph.
    auto map = [&](int64_t a, int64_t b) {
        const double da = static_cast<double>(a);
        const double db = static_cast<double>(b - e);
        return StrokePoint{Clamp32(corner.x + RoundAway((da * c - db * sn) / s)),
                           Clamp32(corner.y + RoundAway((da * sn + db * c) / s))};
    };

    int64_t a = advance;
    int64_t b = 0;
    bool penIsDown = true;
    // Set by code 14: the next motion command is read past but not drawn. Pen codes 1 and 2 leave
    // the flag standing.
    bool verticalOnly = false;
    // Cuts the link to the previous glyph, whose last stroke may end at this very point.
    MoveTo(map(a, b));
    auto step = [&](int64_t dx, int64_t dy) {
        a += dx;
        b += dy;
        if (penIsDown) {
            StrokeTo(map(a, b));
        } else {
            MoveTo(map(a, b));
        }
    };
    auto signedAt = [&](size_t k) { return static_cast<int64_t>(static_cast<int8_t>(strokes[k])); };

    const size_t n = strokes.size();
    size_t i = 0;
    while (i < n) {
        const uint8_t code = strokes[i++];
        switch (code) {
            // A zero does not end the glyph; only the end of the strokes does.
            case 0:
            case 5:
            case 6:
                break;
            case 1:
                penIsDown = true;
                break;
            case 2:
                penIsDown = false;
                break;
            case 3:
            case 4:
                ++i;
                verticalOnly = false;
                break;
            case 8:
                // A glyph cut off within its operands ends here, keeping what was drawn so far.
                if (i + 2 > n) {
                    return;
                }
                if (!verticalOnly) {
                    step(signedAt(i) * unit, signedAt(i + 1) * unit);
                }
                i += 2;
                verticalOnly = false;
                break;
            // Offset pairs up to a (0, 0) pair. A run skipped after code 14 must still be
            // consumed, or its offsets would be read as codes.
            case 9:
                for (;;) {
                    if (i + 2 > n) {
                        return;
                    }
                    const int64_t dx = signedAt(i);
                    const int64_t dy = signedAt(i + 1);
                    i += 2;
                    if (dx == 0 && dy == 0) {
                        break;
                    }
                    if (!verticalOnly) {
                        step(dx * unit, dy * unit);
                    }
                }
                verticalOnly = false;
                break;
            case 14:
                verticalOnly = true;
                break;
            // Subshapes and arcs do not occur in the fonts; their bytes are passed over.
            case 7:
                i += 1;
                verticalOnly = false;
                break;
            case 10:
                i += 2;
                verticalOnly = false;
                break;
            case 11:
                i += 5;
                verticalOnly = false;
                break;
            case 12:
                i += 3;
                verticalOnly = false;
                break;
            case 13:
                while (i + 2 <= n && (strokes[i] != 0 || strokes[i + 1] != 0)) {
                    i += 3;
                }
                i += 2;
                verticalOnly = false;
                break;
            default: {
                if (verticalOnly) {
                    verticalOnly = false;
                    break;
                }
                // The high four bits are the length, the low four the direction: 0x24 with unit 16
                // gives l = 32 and a step of (0, 32).
                const int64_t l = static_cast<int64_t>(code >> 4) * unit;
                const VectorStep& v = kVectorSteps[code & 15];
                step(StepOf(v.fx, l), StepOf(v.fy, l));
                break;
            }
        }
    }
}

void CHpglFile::MoveTo(StrokePoint p) {
    strokePos = p;
    // An end that differs from the position makes the next StrokeTo open a new move record.
    strokeEnd = StrokePoint{WrapAdd(p.x, 1), p.y};
}

void CHpglFile::StrokeTo(StrokePoint p) {
    // Connected strokes share one draw record, except at zero or negative coordinates.
    if (strokePos != strokeEnd || strokePos.x <= 0 || strokePos.y <= 0 ||
        records.LastType() != RecDraw) {
        records.AppendPair(RecMove, strokePos.x, strokePos.y);
        records.Append(RecDraw);
    }
    records.AddPair(p.x, p.y);
    strokePos = strokeEnd = p;
}

}  // namespace quorlax
