/*
 * Turns pages of curves into HP-GL text and writes it to one file. SavePlt asks PltPageText for
 * each page in turn, which scales the points and maps tools to pens through PltPenNumber.
 * PltFileName stands apart and only settles the file name.
 */
#include "core/plotfile/plt_writer.h"

#include <cinttypes>
#include <cstdio>

#include "core/platform/message.h"

namespace quorlax {

namespace {

// Computed in double and kept in 64 bits, so a large coordinate times a large scale cannot
// overflow. The fraction is cut towards zero: 333 at scale 1500 gives 499, and -333 gives -499.
int64_t Scaled(int32_t v, int scale) {
    return static_cast<int64_t>(static_cast<double>(v) * scale / 1000.0);
}

// The format must take exactly two int64_t values and fit buf, because n is trusted as the length;
// scaled coordinates have at most 16 digits and a sign.
void AppendPoint(std::string& out, int64_t x, int64_t y, const char* format) {
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, format, x, y);
    out.append(buf, static_cast<size_t>(n));
}

bool IsPlt(char dot, char p, char l, char t) {
    return dot == '.' && (p == 'P' || p == 'p') && (l == 'L' || l == 'l') && (t == 'T' || t == 't');
}

}  // namespace

int PltPenNumber(int32_t toolType, const ToolPens& pens) {
    if (toolType == ToolPen) {
        return 0;
    }
    if (toolType == ToolFullCut) {
        return pens.fullCut;
    }
    return pens.halfCut;
}

std::string PltPageText(const COnePage& page, const PltWriteOptions& options) {
    const int xScale = options.xScale;
    const int yScale = options.yScale;
    std::string out;
    for (size_t j = 0; j < page.Curves.size(); ++j) {
        const CCurve& curve = *page.Curves[j];
        // An empty curve still writes its tool change, so comparing with the previous curve stays
        // right even when that one had no points.
        if (j == 0 || curve.ToolType != page.Curves[j - 1]->ToolType) {
            out += "IN;SP" + std::to_string(PltPenNumber(curve.ToolType, options.pens)) + ";";
        }
        if (curve.Points.empty()) {
            continue;
        }
        const PlotPoint& first = curve.Points.front();
        AppendPoint(out, Scaled(first.x, xScale), Scaled(first.y, yScale),
                    "PU%" PRId64 ",%" PRId64 ";PD");
        // The first point is written again after PD, so a curve of one point also gets a
        // coordinate pair: (0,0),(40,0) becomes "PU0,0;PD0,0,40,0;".
        for (const PlotPoint& p : curve.Points) {
            AppendPoint(out, Scaled(p.x, xScale), Scaled(p.y, yScale), "%" PRId64 ",%" PRId64 ",");
        }
        out.back() = ';';
    }
    out += "PG;";
    return out;
}

int SavePlt(const std::vector<std::unique_ptr<COnePage>>& pages, const std::string& path,
            const PltWriteOptions& options) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f != nullptr;
    for (size_t i = 0; ok && i < pages.size(); ++i) {
        const std::string text = PltPageText(*pages[i], options);
        ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    }
    // Buffered bytes may reach the disk only at the close, so its result counts as a write result
    // too.
    if (f != nullptr && std::fclose(f) != 0) {
        ok = false;
    }
    if (!ok) {
        ShowMessage(std::string(PickText("无法写入文件 ", "Cannot write the file ")) + path,
                    "Quorlax", MsgIcon::Error);
        return -1;
    }
    return 0;
}

std::string PltFileName(const std::string& chosen) {
    const size_t n = chosen.size();
    // The length test comes first because it keeps n - 4 from wrapping below zero.
    if (n <= 4 || !IsPlt(chosen[n - 4], chosen[n - 3], chosen[n - 2], chosen[n - 1])) {
        return chosen + ".plt";
    }
    return chosen;
}

}  // namespace quorlax
