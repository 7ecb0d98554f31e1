#include "import_test_util.h"

#include "core/plotfile/hpgl_records.h"

namespace quorlax::test {

std::string RecordsOf(const CHpglFile& file) {
    std::string out;
    for (const HpglRecord& r : file.Records()) {
        out += out.empty() ? "" : " ";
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

Imported ImportFile(const std::string& path) {
    Imported r;
    CHpglFile file;
    r.status = ReadDrawingFile(file, path, &r.notice);
    r.failure = file.failure;
    r.records = RecordsOf(file);
    if (r.status == 0) {
        file.BuildPages(r.pages);
    }
    return r;
}

double OffCircle(const CCurve& c, double cx, double cy, double r) {
    double worst = 0.0;
    for (const PlotPoint& p : c.Points) {
        worst = std::max(worst, std::fabs(std::hypot(p.x - cx, p.y - cy) - r));
    }
    return worst;
}

}  // namespace quorlax::test
