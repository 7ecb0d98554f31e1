/*
 * Replays the drawing records through a PageBuilder, which holds one open page and one open curve.
 * Moves and pen changes close the curve into the page, page records close the page into the
 * caller's list, and Finish must come last to hand over what is still open.
 */
#include "app/settings.h"
#include "plotfile/hpgl_file.h"

// Pages of typed curves from the drawing records.

namespace quorlax {

namespace {

int32_t ToolForPen(const HpglRecord& r) {
    if (r.values.empty()) {
        return ToolPen;
    }
    const int32_t pen = r.values[0];
    // Full cut is tested first and wins when both settings name the same pen.
    if (pen == Settings().FCPenNumber.load()) {
        return ToolFullCut;
    }
    if (pen == Settings().HCPenNumber.load()) {
        return ToolHalfCut;
    }
    return ToolPen;
}

class PageBuilder {
  public:
    PageBuilder(std::vector<std::unique_ptr<COnePage>>& pages, const std::string& name)
        : pages_(pages), name_(name) {
        StartPage();
    }

    void Draw(std::span<const int32_t> v) {
        // An odd value at the end has no partner and is ignored.
        for (size_t i = 0; i + 1 < v.size(); i += 2) {
            curve_->AddPoint(v[i], v[i + 1]);
        }
    }

    void Move(std::span<const int32_t> v) {
        const PlotPoint p{v[0], v[1]};
        // A move to the curve's own end continues that curve, so strokes split over several
        // records join up again; the shared point is then stored twice.
        if (!curve_->Points.empty() && (curve_->Points.back() != p || curve_->ToolType != type_)) {
            CloseCurve();
        }
        curve_->Points.push_back(p);
    }

    void SelectTool(int32_t type) {
        // Set before CloseCurve, which gives the next curve this type.
        type_ = type;
        if (curve_->ToolType != type) {
            CloseCurve();
        }
    }

    void NewPage() {
        // The open curve still belongs to the old page and keeps its tool.
        CloseCurve();
        // A page without curves is reused, so repeated page records neither add blank pages nor
        // use up numbers.
        if (!page_->Curves.empty()) {
            pages_.push_back(std::move(page_));
            ++counter_;
            StartPage();
        }
        type_ = ToolPen;
        // StartPage has already given the new curve the old type, so it is reset here as well.
        curve_->ToolType = ToolPen;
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
        curve_ = std::make_unique<CCurve>();
        curve_->ToolType = type_;
    }

    // A curve with points goes to the page; the next curve takes the current type.
    void CloseCurve() {
        if (!curve_->Points.empty()) {
            page_->AppendCurve(std::move(curve_));
            curve_ = std::make_unique<CCurve>();
        }
        // Also retypes a curve that is still empty, which is kept rather than replaced.
        curve_->ToolType = type_;
    }

    std::vector<std::unique_ptr<COnePage>>& pages_;
    const std::string& name_;
    std::unique_ptr<COnePage> page_;
    std::unique_ptr<CCurve> curve_;
    int32_t type_ = ToolPen;
    int32_t counter_ = 1;
};

}  // namespace

void CHpglFile::BuildPages(std::vector<std::unique_ptr<COnePage>>& pages) const {
    PageBuilder builder(pages, fileName);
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
                builder.SelectTool(ToolForPen(r));
                break;
            case RecNewPage:
                builder.NewPage();
                break;
            default:
                break;
        }
    }
    builder.Finish();
}

}  // namespace quorlax
