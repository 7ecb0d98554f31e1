#include "document/quorlax_doc.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <iterator>

#include "app/settings.h"
#include "model/page_archive.h"
#include "model/page_ops.h"
#include "plotfile/hpgl_file.h"
#include "plotfile/plt_writer.h"

namespace quorlax {
namespace {

constexpr int32_t kPlotUnitsPerMm = 40;
constexpr int32_t kMinSplitPageLenMm = 100;

}  // namespace

int CQuorlaxDoc::AddPlotFile(const std::string& path, AfterRead after) {
    CHpglFile file;
    const int status = file.Read(path);
    if (status != 0) {
        return status;
    }
    file.BuildPages(pages);
    NormaliseAllPages();
    if (const int len = Settings().PLTFilePageLen.load(); len > kMinSplitPageLenMm) {
        SplitLastPage(len * kPlotUnitsPerMm);
    }
    if (after == AfterRead::DeleteWhenAutoDelPlt && Settings().AutoDelPlt.load() != 0) {
        std::remove(path.c_str());
    }
    return 0;
}

void CQuorlaxDoc::NormaliseAllPages() {
    // Pages left without curves are dropped as the loop goes, in one compaction pass.
    size_t kept = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        if (!NormaliseAfterRead(*pages[i])) {
            continue;
        }
        if (kept != i) {
            pages[kept] = std::move(pages[i]);
        }
        ++kept;
    }
    pages.resize(kept);
}

void CQuorlaxDoc::SplitLastPage(int32_t length) {
    // Slices of no width would never shrink the page.
    if (pages.empty() || length <= 0) {
        return;
    }
    COnePage& p = *pages.back();
    std::vector<std::unique_ptr<COnePage>> slices;
    int32_t n = 1;
    // Every pass shifts the curves left in the page by -length. Instead of moving their points
    // each pass, the shift is added up and applied once, when a curve leaves for a slice or at
    // the end; the tests compare against the page as the curves would stand after each shift.
    int64_t shift = 0;
    auto shiftCurve = [&shift](CCurve& c) {
        if (shift != 0) {
            c.MoveBy(static_cast<int32_t>(-shift), 0);
        }
    };
    // Largest X of each curve, kept in step with Curves.
    std::vector<int32_t> curveMaxX;
    curveMaxX.reserve(p.Curves.size());
    for (const auto& c : p.Curves) {
        int32_t m = INT32_MIN;
        for (const PlotPoint& pt : c->Points) {
            m = std::max(m, pt.x);
        }
        curveMaxX.push_back(m);
    }
    for (;;) {
        bool beyondSlice = false;
        for (size_t i = 0; i < p.Curves.size() && !beyondSlice; ++i) {
            beyondSlice = !p.Curves[i]->Points.empty() && curveMaxX[i] - shift > length;
        }
        if (!beyondSlice) {
            break;
        }
        auto q = std::make_unique<COnePage>();
        q->Name = p.Name;
        q->PageNumber = n++;
        size_t kept = 0;
        for (size_t i = 0; i < p.Curves.size(); ++i) {
            if (p.Curves[i]->Points.empty() || curveMaxX[i] - shift <= length) {
                shiftCurve(*p.Curves[i]);
                q->Curves.push_back(std::move(p.Curves[i]));
                continue;
            }
            if (kept != i) {
                p.Curves[kept] = std::move(p.Curves[i]);
                curveMaxX[kept] = curveMaxX[i];
            }
            ++kept;
        }
        p.Curves.resize(kept);
        curveMaxX.resize(kept);
        q->ComputeBounds();
        slices.push_back(std::move(q));
        shift += length;
    }
    for (auto& c : p.Curves) {
        shiftCurve(*c);
    }
    p.ComputeBounds();
    p.PageNumber = n;
    pages.insert(pages.end() - 1, std::make_move_iterator(slices.begin()),
                 std::make_move_iterator(slices.end()));
}

void CQuorlaxDoc::DeletePage(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= pages.size()) {
        return;
    }
    pages.erase(pages.begin() + index);
}

void CQuorlaxDoc::DeleteAllPages() {
    pages.clear();
}

int CQuorlaxDoc::SavePlt(const std::string& path) const {
    return quorlax::SavePlt(pages, path);
}

int CQuorlaxDoc::LoadArchive(const std::string& path, std::string* error) {
    // The loader replaces the list only when the whole archive was read.
    const int rc = LoadPageArchiveFile(path, pages, error);
    return rc < 0 ? rc : 0;
}

const char* ReadStatusText(int status) {
    switch (status) {
        case 0:
            return "read";
        case 1:
            return "cannot open the file (missing, unreadable or still being written)";
        case -2:
            return "bad size (not a plot file)";
        case -3:
            return "bad format";
        default:
            return "cannot read the file";
    }
}

}  // namespace quorlax
