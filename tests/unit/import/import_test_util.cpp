/*
 * Reads a drawing with the current settings and turns the result into text and pages that tests
 * can compare. ImportFile runs the whole chain; ReadDrawing and PagesOf are its steps, and both
 * take the pens from the settings, so a test changes those before the first step.
 */
#include "import_test_util.h"

#include "core/plotfile/hpgl_records.h"
#include "core/plotfile/page_builder.h"

namespace quorlax::test {

std::string RecordsOf(const HpglRecordList& records) {
    std::string out;
    for (const HpglRecord& r : records) {
        out += out.empty() ? "" : " ";
        // A record type without a letter here shows as "?", so it still makes a comparison of the
        // text fail.
        out += r.type == RecDraw        ? "D"
               : r.type == RecMove      ? "M"
               : r.type == RecSelectPen ? "P"
                                        : "?";
        for (size_t i = 0; i < r.values.size(); ++i) {
            out += (i == 0 ? " " : ",") + std::to_string(r.values[i]);
        }
    }
    return out;
}

Imported ImportFixture(const std::string& fixture) {
    return ImportFile(DataPath(fixture));
}

DrawingFileRead ReadDrawing(const std::string& path) {
    PlotReadOptions options;
    options.fonts = LabelFontPathsOf(Settings());
    options.pens = ToolPensOf(Settings());
    return ReadDrawingFile(path, options);
}

std::vector<std::unique_ptr<COnePage>> PagesOf(const DrawingFileRead& read) {
    std::vector<std::unique_ptr<COnePage>> pages;
    BuildPagesFromRecords(read.drawing.records, read.drawing.name, ToolPensOf(Settings()), pages);
    return pages;
}

Imported ImportFile(const std::string& path) {
    Imported r;
    const DrawingFileRead read = ReadDrawing(path);
    r.status = read.outcome.status;
    r.failure = read.outcome.failure;
    r.notice = read.outcome.notice;
    r.records = RecordsOf(read);
    // After a refused read pages stays empty: CurveCount gives 0 and Curve throws.
    if (r.status == 0) {
        r.pages = PagesOf(read);
    }
    return r;
}

// Measures the curve's points only, not the chords between them; a curve without points gives 0.
double OffCircle(const CCurve& c, double cx, double cy, double r) {
    double worst = 0.0;
    for (const PlotPoint& p : c.Points) {
        worst = std::max(worst, std::fabs(std::hypot(p.x - cx, p.y - cy) - r));
    }
    return worst;
}

}  // namespace quorlax::test
