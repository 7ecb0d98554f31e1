/*
 * Collects an importer's pen choices, polylines and texts as plot records, in the order of the
 * calls. Calls that add a page, a polyline or a text first check the room left under the reader's
 * limits, and a refusal leaves its reason in failure_. The pen last written is remembered to avoid
 * repeated selections, and the stroke fonts are loaded only when a text needs them.
 */
#include "core/import/drawing_sink.h"

#include <cmath>

#include "core/model/curve.h"
#include "core/platform/message.h"
#include "core/plotfile/read_failure.h"

namespace quorlax {

// Both references are kept, so the record list and the options must outlive the sink.
DrawingSink::DrawingSink(HpglRecordList& records, const PlotReadOptions& options)
    : records_(records), options_(options) {
    records_.Clear();
}

void DrawingSink::SelectPen(int32_t pen) {
    if (pen != pen_) {
        pen_ = pen;
        records_.Append(RecSelectPen, pen);
    }
}

bool DrawingSink::CheckRoom(size_t records, size_t values) {
    const HpglRecordList& r = records_;
    if (r.size() + records > options_.recordLimit ||
        r.ValueCount() + values > options_.valueLimit) {
        failure_ = TooMuchDrawingText();
        return false;
    }
    return true;
}

bool DrawingSink::NewPage() {
    if (!CheckRoom(1, 0)) {
        return false;
    }
    records_.Append(RecNewPage);
    // No pen number equals -1, so the next SelectPen writes its record even for the pen used on
    // the page before.
    pen_ = -1;
    return true;
}

bool DrawingSink::AddPolyline(std::span<const Vec2> points) {
    if (points.size() < 2) {
        return true;
    }
    // Asks for one record and one value more than the move and the draw take: five points make 2
    // values for the move and 8 for the draw, and 11 are asked for.
    if (!CheckRoom(3, points.size() * 2 + 1)) {
        return false;
    }
    // All points are checked before the first record is appended, so a refused polyline leaves
    // nothing half drawn. The limit also keeps the rounded values within 32 bits.
    for (const Vec2& p : points) {
        // Also refuses NaN, which compares false.
        if (!(std::fabs(p.x) <= kMaxImportCoordinate && std::fabs(p.y) <= kMaxImportCoordinate)) {
            failure_ = PickText("坐标超出范围", "Coordinates out of range");
            return false;
        }
    }
    HpglRecordList& records = records_;
    records.AppendPair(RecMove, RoundHalfUp(points[0].x), RoundHalfUp(points[0].y));
    // The draw holds the points after the first, two values each: point 3 goes to places 4 and 5.
    int32_t* out = records.AppendValues(RecDraw, static_cast<uint32_t>((points.size() - 1) * 2));
    for (size_t i = 1; i < points.size(); ++i) {
        out[2 * (i - 1)] = RoundHalfUp(points[i].x);
        out[2 * (i - 1) + 1] = RoundHalfUp(points[i].y);
    }
    return true;
}

bool DrawingSink::AddText(const std::string& bytes, Vec2 at, double height, double degrees,
                          int origin, double widthRatio) {
    // Written as a negation so that a height that is no number also counts as nothing to draw,
    // which is no failure.
    if (bytes.empty() || !(height > 0.0)) {
        return true;
    }
    if (!(std::fabs(at.x) <= kMaxImportCoordinate && std::fabs(at.y) <= kMaxImportCoordinate &&
          height <= kMaxImportCoordinate && std::isfinite(degrees))) {
        failure_ = PickText("坐标超出范围", "Coordinates out of range");
        return false;
    }
    // The flag is set before the attempt, so a font that cannot be opened is tried once; later
    // texts fail with the same stored reason.
    if (!fontsLoaded_) {
        fontsLoaded_ = true;
        std::shared_ptr<const CStrokeFonts> fonts = LoadLabelFonts(options_.fonts, fontFailure_);
        fontFailed_ = fonts == nullptr;
        labels_.SetFonts(std::move(fonts));
    }
    if (fontFailed_) {
        failure_ = fontFailure_;
        return false;
    }
    // A label draws at most 512 bytes, each of at most a few dozen points.
    if (!CheckRoom(kMaxLabelBytes * 2, kMaxLabelBytes * 128)) {
        return false;
    }
    const LabelStyle style{degrees, height / 400.0, height * widthRatio / 400.0, origin};
    labels_.Draw(style, RoundHalfUp(at.x), RoundHalfUp(at.y), bytes, records_);
    return true;
}

}  // namespace quorlax
