#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/app/settings.h"
#include "core/import/drawing_file.h"
#include "core/model/page.h"
#include "test_support.h"

namespace quorlax::test {

// A drawing read from a fixture of tests/data: status, reasons, records and pages (not yet
// normalised, so in the drawing's own plot coordinates).
struct Imported {
    int status = 0;
    std::string failure;
    std::string notice;
    std::string records;
    std::vector<std::unique_ptr<COnePage>> pages;

    const CCurve& Curve(size_t i) const { return *pages.at(0)->Curves.at(i); }
    size_t CurveCount() const { return pages.empty() ? 0 : pages[0]->Curves.size(); }
};

// A drawing's bytes, and the status and part of the reason reading them gives.
struct BytesCase {
    const char* what;
    std::string bytes;
    int status;
    const char* reason;
};

Imported ImportFixture(const std::string& fixture);
// The same for a file anywhere.
Imported ImportFile(const std::string& path);

// Reads the drawing at path as the add-file sequence does, with the fonts the settings name.
DrawingFileRead ReadDrawing(const std::string& path);
// Its pages, the knives' pens from the settings.
std::vector<std::unique_ptr<COnePage>> PagesOf(const DrawingFileRead& read);

// The records as "P 4 M x,y D x,y,..." text.
std::string RecordsOf(const HpglRecordList& records);
inline std::string RecordsOf(const DrawingFileRead& read) {
    return RecordsOf(read.drawing.records);
}

inline std::vector<PlotPoint> PointsOf(const CCurve& c) {
    return {c.Points.begin(), c.Points.end()};
}

// Largest distance of any point of the curve from a circle of radius r around (cx, cy).
double OffCircle(const CCurve& c, double cx, double cy, double r);

// Settings reset, and reasons in English.
class ImportTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        SetDisp().Language = 1;
    }
};

}  // namespace quorlax::test
