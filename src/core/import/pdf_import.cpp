#include "core/import/pdf_import.h"

#include <algorithm>
#include <new>
#include <vector>

#include "core/import/drawing_sink.h"
#include "core/import/flatten.h"
#include "core/import/import_limits.h"
#include "core/import/pdf_source.h"
#include "core/platform/message.h"
#include "core/plotfile/read_failure.h"

namespace quorlax {
namespace {

// A PDF's end marker lies within its last kilobyte; a file without one was cut short.
constexpr size_t kEndMarkerWindow = 1024;
// The content stream operators of one document, all its pages and passes together.
constexpr size_t kMaxPdfOperations = 50000000;
// Layers with cutting names that are told apart (each costs one more pass over a page).
constexpr size_t kMaxCutLayers = 8;

std::string PageText(int page) {
    return PickText("第 ", "page ") + std::to_string(page) + PickText(" 页：", ": ");
}

// The pen of the path's cut: its stroke's spot colour, else its fill's, else its layer.
std::optional<int32_t> CutPenOf(const PdfPath& path, const std::vector<std::string>& layers,
                                const ColourPenTable& pens) {
    for (const auto& [painted, paint] :
         {std::pair{path.stroked, &path.stroke}, std::pair{path.filled, &path.fill}}) {
        if (!painted) {
            continue;
        }
        for (const std::string& name : paint->spotNames) {
            if (const std::optional<int32_t> pen = pens.PenForCutName(name)) {
                return pen;
            }
        }
    }
    if (path.layer >= 0 && static_cast<size_t>(path.layer) < layers.size()) {
        return pens.PenForCutName(layers[static_cast<size_t>(path.layer)]);
    }
    return std::nullopt;
}

// The pen of a path on a page without cut lines: as an SVG element's, from the stroke colour,
// else the fill colour, through the table.
int32_t TablePenOf(const PdfPath& path, const ColourPenTable& pens) {
    return pens.PenFor(path.stroked ? path.stroke.rgb : path.fill.rgb);
}

// The polylines a page draws, clipped to its crop box: what a viewer shows of the page is what
// is cut.
class BoxClip {
  public:
    // The box reaches kPdfPageSlack beyond the crop box, so that a line drawn along its edge
    // stays whole.
    BoxClip(double width, double height, DrawingSink& sink)
        : width_(width + 2 * kSlack), height_(height + 2 * kSlack), sink_(sink) {}

    // Draws the parts of the polyline that lie within the box, each part a polyline of its own;
    // points within the box stay as they are. False when the sink refuses a part.
    bool Draw(const std::vector<Vec2>& points) {
        piece_.clear();
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const Vec2 p0{points[i].x + kSlack, points[i].y + kSlack};
            const Vec2 d{points[i + 1].x - points[i].x, points[i + 1].y - points[i].y};
            t0_ = 0.0;
            t1_ = 1.0;
            // Liang and Barsky's test against each side; NaN passes, for the sink to refuse.
            // A segment that only touches the box leaves nothing.
            if (!Clip(-d.x, p0.x) || !Clip(d.x, width_ - p0.x) || !Clip(-d.y, p0.y) ||
                !Clip(d.y, height_ - p0.y) || !(t0_ < t1_)) {
                if (!Flush()) {
                    return false;
                }
                continue;
            }
            const Vec2 a = t0_ == 0.0 ? points[i] : OnBox(points[i], d, t0_);
            const Vec2 b = t1_ == 1.0 ? points[i + 1] : OnBox(points[i], d, t1_);
            if (!piece_.empty() && (piece_.back().x != a.x || piece_.back().y != a.y) && !Flush()) {
                return false;
            }
            if (piece_.empty()) {
                piece_.push_back(a);
            }
            piece_.push_back(b);
            if (t1_ < 1.0 && !Flush()) {
                return false;
            }
        }
        return Flush();
    }

  private:
    // The point where a segment leaves the box: found on the box with its slack, and brought onto
    // the crop box itself, so that a line crossing the edge ends on the edge.
    Vec2 OnBox(Vec2 from, Vec2 d, double t) const {
        const Vec2 p{from.x + t * d.x, from.y + t * d.y};
        return {std::clamp(p.x, 0.0, width_ - 2 * kSlack),
                std::clamp(p.y, 0.0, height_ - 2 * kSlack)};
    }

    // Narrows [t0, t1] to where p * t <= q holds; false when nothing of it is left.
    bool Clip(double p, double q) {
        if (p == 0.0) {
            return !(q < 0.0);
        }
        const double r = q / p;
        if (p < 0.0) {
            if (r > t1_) {
                return false;
            }
            t0_ = std::max(t0_, r);
        } else {
            if (r < t0_) {
                return false;
            }
            t1_ = std::min(t1_, r);
        }
        return true;
    }

    bool Flush() {
        const bool ok = sink_.AddPolyline(piece_);
        piece_.clear();
        return ok;
    }

    static constexpr double kSlack = kPdfPageSlack;

    double width_;
    double height_;
    DrawingSink& sink_;
    std::vector<Vec2> piece_;
    double t0_ = 0.0;
    double t1_ = 1.0;
};

// Draws the path's subpaths, Bezier curves flattened by the importers' chord rule, within the
// path's clipping area and the crop box.
bool DrawPath(const PdfPath& path, BoxClip& clip, ClipWork& work, std::vector<Vec2>& points) {
    std::vector<std::vector<Vec2>> parts;
    for (const PdfSubpath& s : path.subpaths) {
        points.clear();
        const size_t n = s.points.size();
        for (size_t k = 0; k < n; ++k) {
            if (s.curve[k] && k + 2 < n && !points.empty()) {
                AppendCubic(points.back(), s.points[k], s.points[k + 1], s.points[k + 2], points);
                k += 2;
            } else {
                points.push_back(s.points[k]);
            }
        }
        parts.clear();
        if (path.clip == nullptr || !path.clip->Clip(points, parts, &work)) {
            if (work.Out()) {
                return false;
            }
            if (!clip.Draw(points)) {
                return false;
            }
            continue;
        }
        for (const std::vector<Vec2>& part : parts) {
            if (!clip.Draw(part)) {
                return false;
            }
        }
    }
    return true;
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) {
        out += (out.empty() ? "" : PickText("；", "; ")) + p;
    }
    return out;
}

}  // namespace

bool LooksLikePdf(std::string_view bytes) {
    return bytes.starts_with("%PDF-");
}

ReadOutcome ImportPdf(std::string_view bytes, const ColourPenTable& pens,
                      const PlotReadOptions& options, HpglRecordList& records) {
    records.Clear();
    if (!LooksLikePdf(bytes)) {
        return RefusedOutcome(ReadBadFormat, PickText("不是 PDF 文件", "not a PDF file"));
    }
    const std::string_view tail =
        bytes.substr(bytes.size() - std::min(bytes.size(), kEndMarkerWindow));
    if (tail.find("%%EOF") == std::string_view::npos) {
        return RefusedOutcome(ReadBadFormat,
                              PickText("文件不完整（缺少结尾标记 %%EOF）",
                                       "the file is cut short (its end marker %%EOF is missing)"));
    }
    ReadOutcome outcome;
    try {
        PdfSource source;
        std::string reason;
        if (!source.Open(bytes, reason)) {
            return RefusedOutcome(ReadBadFormat, reason);
        }
        const int pageCount = source.PageCount();
        if (pageCount <= 0) {
            return RefusedOutcome(ReadBadFormat, PickText("PDF 没有页面", "the PDF has no pages"));
        }
        if (pageCount > kMaxPdfPages) {
            return RefusedOutcome(ReadBadSize, PickText("PDF 页数超过 ", "the PDF has more than ") +
                                                   std::to_string(kMaxPdfPages) +
                                                   PickText(" 页", " pages"));
        }
        std::vector<int> cutLayers;
        for (size_t i = 0; i < source.Layers().size() && cutLayers.size() < kMaxCutLayers; ++i) {
            if (pens.PenForCutName(source.Layers()[i])) {
                cutLayers.push_back(static_cast<int>(i));
            }
        }
        DrawingSink sink(records, options);
        PdfLimits limits{kMaxPlotFilePoints, kMaxPdfOperations, kMaxNesting};
        size_t leftOut = 0;
        size_t texts = 0;
        std::vector<Vec2> points;
        // Clipping the drawn paths, all pages together.
        ClipWork clipWork;
        for (int page = 0; page < pageCount; ++page) {
            PdfPageContent content;
            const int status = source.ReadPage(page, cutLayers, limits, content, reason);
            if (status != ReadOk) {
                records.Clear();
                return RefusedOutcome(status, PageText(page + 1) + reason);
            }
            limits.maxPoints -= std::min(limits.maxPoints, content.pointsRead);
            limits.maxOperations -= std::min(limits.maxOperations, content.operations);
            limits.maxClipSteps -= std::min(limits.maxClipSteps, content.clipSteps);
            if (page > 0 && !sink.NewPage()) {
                records.Clear();
                return RefusedOutcome(ReadBadSize, PageText(page + 1) + sink.Failure());
            }
            bool cutPage = false;
            for (const PdfPath& path : content.paths) {
                cutPage = cutPage || CutPenOf(path, source.Layers(), pens).has_value();
            }
            BoxClip clip(content.width, content.height, sink);
            for (const PdfPath& path : content.paths) {
                const std::optional<int32_t> cut = CutPenOf(path, source.Layers(), pens);
                if (cutPage && !cut) {
                    ++leftOut;
                    continue;
                }
                sink.SelectPen(cut ? *cut : TablePenOf(path, pens));
                if (!DrawPath(path, clip, clipWork, points)) {
                    records.Clear();
                    return RefusedOutcome(
                        ReadBadSize,
                        PageText(page + 1) +
                            (clipWork.Out() ? PickText("裁剪路径计算量超出限制",
                                                       "the clipping paths take too much work")
                                            : sink.Failure()));
                }
            }
            if (!cutPage) {
                texts += content.texts;
            }
        }
        {
            std::vector<std::string> parts;
            if (leftOut > 0) {
                parts.push_back(std::to_string(leftOut) +
                                PickText(" 条路径作为图稿未导入（页面上有切割线）",
                                         " paths left out as artwork (the page has cut lines)"));
            }
            if (texts > 0) {
                parts.push_back(std::to_string(texts) +
                                PickText(" 个文字对象未转换（PDF 文字不切割）",
                                         " text objects not converted (PDF text is not cut)"));
            }
            outcome.notice = Joined(parts);
        }
    } catch (const std::bad_alloc&) {
        records.Clear();
        return RefusedOutcome(ReadBadSize, TooMuchDrawingText());
    }
    return outcome;
}

}  // namespace quorlax
