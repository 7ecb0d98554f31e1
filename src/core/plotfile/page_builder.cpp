#include "core/plotfile/page_builder.h"

#include <iterator>

namespace quorlax {

namespace {

int32_t ToolForPen(const HpglRecord& r, const ToolPens& pens) {
    if (r.values.empty()) {
        return ToolPen;
    }
    const int32_t pen = r.values[0];
    if (pen == pens.fullCut) {
        return ToolFullCut;
    }
    if (pen == pens.halfCut) {
        return ToolHalfCut;
    }
    return ToolPen;
}

// The points of the open curve gather in one buffer that is reused from curve to curve; a
// finished curve gets a copy of exactly its size. Real plot files hold hundreds of thousands of
// short polylines, for which growing each curve's own list point by point costs several
// allocations per curve.
class PageBuilder {
  public:
    // movesPerSegment: the moves between page breaks, which bound the curves a page gets from
    // them, so that a page's curve list is sized once.
    PageBuilder(std::vector<std::unique_ptr<COnePage>>& pages, const std::string& name,
                std::vector<size_t> movesPerSegment)
        : pages_(pages), name_(name), moves_(std::move(movesPerSegment)) {
        StartPage();
    }

    void Draw(std::span<const int32_t> v) {
        for (size_t i = 0; i + 1 < v.size(); i += 2) {
            points_.push_back(PlotPoint{v[i], v[i + 1]});
        }
    }

    void Move(std::span<const int32_t> v) {
        const PlotPoint p{v[0], v[1]};
        if (!points_.empty() && (points_.back() != p || curveType_ != type_)) {
            CloseCurve();
        }
        points_.push_back(p);
    }

    void SelectTool(int32_t type) {
        type_ = type;
        if (curveType_ != type) {
            CloseCurve();
        }
    }

    void NewPage() {
        ++segment_;
        CloseCurve();
        if (!page_->Curves.empty()) {
            pages_.push_back(std::move(page_));
            ++counter_;
            StartPage();
        }
        type_ = ToolPen;
        curveType_ = ToolPen;
    }

    void Finish() {
        CloseCurve();
        if (!page_->Curves.empty()) {
            pages_.push_back(std::move(page_));
        }
    }

  private:
    void StartPage() {
        page_ = std::make_unique<COnePage>();
        page_->Name = name_;
        page_->PageNumber = counter_;
        if (segment_ < moves_.size()) {
            page_->Curves.reserve(moves_[segment_]);
        }
        curveType_ = type_;
    }

    // A curve with points goes to the page; the next curve takes the current type.
    void CloseCurve() {
        if (!points_.empty()) {
            CCurve& curve = page_->AppendNewCurve();
            curve.ToolType = curveType_;
            curve.Points.assign(points_.begin(), points_.end());
            points_.clear();
        }
        curveType_ = type_;
    }

    std::vector<std::unique_ptr<COnePage>>& pages_;
    const std::string& name_;
    std::vector<size_t> moves_;
    size_t segment_ = 0;
    std::unique_ptr<COnePage> page_;
    std::vector<PlotPoint> points_;
    int32_t curveType_ = ToolPen;
    int32_t type_ = ToolPen;
    int32_t counter_ = 1;
};

}  // namespace

void BuildPagesFromRecords(const HpglRecordList& records, const std::string& name,
                           const ToolPens& pens, std::vector<std::unique_ptr<COnePage>>& pages) {
    std::vector<size_t> moves(1, 0);
    for (const HpglRecord& r : records) {
        if (r.type == RecNewPage) {
            moves.push_back(0);
        } else if (r.type == RecMove) {
            ++moves.back();
        }
    }
    std::vector<std::unique_ptr<COnePage>> built;
    PageBuilder builder(built, name, std::move(moves));
    for (const HpglRecord& r : records) {
        switch (r.type) {
            case RecDraw:
                if (r.values.size() >= 2) {
                    builder.Draw(r.values);
                }
                break;
            case RecMove:
                if (r.values.size() >= 2) {
                    builder.Move(r.values);
                }
                break;
            case RecSelectPen:
                builder.SelectTool(ToolForPen(r, pens));
                break;
            case RecNewPage:
                builder.NewPage();
                break;
            default:
                break;
        }
    }
    builder.Finish();
    // Only room can run out here, before the list changes; moving the pages in cannot fail.
    pages.reserve(pages.size() + built.size());
    std::move(built.begin(), built.end(), std::back_inserter(pages));
}

}  // namespace quorlax
