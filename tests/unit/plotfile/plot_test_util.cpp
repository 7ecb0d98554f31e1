/*
 * Turns HP-GL records and built pages into short strings that tests can compare, and takes raw
 * bytes all the way to pages: they are written to a file, read into a CHpglFile, and its records
 * are built into pages. Tool pens and font paths come from the global Settings() at the moment of
 * the call, so a test has to change settings first.
 */
#include "plot_test_util.h"

#include <atomic>

#include "core/app/settings.h"
#include "core/plotfile/page_builder.h"

namespace quorlax::test {

std::string RecordText(const CHpglFile& file) {
    return RecordText(file.Records());
}

std::string RecordText(const HpglRecordList& records) {
    std::string out;
    for (const HpglRecord& r : records) {
        if (!out.empty()) {
            out += ' ';
        }
        switch (r.type) {
            case RecDraw:
                out += 'D';
                break;
            case RecMove:
                out += 'M';
                break;
            case RecNewPage:
                out += 'N';
                break;
            case RecLineType:
                out += 'L';
                break;
            case RecSelectPen:
                out += 'P';
                break;
            default:
                out += '?';
                break;
        }
        // A space leads the first value and commas the rest, so a move to 0,0 reads "M 0,0"; a
        // record without values stays a bare letter.
        for (size_t i = 0; i < r.values.size(); ++i) {
            out += (i == 0 ? " " : ",") + std::to_string(r.values[i]);
        }
    }
    return out;
}

std::string PagesText(const std::vector<std::unique_ptr<COnePage>>& pages) {
    std::string out;
    for (const auto& page : pages) {
        out += "page " + std::to_string(page->PageNumber) + ":";
        for (size_t i = 0; i < page->Curves.size(); ++i) {
            const CCurve& c = *page->Curves[i];
            out += (i == 0 ? " T" : " | T") + std::to_string(c.ToolType) + " ";
            for (const PlotPoint& p : c.Points) {
                out += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
            }
        }
        out += "\n";
    }
    return out;
}

ReadOutcome ReadBytes(const TempDir& dir, const std::string& bytes, CHpglFile& file) {
    // Shared by all calls in the process, so two reads in the same directory get different files
    // and neither overwrites the other.
    static std::atomic<int> counter{0};
    const std::string path = dir.File("input" + std::to_string(counter++) + ".plt");
    WriteFile(path, bytes);
    return file.Read(path);
}

PlotReadOptions FontsOfSettings() {
    PlotReadOptions options;
    options.fonts = LabelFontPathsOf(Settings());
    return options;
}

PlotReadOptions Reading(bool full) {
    PlotReadOptions options;
    options.fullReading = full;
    return options;
}

std::vector<std::unique_ptr<COnePage>> PagesOf(const CHpglFile& file, const std::string& name) {
    std::vector<std::unique_ptr<COnePage>> pages;
    BuildPagesFromRecords(file.Records(), name, ToolPensOf(Settings()), pages);
    return pages;
}

std::vector<std::unique_ptr<COnePage>> BuildFrom(const TempDir& dir, const std::string& bytes) {
    CHpglFile file;
    // A failed read gives the same empty list as a plot without pages; a test that must tell them
    // apart calls ReadBytes itself.
    if (ReadBytes(dir, bytes, file).status != ReadOk) {
        return {};
    }
    return PagesOf(file);
}

}  // namespace quorlax::test
