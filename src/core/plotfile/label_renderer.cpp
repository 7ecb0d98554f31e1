/*
 * Turns label text into move and draw records: Draw splits the text into lines, PlaceLine finds
 * each line's top-left corner, DrawString adds up the advance byte by byte, and DrawGlyph writes a
 * glyph's steps shifted by the corner. The steps come from GlyphOf, which decodes stroke bytes
 * with AppendSteps when its cache lacks them. The cache is tied to one font set and one frame, so
 * new fonts, another size or another direction empty it. WriteRuns has to give the same records as
 * MoveTo and StrokeTo, so a change to how strokes join belongs in both.
 */
#include "core/plotfile/label_renderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "core/model/curve.h"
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
constexpr VectorStep kVectorSteps[16] = {
    {2, 0},  {2, 1},   {2, 2},   {1, 2},   {0, 2},  {-1, 2}, {-2, 2}, {-2, 1},
    {-2, 0}, {-2, -1}, {-2, -2}, {-1, -2}, {0, -2}, {1, -2}, {2, -2}, {2, -1},
};

// Halves truncate alike both ways: with l = 7 the factors 1 and -1 give 3 and -3, so opposite
// vectors cancel.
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

bool AtRangeEnd(int32_t v) {
    return v == INT32_MIN || v == INT32_MAX;
}

int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Cached glyphs: slots addressed by a hash of strokes, unit and advance, a later glyph taking
// the slot of an earlier one; the steps of all of them in one list, forgotten whole when full.
constexpr size_t kGlyphSlots = 4096;
constexpr size_t kMaxCachedSteps = size_t{1} << 20;

// The address stands for the glyph, which holds only while the font data stays in place. The
// advance is part of the key because the cached points are rounded with it included.
size_t SlotOf(const uint8_t* strokes, int unit, int64_t advance) {
    uint64_t h = reinterpret_cast<uintptr_t>(strokes) * 0x9E3779B97F4A7C15ULL;
    h ^= static_cast<uint64_t>(advance) * 0xC2B2AE3D27D4EB4FULL + static_cast<uint64_t>(unit);
    h *= 0x165667B19E3779F9ULL;
    return static_cast<size_t>(h >> 52) & (kGlyphSlots - 1);
}

}  // namespace

// Comparing bits lets a NaN equal itself, so such a frame does not empty the cache on every line,
// while 0.0 and -0.0 count as different.
bool LabelRenderer::GlyphFrame::SameAs(const GlyphFrame& o) const {
    auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
    return bits(cos) == bits(o.cos) && bits(sin) == bits(o.sin) &&
           bits(unitsPerPlotUnit) == bits(o.unitsPerPlotUnit) && designHeight == o.designHeight;
}

void LabelRenderer::SetFonts(std::shared_ptr<const CStrokeFonts> fonts) {
    fonts_ = std::move(fonts);
    strokePos_ = StrokePoint{};
    strokeEnd_ = StrokePoint{};
    ForgetGlyphs();
}

void LabelRenderer::ForgetGlyphs() {
    slots_.assign(kGlyphSlots, CachedGlyph{});
    steps_.clear();
}

void LabelRenderer::Draw(const LabelStyle& style, int32_t x, int32_t y, std::string_view text,
                         HpglRecordList& records) {
    reachedRangeEnd_ = false;
    if (fonts_ == nullptr) {
        return;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const size_t len = std::min(text.size(), kMaxLabelBytes);
    int32_t lineY = y;
    size_t start = 0;
    for (size_t i = 0; i <= len; ++i) {
        if (i < len && bytes[i] != 13 && bytes[i] != 10) {
            continue;
        }
        if (i > start) {
            DrawString(style, PlaceLine(style, x, lineY, i - start), bytes + start, i - start,
                       records);
        }
        // CR only ends the line, so text after a lone CR starts from the same reference point; in
        // CR LF the LF finds an empty line and just steps lineY.
        if (i < len && bytes[i] == 10) {
            lineY = WrapAdd(lineY, RoundHalfUp(style.charHeight * kPlotUnitsPerCm));
        }
        start = i + 1;
    }
}

// Works in the line's own axes: along is the text direction, up is that direction turned by 90
// degrees. With the default height, 150 plot units, and origin 1, the point (1000, 1000) gives the
// corner (1000, 1150) at direction 0 and (850, 1000) at 90.
LabelRenderer::StrokePoint LabelRenderer::PlaceLine(const LabelStyle& style, int32_t x0, int32_t y0,
                                                    size_t n) {
    const double theta = style.direction * kPi / 180.0;
    const double s = std::sin(theta);
    const double c = std::cos(theta);
    const double h = style.charHeight * kPlotUnitsPerCm;
    const double w = style.charWidth * kPlotUnitsPerCm;
    // n counts bytes, so a double-byte glyph takes two character widths; four bytes at the default
    // width make 456 plot units, and a centred line moves back by 228.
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
    switch (style.origin) {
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
        // Origins 11 to 19 match 1 to 9 with a gap of a quarter character between point and text,
        // except 15, which is centred both ways like 5.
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

void LabelRenderer::DrawString(const LabelStyle& style, StrokePoint corner, const uint8_t* bytes,
                               size_t count, HpglRecordList& records) {
    const CStrokeFonts& f = *fonts_;
    const double theta = style.direction * kPi / 180.0;
    // Only the height sets the glyph scale; charWidth matters for placing the line alone.
    const GlyphFrame frame{
        std::cos(theta), std::sin(theta),
        static_cast<double>(f.DesignHeight()) / (style.charHeight * kPlotUnitsPerCm),
        f.DesignHeight()};
    if (!frame.SameAs(frame_) || slots_.empty()) {
        ForgetGlyphs();
        frame_ = frame;
    }
    // Double-byte strokes are scaled by the single-byte cell sum and single-byte strokes by the
    // double-byte cell height, which puts both on one integer grid.
    const int cellUnit = f.sbCellA + f.sbCellB;
    const int64_t spaceAdvance =
        f.singleByteGlyphs.empty() ? 0 : f.singleByteGlyphs.front().advance;
    // Kept exact in design units: each glyph rounds from the full sum, so rounding errors do not
    // add up along the line.
    int64_t advance = 0;
    for (size_t i = 0; i < count; ++i) {
        // A high byte that ends the line has no partner and is looked up as a single byte.
        if (bytes[i] >= 0x80 && i + 1 < count) {
            const uint16_t code = static_cast<uint16_t>(bytes[i] << 8 | bytes[i + 1]);
            ++i;
            const CCharactor* g = f.FindDouble(code);
            if (g != nullptr && g->length > 0) {
                DrawGlyph(corner, f.DoubleStrokes(*g), cellUnit, advance, records);
            }
            // The cell is passed even when the glyph is missing, so the text after it keeps its
            // place.
            advance += static_cast<int64_t>(cellUnit) * f.dbCellWidth;
            continue;
        }
        const CCharactor* g = f.FindSingle(bytes[i]);
        if (g != nullptr && g->length > 0) {
            DrawGlyph(corner, f.SingleStrokes(*g), f.dbCellHeight, advance, records);
            advance += static_cast<int64_t>(g->advance) * f.dbCellHeight;
        } else {
            // An absent or empty glyph takes the advance of the first single-byte glyph, or none
            // if that list is empty.
            advance += spaceAdvance * f.dbCellHeight;
        }
    }
}

void LabelRenderer::DrawGlyph(StrokePoint corner, std::span<const uint8_t> strokes, int unit,
                              int64_t advance, HpglRecordList& records) {
    const CachedGlyph& glyph = GlyphOf(strokes, unit, advance);
    const std::span<const GlyphStep> steps =
        std::span<const GlyphStep>(steps_).subspan(glyph.first, glyph.count);
    // The box settles all points at once: they can neither overflow nor touch a range end, so
    // reachedRangeEnd_ needs no update in WriteRuns. A corner x of 100 with minX of -100 gives 0
    // and takes the point-by-point path.
    if (int64_t{corner.x} + glyph.minX > 0 && int64_t{corner.x} + glyph.maxX < INT32_MAX &&
        int64_t{corner.y} + glyph.minY > 0 && int64_t{corner.y} + glyph.maxY < INT32_MAX) {
        WriteRuns(corner, steps, records);
        return;
    }
    for (const GlyphStep& step : steps) {
        const StrokePoint p{Clamp32(int64_t{corner.x} + step.dx),
                            Clamp32(int64_t{corner.y} + step.dy)};
        if (step.draw) {
            StrokeTo(p, records);
        } else {
            MoveTo(p);
        }
    }
}

// Every run starts after a move, so StrokeTo would start it with a move record; inside a run
// every point is positive, so it would go on in the same draw record.
void LabelRenderer::WriteRuns(StrokePoint corner, std::span<const GlyphStep> steps,
                              HpglRecordList& records) {
    for (size_t i = 0; i < steps.size(); ++i) {
        const GlyphStep& move = steps[i];
        if (move.strokesAfter == 0) {
            continue;
        }
        records.AppendPair(RecMove, corner.x + move.dx, corner.y + move.dy);
        int32_t* out = records.AppendValues(RecDraw, 2 * move.strokesAfter);
        for (uint32_t k = 1; k <= move.strokesAfter; ++k) {
            *out++ = corner.x + steps[i + k].dx;
            *out++ = corner.y + steps[i + k].dy;
        }
        i += move.strokesAfter;
    }
    // Leaves the pen as MoveTo and StrokeTo would have, so a later StrokeTo decides about joining
    // in the same way.
    if (!steps.empty()) {
        const GlyphStep& last = steps.back();
        const StrokePoint p{corner.x + last.dx, corner.y + last.dy};
        if (last.draw) {
            strokePos_ = strokeEnd_ = p;
        } else {
            MoveTo(p);
        }
    }
}

const LabelRenderer::CachedGlyph& LabelRenderer::GlyphOf(std::span<const uint8_t> strokes, int unit,
                                                         int64_t advance) {
    // Different glyphs can share a slot, so the whole key is compared; a replaced glyph's steps
    // stay in steps_ until the list is forgotten.
    CachedGlyph& slot = slots_[SlotOf(strokes.data(), unit, advance)];
    if (slot.strokes == strokes.data() && slot.unit == unit && slot.advance == advance) {
        return slot;
    }
    // The list is forgotten before it passes the bound by more than one glyph.
    if (steps_.size() >= kMaxCachedSteps) {
        // This resets the slot already found, so the search starts over; with steps_ now empty it
        // recurses only once.
        ForgetGlyphs();
        return GlyphOf(strokes, unit, advance);
    }
    const size_t first = steps_.size();
    AppendSteps(strokes, unit, advance);
    CachedGlyph glyph{strokes.data(), advance, unit, static_cast<uint32_t>(first),
                      static_cast<uint32_t>(steps_.size() - first)};
    if (glyph.count > 0) {
        glyph.minX = glyph.maxX = steps_[first].dx;
        glyph.minY = glyph.maxY = steps_[first].dy;
    }
    // Points into steps_, which does not grow in this loop. For move, draw, draw, move, draw the
    // two moves get 2 and 1.
    uint32_t* openRun = nullptr;
    for (size_t k = first; k < steps_.size(); ++k) {
        GlyphStep& step = steps_[k];
        glyph.minX = std::min(glyph.minX, step.dx);
        glyph.maxX = std::max(glyph.maxX, step.dx);
        glyph.minY = std::min(glyph.minY, step.dy);
        glyph.maxY = std::max(glyph.maxY, step.dy);
        if (!step.draw) {
            openRun = &step.strokesAfter;
        } else if (openRun != nullptr) {
            ++*openRun;
        }
    }
    slot = glyph;
    return slot;
}

// Decodes the strokes: pen down and up, vectors by length and direction, displacements and
// runs of them, each step mapped from design units to plot units around the line's corner.
void LabelRenderer::AppendSteps(std::span<const uint8_t> strokes, int unit, int64_t advance) {
    const int64_t e = frame_.designHeight;
    const double s = frame_.unitsPerPlotUnit;
    const double c = frame_.cos;
    const double sn = frame_.sin;
    // Rotates, scales and only then rounds. The corner is at the top of the line and b counts up
    // from its bottom, hence b - e: at direction 0, with s = 2 and e = 300, the point (20, 0)
    // gives (10, -150).
    auto map = [&](int64_t a, int64_t b, bool draw) {
        const double da = static_cast<double>(a);
        const double db = static_cast<double>(b - e);
        // RoundAway keeps its result inside the 32-bit range.
        steps_.push_back(GlyphStep{static_cast<int32_t>(RoundAway((da * c - db * sn) / s)),
                                   static_cast<int32_t>(RoundAway((da * sn + db * c) / s)), draw,
                                   0});
    };

    int64_t a = advance;
    int64_t b = 0;
    bool penIsDown = true;
    bool verticalOnly = false;
    // The start is recorded as a move, so a glyph has at least one step and each run of strokes
    // has a move before it.
    map(a, b, false);
    auto step = [&](int64_t dx, int64_t dy) {
        a += dx;
        b += dy;
        map(a, b, penIsDown);
    };
    auto signedAt = [&](size_t k) { return static_cast<int64_t>(static_cast<int8_t>(strokes[k])); };

    const size_t n = strokes.size();
    size_t i = 0;
    while (i < n) {
        const uint8_t code = strokes[i++];
        switch (code) {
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
                if (i + 2 > n) {
                    return;
                }
                // The operands are passed over even when the step is left out, so that i stays on
                // a command boundary.
                if (!verticalOnly) {
                    step(signedAt(i) * unit, signedAt(i + 1) * unit);
                }
                i += 2;
                verticalOnly = false;
                break;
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
            // Code 14 marks the next command as meant for vertical text, which labels do not use,
            // so its steps are left out.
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
                // Entries have three bytes but the closing pair 0, 0 only two. i may pass n, which
                // ends the outer loop.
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
                // The high half of the code is the length, the low half the direction: 0x21 with
                // unit 10 gives l = 20 and entry 1, a step of (20, 10).
                const int64_t l = static_cast<int64_t>(code >> 4) * unit;
                const VectorStep& v = kVectorSteps[code & 15];
                step(StepOf(v.fx, l), StepOf(v.fy, l));
                break;
            }
        }
    }
}

void LabelRenderer::MoveTo(StrokePoint p) {
    strokePos_ = p;
    // Set one off the pen's place on purpose: the two differ until a stroke is drawn, which makes
    // StrokeTo begin with a move.
    strokeEnd_ = StrokePoint{WrapAdd(p.x, 1), p.y};
}

// Equal strokePos_ and strokeEnd_ mean that the last stroke ended here, so its draw record can go
// on unless another record has followed it. Strokes (10, 5) to (20, 5) to (30, 5) give one move
// and one draw record; (0, 5) to (0, 9) to (5, 9) give two of each.
void LabelRenderer::StrokeTo(StrokePoint p, HpglRecordList& records) {
    // Connected strokes share one draw record, except at zero or negative coordinates.
    if (strokePos_ != strokeEnd_ || strokePos_.x <= 0 || strokePos_.y <= 0 ||
        records.LastType() != RecDraw) {
        records.AppendPair(RecMove, strokePos_.x, strokePos_.y);
        records.Append(RecDraw);
        reachedRangeEnd_ = reachedRangeEnd_ || AtRangeEnd(strokePos_.x) || AtRangeEnd(strokePos_.y);
    }
    records.AddPair(p.x, p.y);
    reachedRangeEnd_ = reachedRangeEnd_ || AtRangeEnd(p.x) || AtRangeEnd(p.y);
    strokePos_ = strokeEnd_ = p;
}

}  // namespace quorlax
