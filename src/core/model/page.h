#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/model/clean_mark.h"
#include "core/model/curve.h"

namespace quorlax {

// One plot segment of a job: its curves in working order, where it came from and how many
// copies are still to produce.
class COnePage : public CSerializable {
  public:
    COnePage() = default;
    COnePage(const COnePage&) = delete;
    COnePage& operator=(const COnePage&) = delete;
    COnePage(COnePage&&) = default;
    COnePage& operator=(COnePage&&) = default;
    ~COnePage() override = default;

    const char* ClassName() const override { return "COnePage"; }
    // The page record: extents, bounds, name, number and the curves as objects; Copies is not
    // stored, and a loaded page has 1.
    int Serialize(CArchive& ar) override;

    std::vector<std::unique_ptr<CCurve>> Curves;
    // The plot file's name without directory, as the system's bytes.
    std::string Name;
    int32_t PageNumber = 0;
    int32_t MaxX = 0;
    int32_t MinX = 0;
    int32_t MaxY = 0;
    int32_t MinY = 0;
    int32_t PenMaxX = 0;
    int32_t PenMaxY = 0;
    int32_t CutMaxX = 0;
    int32_t CutMaxY = 0;
    int32_t Copies = 1;
    // A piece of a page cut in several (panels, jobs, sheets): piece PieceNumber of PieceCount,
    // said after the page number in the job list; 0 of 0 for a whole page. Not stored.
    int32_t PieceNumber = 0;
    int32_t PieceCount = 0;
    // Whether the clean-up is known to leave the page as it is (CleanMark): the job list keeps
    // it and forgets it whenever it hands the page out for a change. Not part of what the page
    // is, so it may be forgotten on a page that is otherwise only read.
    mutable CleanMark Clean;

    // Destroys every curve; the other fields stay.
    void Clear() { Curves.clear(); }
    // Copies Name and the bounds and appends a copy of each of the other page's curves.
    void CopyFrom(const COnePage& other);

    size_t GetCount() const { return Curves.size(); }
    CCurve& CurveAt(size_t index) { return *Curves[index]; }
    const CCurve& CurveAt(size_t index) const { return *Curves[index]; }
    CCurve& AppendCurve(std::unique_ptr<CCurve> curve);
    // Appends a new empty curve and returns it.
    CCurve& AppendNewCurve();
    CCurve& InsertCurve(size_t index, std::unique_ptr<CCurve> curve);
    // Destroys the curve at index.
    void RemoveCurve(size_t index);
    // Takes the curve at index out of the page without destroying it.
    std::unique_ptr<CCurve> TakeCurve(size_t index);

    // Refreshes every curve's bounds, then the page's; nothing with no curves.
    void ComputeBounds();
    // Pen-class and cut-class extents from the curves' bounds as they stand.
    void ComputeToolExtents();
};

}  // namespace quorlax
