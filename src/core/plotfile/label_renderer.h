#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "core/plotfile/hpgl_records.h"
#include "core/plotfile/stroke_font.h"

namespace quorlax {

// Labels use only their first 512 bytes.
inline constexpr size_t kMaxLabelBytes = 512;

// How labels are drawn, as SI, DI, DR and LO leave it.
struct LabelStyle {
    double direction = 0.0;     // degrees counter-clockwise from the X axis
    double charHeight = 0.375;  // cm
    double charWidth = 0.285;   // cm
    int32_t origin = 1;         // the reference point of a line, 1..19 without 10
};

// Draws label text with the stroke fonts as move and draw records: state in, records out.
// Lines break at CR and LF; single bytes are Latin glyphs, a byte from 0x80 on starts a
// double-byte (GB2312) glyph. Connected strokes share one draw record.
class LabelRenderer {
  public:
    // The fonts to draw with; forgets the pen's place and what was drawn before.
    void SetFonts(std::shared_ptr<const CStrokeFonts> fonts);

    // Draws the first kMaxLabelBytes bytes of text with the reference point at (x, y) and
    // appends the records to records.
    void Draw(const LabelStyle& style, int32_t x, int32_t y, std::string_view text,
              HpglRecordList& records);

    // Whether a point of the last Draw lay at an end of the 32-bit range: strokes beyond it
    // are held there.
    bool ReachedRangeEnd() const { return reachedRangeEnd_; }

  private:
    struct StrokePoint {
        int32_t x = 0;
        int32_t y = 0;
        bool operator==(const StrokePoint&) const = default;
    };
    // What maps a line's design units to plot units, the same for all its glyphs.
    struct GlyphFrame {
        double cos = 1.0;
        double sin = 0.0;
        double unitsPerPlotUnit = 1.0;  // design units per plot unit
        int64_t designHeight = 0;
        // Bit for bit: the cached steps hold for exactly the frame they were worked out in.
        bool SameAs(const GlyphFrame& o) const;
    };
    // One pen movement of a glyph, in plot units from the line's corner. A move that draws
    // strokes after it carries how many.
    struct GlyphStep {
        int32_t dx;
        int32_t dy;
        bool draw;
        uint32_t strokesAfter;
    };
    // The steps of one glyph at one advance, in steps_, and the box around them.
    struct CachedGlyph {
        const uint8_t* strokes = nullptr;
        int64_t advance = 0;
        int unit = 0;
        uint32_t first = 0;
        uint32_t count = 0;
        int32_t minX = 0;
        int32_t maxX = 0;
        int32_t minY = 0;
        int32_t maxY = 0;
    };

    // The reference point of a line of n bytes, moved to its top-left corner.
    static StrokePoint PlaceLine(const LabelStyle& style, int32_t x0, int32_t y0, size_t n);
    void DrawString(const LabelStyle& style, StrokePoint corner, const uint8_t* bytes, size_t count,
                    HpglRecordList& records);
    void DrawGlyph(StrokePoint corner, std::span<const uint8_t> strokes, int unit, int64_t advance,
                   HpglRecordList& records);
    // A glyph's steps, taken from the cache or worked out and kept there.
    const CachedGlyph& GlyphOf(std::span<const uint8_t> strokes, int unit, int64_t advance);
    void AppendSteps(std::span<const uint8_t> strokes, int unit, int64_t advance);
    // Writes the strokes of a glyph lying wholly in positive coordinates inside the 32-bit
    // range, run by run, as StrokeTo would write them point by point.
    void WriteRuns(StrokePoint corner, std::span<const GlyphStep> steps, HpglRecordList& records);
    void ForgetGlyphs();
    void MoveTo(StrokePoint p);
    void StrokeTo(StrokePoint p, HpglRecordList& records);

    std::shared_ptr<const CStrokeFonts> fonts_;
    StrokePoint strokePos_;
    StrokePoint strokeEnd_;
    bool reachedRangeEnd_ = false;

    // A glyph's points relative to the line's corner depend only on its strokes, its advance
    // along the line and the frame, so labels that repeat their letters (part numbers, sizes)
    // work each out once. The cache holds one frame's glyphs and is bounded.
    GlyphFrame frame_;
    std::vector<CachedGlyph> slots_;
    std::vector<GlyphStep> steps_;
};

}  // namespace quorlax
