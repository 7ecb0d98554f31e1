/*
 * Works out how much of the table a job may cover and cuts a larger page into overlapping panels
 * of that kind of size. The options are checked first, then the page's bounds are turned into a
 * grid of equal panels, and each curve is clipped against each panel's rectangle and moved to the
 * panel's own origin. Alignment crosses are made once in page coordinates and go through the same
 * clipping, so neighbouring panels show them at matching places. Failures travel as a text or as a
 * grid with no columns, and have to be tested before the grid is used.
 */
#include "core/layout/layout_panels.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/app/settings.h"
#include "core/platform/message.h"

namespace quorlax {

namespace {

// Plot units a machine length of lengthMm reaches through the calibration: the stream turns px
// into px x pulsesPerMm / 40 x PLTSCALE x 10 / outputPer1m pulses, and lengthMm x pulsesPerMm
// pulses is the most the start lets through.
double ReachOf(double lengthMm, double outputPer1m, double pltScale) {
    // The comparisons are written negated so that a NaN setting also ends here, as no reach at
    // all.
    if (!(lengthMm > 0.0) || !(outputPer1m > 0.0) || !(pltScale > 0.0)) {
        return 0.0;
    }
    // The stream's formula solved for px; pulsesPerMm stands on both sides and cancels, so it is
    // no parameter. With outputPer1m 10 and pltScale 1, 1000 mm gives 40000 units.
    return lengthMm * 40.0 * outputPer1m / (pltScale * 10.0);
}

int32_t Usable(double reach) {
    const double v = std::floor(reach) - kTableEdgeRoom;
    if (!(v > 0.0)) {
        return 0;
    }
    // The cap keeps the value inside int32_t, as converting a double that is out of range is
    // undefined.
    return static_cast<int32_t>(std::min(v, 2.0e9));
}

// Count of panels of length panel overlapping by overlap that cover span, and their length.
bool CoverSpan(int64_t span, int32_t panel, int32_t overlap, int& count, int32_t& length) {
    // A span that fits gets one panel shrunk to the span itself, so the length may even be 0 for
    // bounds without extent.
    if (span <= panel) {
        count = 1;
        length = static_cast<int32_t>(span);
        return true;
    }
    // Must be above zero or the division below fails; PlanPanels makes sure of it by running
    // CheckPanelOptions first.
    const int64_t advance = int64_t{panel} - overlap;
    // Rounded up. For span 10000, panel 4000 and overlap 400 the advance is 3600, so n is 13199 /
    // 3600 = 3, and the length below becomes 10802 / 3 = 3600, which covers 3 x 3600 - 800 =
    // 10000.
    const int64_t n = (span - overlap + advance - 1) / advance;
    if (n > kMaxPanels) {
        return false;
    }
    count = static_cast<int>(n);
    // Equal panels: n panels of length L overlapping by overlap span n x L - (n - 1) x overlap.
    length = static_cast<int32_t>((span + (n - 1) * overlap + n - 1) / n);
    return true;
}

int32_t RoundToUnit(double v) {
    return static_cast<int32_t>(std::llround(v));
}

// The part of the segment a..b inside the rectangle as parameters t0 <= t1 of a + t(b - a)
// (Liang-Barsky); false when none.
bool ClipSegment(const PlotPoint& a, const PlotPoint& b, int32_t x0, int32_t y0, int32_t x1,
                 int32_t y1, double& t0, double& t1) {
    // Differences are taken as doubles, since two int32_t coordinates far apart could overflow.
    const double dx = static_cast<double>(b.x) - a.x;
    const double dy = static_cast<double>(b.y) - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {static_cast<double>(a.x) - x0, static_cast<double>(x1) - a.x,
                         static_cast<double>(a.y) - y0, static_cast<double>(y1) - a.y};
    t0 = 0.0;
    t1 = 1.0;
    // Each edge asks for p x t <= q. A negative p means the segment enters across that edge and
    // raises t0, a positive one that it leaves and lowers t1. From (0, 0) to (10, 0) with x0 = 4
    // and x1 = 8, t0 becomes 0.4 and t1 0.8.
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge: the segment is either wholly on the outer side of it or not
        // limited by it.
        if (p[i] == 0.0) {
            if (q[i] < 0.0) {
                return false;
            }
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0.0) {
            t0 = std::max(t0, r);
        } else {
            t1 = std::min(t1, r);
        }
    }
    // Equal values are a hit too, such as a segment touching a corner; the caller then gets a
    // single point and drops it.
    return t0 <= t1;
}

PlotPoint At(const PlotPoint& a, const PlotPoint& b, double t) {
    return {RoundToUnit(a.x + t * (static_cast<double>(b.x) - a.x)),
            RoundToUnit(a.y + t * (static_cast<double>(b.y) - a.y))};
}

// Rounding can put a crossing on the vertex next to it; leaving out the repeat also lets a piece
// that shrank to one point be recognised by its size.
void AddDistinct(PointList& piece, const PlotPoint& p) {
    if (piece.empty() || !(piece.back() == p)) {
        piece.push_back(p);
    }
}

// A pen cross centred at (x, y) with arms of arm: two strokes.
void AddMark(std::vector<std::unique_ptr<CCurve>>& marks, int32_t x, int32_t y, int32_t arm) {
    auto across = std::make_unique<CCurve>();
    across->ToolType = ToolPen;
    across->AddPoint(x - arm, y);
    across->AddPoint(x + arm, y);
    auto up = std::make_unique<CCurve>();
    up->ToolType = ToolPen;
    up->AddPoint(x, y - arm);
    up->AddPoint(x, y + arm);
    marks.push_back(std::move(across));
    marks.push_back(std::move(up));
}

// The alignment marks of a grid, in page coordinates: two crosses in the middle of each overlap
// between neighbouring panels, a quarter of the panel in from either end.
std::vector<std::unique_ptr<CCurve>> GridMarks(const PanelGrid& grid) {
    std::vector<std::unique_ptr<CCurve>> marks;
    // Arms stay within the shared strip: an overlap of 400 gives the full 120, one of 100 gives
    // 50, and an overlap of 0 or 1 leaves no room for marks.
    const int32_t arm = std::min(kPanelMarkArm, grid.overlap / 2);
    if (arm <= 0) {
        return marks;
    }
    const int64_t advanceX = int64_t{grid.width} - grid.overlap;
    const int64_t advanceY = int64_t{grid.height} - grid.overlap;
    for (int c = 0; c + 1 < grid.columns; ++c) {
        // The strip shared by columns c and c + 1 starts where column c + 1 starts. With width
        // 3600, overlap 400 and origin 0, the first one is 3200..3600 and its marks stand at x =
        // 3400.
        const auto x = static_cast<int32_t>(grid.originX + (c + 1) * advanceX + grid.overlap / 2);
        for (int r = 0; r < grid.rows; ++r) {
            const int64_t y0 = grid.originY + r * advanceY;
            AddMark(marks, x, static_cast<int32_t>(y0 + grid.height / 4), arm);
            AddMark(marks, x, static_cast<int32_t>(y0 + grid.height - grid.height / 4), arm);
        }
    }
    for (int r = 0; r + 1 < grid.rows; ++r) {
        const auto y = static_cast<int32_t>(grid.originY + (r + 1) * advanceY + grid.overlap / 2);
        for (int c = 0; c < grid.columns; ++c) {
            const int64_t x0 = grid.originX + c * advanceX;
            AddMark(marks, static_cast<int32_t>(x0 + grid.width / 4), y, arm);
            AddMark(marks, static_cast<int32_t>(x0 + grid.width - grid.width / 4), y, arm);
        }
    }
    return marks;
}

// Appends to panel the pieces of the curves inside x0..x1 by y0..y1, moved by (-x0, -y0).
size_t ClipCurvesInto(const std::vector<std::unique_ptr<CCurve>>& curves, const PlotPoint& from,
                      const PanelGrid& grid, COnePage& panel) {
    // The last panel may reach past the page's far edge, never past the coordinates' range.
    const auto x1 =
        static_cast<int32_t>(std::min<int64_t>(int64_t{from.x} + grid.width, INT32_MAX));
    const auto y1 =
        static_cast<int32_t>(std::min<int64_t>(int64_t{from.y} + grid.height, INT32_MAX));
    size_t added = 0;
    for (const auto& curve : curves) {
        // One curve can leave and enter the rectangle several times, and each piece becomes a
        // curve of its own with the same tool.
        for (PointList& piece : ClipToRectangle(curve->Points, from.x, from.y, x1, y1)) {
            CCurve& out = panel.AppendNewCurve();
            out.ToolType = curve->ToolType;
            // Moved only after clipping, because the rectangle and the curve are both in page
            // coordinates until then.
            for (PlotPoint& p : piece) {
                p.x -= from.x;
                p.y -= from.y;
            }
            out.Points = std::move(piece);
            ++added;
        }
    }
    return added;
}

}  // namespace

TableArea UsableTable(const CSettings& s) {
    const double scale = s.PLTSCALE.load();
    const double reachX = ReachOf(s.MachineLenX.load(), s.XOutputPer1m.load(), scale);
    // The start margin is turned into plot units at 40 per mm and taken off after the calibration,
    // not scaled by it. A negative margin counts as none, so it cannot make the table longer.
    const double reachY = ReachOf(s.MachineLenY.load(), s.YOutputPer1m.load(), scale) -
                          std::max(0, s.YStartPlotPos.load()) * 40.0;
    return {Usable(reachX), Usable(reachY)};
}

std::string CheckPanelOptions(const PanelOptions& o) {
    if (o.overlap < kMinPanelOverlap || o.overlap > kMaxPanelOverlap) {
        return PickText("重叠应在 0 到 100 毫米之间", "The overlap must be 0 to 100 mm");
    }
    // Subtracted in 64 bits so that extreme option values cannot wrap round and pass the test.
    if (int64_t{o.width} - o.overlap < kMinPanelAdvance ||
        int64_t{o.height} - o.overlap < kMinPanelAdvance) {
        return PickText("分块的宽和长应比重叠至少大 10 毫米",
                        "A panel's width and length must exceed the overlap by 10 mm at least");
    }
    return {};
}

// Valid only for a grid with columns, as it divides by them. With 3 columns, index 4 is column 1
// of row 1.
PlotPoint PanelGrid::PanelOrigin(int index) const {
    const int c = index % columns;
    const int r = index / columns;
    return {static_cast<int32_t>(originX + int64_t{c} * (int64_t{width} - overlap)),
            static_cast<int32_t>(originY + int64_t{r} * (int64_t{height} - overlap))};
}

PanelGrid PlanPanels(int32_t minX, int32_t maxX, int32_t minY, int32_t maxY,
                     const PanelOptions& options) {
    PanelGrid grid;
    if (!CheckPanelOptions(options).empty() || maxX < minX || maxY < minY) {
        return grid;
    }
    grid.overlap = options.overlap;
    grid.originX = minX;
    grid.originY = minY;
    if (!CoverSpan(int64_t{maxX} - minX, options.width, options.overlap, grid.columns,
                   grid.width) ||
        !CoverSpan(int64_t{maxY} - minY, options.height, options.overlap, grid.rows, grid.height) ||
        int64_t{grid.columns} * grid.rows > kMaxPanels) {
        // A fresh grid, because the calls above may already have filled in columns, and callers
        // know a failure by columns being 0. The product is tested as well: 30 by 20 passes on
        // each axis but makes 600 panels.
        return PanelGrid{};
    }
    return grid;
}

std::vector<PointList> ClipToRectangle(const PointList& points, int32_t x0, int32_t y0, int32_t x1,
                                       int32_t y1) {
    std::vector<PointList> pieces;
    PointList piece;
    bool open = false;           // piece runs on from the segment before
    bool startsAtFirst = false;  // the first piece begins at the curve's first point
    auto close = [&] {
        if (piece.size() >= 2) {
            pieces.push_back(std::move(piece));
        }
        // The vector was moved from or holds a lone point, so the next piece needs a new one.
        piece = PointList();
        open = false;
    };
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const PlotPoint& a = points[i];
        const PlotPoint& b = points[i + 1];
        double t0 = 0.0;
        double t1 = 0.0;
        if (!ClipSegment(a, b, x0, y0, x1, y1, t0, t1)) {
            close();
            continue;
        }
        if (t0 > 0.0 || !open) {
            close();
            if (i == 0 && t0 == 0.0) {
                startsAtFirst = true;
            }
            // An end inside the rectangle is taken as it is, not computed again, so consecutive
            // segments meet on exactly the same vertex.
            AddDistinct(piece, t0 == 0.0 ? a : At(a, b, t0));
            open = true;
        }
        AddDistinct(piece, t1 == 1.0 ? b : At(a, b, t1));
        if (t1 < 1.0) {
            close();
        }
    }
    // Has to be read before close(), which clears open.
    const bool endsAtLast = open;
    close();
    // A closed curve cut open by the edges: its last piece runs on into its first.
    if (points.size() > 2 && points.front() == points.back() && pieces.size() >= 2 &&
        startsAtFirst && endsAtLast) {
        PointList joined = std::move(pieces.back());
        pieces.pop_back();
        // Leaves out the first point of the front piece, which would otherwise stand twice at the
        // joint: C D A and A B become C D A B. The result takes the front place.
        joined.insert(joined.end(), pieces.front().begin() + 1, pieces.front().end());
        pieces.front() = std::move(joined);
    }
    return pieces;
}

PanelSplit SplitIntoPanels(const COnePage& page, const PanelOptions& options) {
    PanelSplit split;
    split.why = CheckPanelOptions(options);
    if (!split.why.empty()) {
        return split;
    }
    if (page.Curves.empty()) {
        split.why = PickText("页面是空的", "The page is empty");
        return split;
    }
    // Relies on the page's stored bounds; if they are stale, the grid misses parts of the drawing.
    split.grid = PlanPanels(page.MinX, page.MaxX, page.MinY, page.MaxY, options);
    const PanelGrid& grid = split.grid;
    if (grid.columns == 0) {
        split.why = PickText("页面太大, 分块太多", "The page would make too many panels");
        return split;
    }
    if (grid.Count() == 1) {
        split.why = PickText("页面不比分块大, 无需分块", "The page fits one panel already");
        return split;
    }
    const std::vector<std::unique_ptr<CCurve>> marks =
        options.marks ? GridMarks(grid) : std::vector<std::unique_ptr<CCurve>>{};
    for (int i = 0; i < grid.Count(); ++i) {
        auto panel = std::make_unique<COnePage>();
        const PlotPoint from = grid.PanelOrigin(i);
        // The drawing is clipped before the marks, so a panel that would carry nothing but crosses
        // is skipped.
        if (ClipCurvesInto(page.Curves, from, grid, *panel) == 0) {
            continue;
        }
        // Marks go in last and can be told from the drawing by this count alone. It counts curves,
        // and a whole cross is two. The marks, origins and pages lists grow together here, so one
        // index fits all three.
        split.marks.push_back(ClipCurvesInto(marks, from, grid, *panel));
        split.origins.push_back(from);
        panel->Name = page.Name;
        panel->PageNumber = page.PageNumber;
        panel->Copies = page.Copies;
        panel->ComputeBounds();
        panel->ComputeToolExtents();
        split.pages.push_back(std::move(panel));
    }
    // Numbered only now, since skipped panels leave gaps in the grid index and the total is not
    // known earlier.
    const auto count = static_cast<int32_t>(split.pages.size());
    for (int32_t i = 0; i < count; ++i) {
        split.pages[static_cast<size_t>(i)]->PieceNumber = i + 1;
        split.pages[static_cast<size_t>(i)]->PieceCount = count;
    }
    return split;
}

}  // namespace quorlax
