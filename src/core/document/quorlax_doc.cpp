#include "core/document/quorlax_doc.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <iterator>
#include <new>

#include "core/app/settings.h"
#include "core/model/page_archive.h"
#include "core/model/page_ops.h"
#include "core/plotfile/hpgl_file.h"
#include "core/plotfile/plt_writer.h"
#include "core/plotfile/read_failure.h"

namespace quorlax {
namespace {

constexpr int32_t kPlotUnitsPerMm = 40;
constexpr int32_t kMinSplitPageLenMm = 100;

}  // namespace

int CQuorlaxDoc::AddPlotFile(const std::string& path, AfterRead after, std::string* why) {
    const size_t before = pages.size();
    try {
        CHpglFile file;
        const int status = file.Read(path);
        if (status != 0) {
            if (why != nullptr) {
                *why = file.failure;
            }
            return status;
        }
        file.BuildPages(pages);
        NormaliseAllPages();
        if (const int len = Settings().PLTFilePageLen.load(); len > kMinSplitPageLenMm) {
            // Millimetres to plot units in 64 bits: a slice wider than any coordinate splits
            // nothing, however large the setting.
            const int64_t width = int64_t{len} * kPlotUnitsPerMm;
            SplitLastPage(static_cast<int32_t>(std::min<int64_t>(width, INT32_MAX)));
        }
    } catch (const std::bad_alloc&) {
        // The file is refused like one too big to read, and the list keeps only what it held.
        if (pages.size() > before) {
            pages.resize(before);
        }
        if (why != nullptr) {
            *why = OutOfMemoryFailureText();
        }
        return ReadBadSize;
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
    // Slice by slice, a curve leaves the page in the first pass in which its largest X, shifted
    // left by one slice width per earlier pass, is no longer beyond the width; the passes go on
    // while any curve is beyond it. So each curve's slice follows from its largest X alone, and
    // the curves are dealt out in one stable pass, each moved once by its total shift.
    const int64_t len = length;
    std::vector<int64_t> sliceOf(p.Curves.size(), 0);
    int64_t passes = 0;
    for (size_t i = 0; i < p.Curves.size(); ++i) {
        const CCurve& c = *p.Curves[i];
        if (c.Points.empty()) {
            continue;
        }
        int64_t maxX = c.Points[0].x;
        for (const PlotPoint& pt : c.Points) {
            maxX = std::max<int64_t>(maxX, pt.x);
        }
        sliceOf[i] = maxX > len ? (maxX - len + len - 1) / len : 0;
        passes = std::max(passes, sliceOf[i]);
    }

    std::vector<std::unique_ptr<COnePage>> slices;
    slices.reserve(static_cast<size_t>(passes));
    for (int64_t k = 0; k < passes; ++k) {
        auto q = std::make_unique<COnePage>();
        q->Name = p.Name;
        q->PageNumber = static_cast<int32_t>(k + 1);
        slices.push_back(std::move(q));
    }
    size_t kept = 0;
    for (size_t i = 0; i < p.Curves.size(); ++i) {
        const int64_t k = std::min(sliceOf[i], passes);
        if (k != 0) {
            p.Curves[i]->MoveBy(static_cast<int32_t>(-k * len), 0);
        }
        if (k < passes) {
            slices[static_cast<size_t>(k)]->Curves.push_back(std::move(p.Curves[i]));
        } else {
            if (kept != i) {
                p.Curves[kept] = std::move(p.Curves[i]);
            }
            ++kept;
        }
    }
    p.Curves.resize(kept);
    for (auto& q : slices) {
        q->ComputeBounds();
    }
    p.ComputeBounds();
    p.PageNumber = static_cast<int32_t>(passes + 1);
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
