/*
 * Turns a list of pages into archive bytes and back. Storing goes through CPageArchiveStore, which
 * writes each page's fields and then its curves, and can pause between curves. Loading builds the
 * new list aside and hands it over only once the archive reports no failure. Both directions share
 * one process-wide tag, and the read order in each Serialize has to mirror its write order.
 */
#include "core/model/page_archive.h"

#include "core/model/archive.h"
#include "core/platform/little_endian.h"
#include "core/platform/outside_file.h"

#include <cstdint>
#include <utility>

namespace quorlax {

std::string& ArchiveTag() {
    static std::string tag = kDefaultArchiveTag;
    return tag;
}

void ResetArchiveTag() {
    ArchiveTag() = kDefaultArchiveTag;
}

int CCurve::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteString(ArchiveTag());
        ar.WriteInt32(ToolType);
        // The bounds go out as MaxX, MaxY, MinX, MinY, unlike the page record, which pairs MaxX
        // with MinX. Swapping either order would still load, but with mixed-up bounds.
        ar.WriteInt32(MaxX);
        ar.WriteInt32(MaxY);
        ar.WriteInt32(MinX);
        ar.WriteInt32(MinY);
        ar.WriteCount(static_cast<uint32_t>(Points.size()));
        // Space for all points is taken in one go and filled through the pointer, x at offset 0
        // and y at offset 4 of each record.
        uint8_t* out = ar.AppendBytes(Points.size() * sizeof(PlotPoint));
        for (const PlotPoint& p : Points) {
            StoreLEInt32(out, p.x);
            StoreLEInt32(out + 4, p.y);
            out += sizeof(PlotPoint);
        }
        return 0;
    }
    std::string tag;
    uint32_t count;
    // The chain stops at the first failed read, and fields read before it are already overwritten,
    // so a curve that returned -1 must be discarded.
    if (!ar.ReadString(tag) || !ar.ReadInt32(ToolType) || !ar.ReadInt32(MaxX) ||
        !ar.ReadInt32(MaxY) || !ar.ReadInt32(MinX) || !ar.ReadInt32(MinY) ||
        !ar.ReadCount(count, sizeof(PlotPoint))) {
        return -1;
    }
    ar.NoteTag(std::move(tag));
    // The selection is not part of the record, so a loaded curve starts unselected.
    Selected = 0;
    Points.resize(count);
    for (PlotPoint& p : Points) {
        if (!ar.ReadInt32(p.x) || !ar.ReadInt32(p.y)) {
            return -1;
        }
    }
    // The curve itself counts as one item beside its points. The 64-bit literal matters: a count
    // of 4294967295 plus one would wrap to 0 in 32 bits.
    ar.CountReadItems(count + 1ull);
    return 0;
}

namespace {

// A page's own fields up to its curve count; its curves follow.
void StorePageFields(const COnePage& page, CArchive& ar) {
    // Serialize reads these eight values back in this same order, so the two lists must change
    // together.
    for (int32_t v : {page.CutMaxX, page.CutMaxY, page.PenMaxX, page.PenMaxY, page.MaxX, page.MinX,
                      page.MaxY, page.MinY}) {
        ar.WriteInt32(v);
    }
    ar.WriteString(page.Name);
    ar.WriteInt32(page.PageNumber);
    ar.WriteCount(static_cast<uint32_t>(page.Curves.size()));
}

}  // namespace

int COnePage::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        StorePageFields(*this, ar);
        for (auto& curve : Curves) {
            ar.WriteOwnedObject(*curve);  // each curve belongs to this page alone
        }
        return 0;
    }
    uint32_t count;
    for (int32_t* v : {&CutMaxX, &CutMaxY, &PenMaxX, &PenMaxY, &MaxX, &MinX, &MaxY, &MinY}) {
        if (!ar.ReadInt32(*v)) {
            return -1;
        }
    }
    // Each curve reference takes at least two bytes.
    if (!ar.ReadString(Name) || !ar.ReadInt32(PageNumber) || !ar.ReadCount(count, 2)) {
        return -1;
    }
    Copies = 1;
    Curves.clear();
    Curves.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        std::unique_ptr<CSerializable> curve = ar.ReadObject("CCurve");
        if (!curve) {
            return -1;
        }
        // The cast is unchecked and rests on having asked ReadObject for this class; release
        // passes ownership straight to the new list entry.
        Curves.emplace_back(static_cast<CCurve*>(curve.release()));
    }
    return 0;
}

std::string StorePageArchive(const std::vector<std::unique_ptr<COnePage>>& pages) {
    std::vector<const COnePage*> list;
    list.reserve(pages.size());
    for (const auto& page : pages) {
        list.push_back(page.get());
    }
    return StorePageArchive(list);
}

std::string StorePageArchive(const std::vector<const COnePage*>& pages) {
    CPageArchiveStore store(pages);
    // With this budget the step never pauses, so one call stores everything.
    store.Step(SIZE_MAX);
    return store.TakeBytes();
}

CPageArchiveStore::CPageArchiveStore(std::vector<const COnePage*> pages, size_t extraBytes)
    : pages_(std::move(pages)) {
    // A curve record is its reference, tag, tool, bounds and count, then its points.
    size_t bytes = 6;
    // This sum only sizes the buffer. With a four-byte tag, a curve of 10 eight-byte points adds
    // 32 + 4 + 80 = 116 bytes.
    for (const COnePage* page : pages_) {
        bytes += 64 + page->Name.size();
        for (const auto& curve : page->Curves) {
            bytes += 32 + ArchiveTag().size() + curve->Points.size() * sizeof(PlotPoint);
        }
    }
    // A caller's trailer (the recovery copy's) fits without a copy.
    ar_.ReserveBytes(bytes + extraBytes);
    ar_.WriteCount(static_cast<uint32_t>(pages_.size()));
}

bool CPageArchiveStore::Step(size_t points) {
    size_t stored = 0;
    while (page_ < pages_.size()) {
        const COnePage& page = *pages_[page_];
        // A step can end after a page's fields but before its first curve, when the previous page
        // used up the budget. Then curve_ is still 0, and begun_ keeps the fields from being
        // written twice.
        if (curve_ == 0 && !begun_) {
            ar_.BeginOwnedObject(page);
            StorePageFields(page, ar_);
            begun_ = true;
        }
        while (curve_ < page.Curves.size()) {
            // Requiring something stored first guarantees progress even for a budget of 0. With a
            // budget of 100 and curves of 60 points, stored goes 61, then 122, and the third curve
            // waits for the next call.
            if (stored > 0 && stored >= points) {
                return false;
            }
            CCurve& curve = *page.Curves[curve_++];
            // Storing only reads the curve; each curve belongs to its page alone.
            ar_.WriteOwnedObject(curve);
            // The extra one makes curves without points use up budget too.
            stored += curve.Points.size() + 1;
        }
        ++page_;
        curve_ = 0;
        begun_ = false;
    }
    return true;
}

int LoadPageArchive(std::string_view bytes, std::vector<std::unique_ptr<COnePage>>& out,
                    std::string* error) {
    CArchive ar(bytes);
    std::vector<std::unique_ptr<COnePage>> pages;
    uint32_t count = 0;
    if (ar.ReadCount(count, 2)) {
        pages.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            std::unique_ptr<CSerializable> page = ar.ReadObject("COnePage");
            if (!page) {
                // No return here: the Failed check below turns a broken page into the error
                // result.
                break;
            }
            pages.emplace_back(static_cast<COnePage*>(page.release()));
        }
    }
    if (ar.Failed()) {
        if (error != nullptr) {
            *error = ar.Error();
        }
        return -1;
    }
    out = std::move(pages);
    // The tag is taken over only from an archive that loaded completely.
    if (ar.SawTag()) {
        ArchiveTag() = ar.LastTag();
    }
    return 0;
}

int LoadPageArchiveFile(const std::string& path, std::vector<std::unique_ptr<COnePage>>& out,
                        std::string* error) {
    std::string content;
    if (!ReadOutsideFile(path, kMaxArchiveFileBytes, OverLimit::Refuse, content, error)) {
        return -1;
    }
    return LoadPageArchive(content, out, error);
}

}  // namespace quorlax
