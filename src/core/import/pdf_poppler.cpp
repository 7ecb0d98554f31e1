// Every call into poppler lives in this file, behind PdfSource (pdf_source.h): poppler's internal
// interface (OutputDev, GfxState, the document classes) changes between releases, and the build
// checks the release it is made against.
#include <Error.h>
#include <ErrorCodes.h>
#include <Gfx.h>
#include <GfxState.h>
#include <GlobalParams.h>
#include <OptionalContent.h>
#include <OutputDev.h>
#include <PDFDoc.h>
#include <Page.h>
#include <Stream.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/import/flatten.h"
#include "core/import/pdf_source.h"
#include "core/platform/message.h"
#include "core/plotfile/read_status.h"

namespace quorlax {
namespace {

// Plot units per point: 1/72 inch of 25.4 mm, 40 plot units per millimetre.
constexpr double kPlotUnitsPerPoint = 40.0 * 25.4 / 72.0;
// What poppler holds while a page is read, beyond the points handed over: the parts of the path
// being built and the saved graphics states.
constexpr int kMaxPathParts = 100000;
constexpr int kMaxSavedStates = 4096;

// The first error poppler reports while a document of this thread is opened or read; poppler
// would otherwise print its errors on the standard error stream.
thread_local std::string* errorSink = nullptr;

void KeepError(ErrorCategory category, Goffset, const char* message) {
    if (errorSink != nullptr && errorSink->empty() && message != nullptr &&
        category != errSyntaxWarning) {
        *errorSink = message;
    }
}

void InitPoppler() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!globalParams) {
            globalParams = std::make_unique<GlobalParams>();
        }
        globalParams->setErrQuiet(true);
        setErrorCallback(KeepError);
    });
}

class ErrorScope {
  public:
    explicit ErrorScope(std::string& sink) : previous_(errorSink) {
        sink.clear();
        errorSink = &sink;
    }
    ~ErrorScope() { errorSink = previous_; }
    ErrorScope(const ErrorScope&) = delete;
    ErrorScope& operator=(const ErrorScope&) = delete;

  private:
    std::string* previous_;
};

// PDF text strings are PDFDocEncoding or UTF-16BE; only their ASCII characters matter here.
std::string AsciiText(const GooString* s) {
    std::string out;
    if (s == nullptr) {
        return out;
    }
    const std::string& b = s->toStr();
    if (b.size() >= 2 && static_cast<unsigned char>(b[0]) == 0xFE &&
        static_cast<unsigned char>(b[1]) == 0xFF) {
        for (size_t i = 2; i + 1 < b.size(); i += 2) {
            const unsigned c =
                static_cast<unsigned char>(b[i]) << 8 | static_cast<unsigned char>(b[i + 1]);
            out += c < 0x80 ? static_cast<char>(c) : '?';
        }
        return out;
    }
    for (const char c : b) {
        out += static_cast<unsigned char>(c) < 0x80 ? c : '?';
    }
    return out;
}

PdfPaint PaintOf(GfxColorSpace* space, const GfxRGB& rgb) {
    PdfPaint p;
    p.rgb = static_cast<uint32_t>(colToByte(rgb.r)) << 16 |
            static_cast<uint32_t>(colToByte(rgb.g)) << 8 | colToByte(rgb.b);
    if (space == nullptr) {
        return p;
    }
    switch (space->getMode()) {
        case csSeparation:
            p.spotNames.push_back(
                AsciiText(static_cast<GfxSeparationColorSpace*>(space)->getName()));
            break;
        case csDeviceN: {
            auto* n = static_cast<GfxDeviceNColorSpace*>(space);
            for (int i = 0; i < n->getNComps(); ++i) {
                p.spotNames.push_back(n->getColorantName(i));
            }
            break;
        }
        default:
            break;
    }
    return p;
}

// Collects the painted paths of one page. Patterns, shadings and Type 3 glyphs are answered as
// done, so that poppler does not unroll them into paths of their own.
class PathCollector : public OutputDev {
  public:
    PathCollector(const PdfLimits& limits, double scale, double width, double height,
                  PdfPageContent& out)
        : limits_(limits), scale_(scale), width_(width), height_(height), out_(out) {}

    bool upsideDown() override { return false; }
    bool useDrawChar() override { return true; }
    bool interpretType3Chars() override { return true; }
    bool useTilingPatternFill() override { return true; }
    bool useShadedFills(int) override { return true; }
    bool needClipToCropBox() override { return false; }

    bool tilingPatternFill(GfxState*, Gfx*, Catalog*, GfxTilingPattern*, const double*, int, int,
                           int, int, double, double) override {
        return true;
    }
    bool functionShadedFill(GfxState*, GfxFunctionShading*) override { return true; }
    bool axialShadedFill(GfxState*, GfxAxialShading*, double, double) override { return true; }
    bool radialShadedFill(GfxState*, GfxRadialShading*, double, double) override { return true; }
    bool gouraudTriangleShadedFill(GfxState*, GfxGouraudTriangleShading*) override { return true; }
    bool patchMeshShadedFill(GfxState*, GfxPatchMeshShading*) override { return true; }

    bool beginType3Char(GfxState* state, double, double, double, double, CharCode, const Unicode*,
                        int) override {
        NoteGlyph(state);
        return true;
    }
    void drawChar(GfxState* state, double, double, double, double, double, double, CharCode, int,
                  const Unicode*, int) override {
        NoteGlyph(state);
    }
    void beginTextObject(GfxState*) override { glyphs_ = false; }
    void endTextObject(GfxState*) override {
        if (glyphs_) {
            ++out_.texts;
        }
        glyphs_ = false;
    }

    void beginForm(Ref) override {
        if (++formDepth_ > limits_.maxFormDepth) {
            Abort(PickText("表单（Form）嵌套超过 ", "forms nested deeper than ") +
                  std::to_string(limits_.maxFormDepth));
        }
    }
    void endForm(Ref) override { --formDepth_; }
    // The clipping area goes with the graphics state: saved and restored with it.
    void saveState(GfxState*) override {
        ++savedStates_;
        savedClips_.push_back(clip_);
    }
    void restoreState(GfxState*) override {
        --savedStates_;
        if (!savedClips_.empty()) {
            clip_ = std::move(savedClips_.back());
            savedClips_.pop_back();
        }
    }
    void clip(GfxState* state) override { Clip(state, false); }
    void eoClip(GfxState* state) override { Clip(state, true); }

    void stroke(GfxState* state) override {
        PdfPath path;
        if (!Take(state, true, path)) {
            return;
        }
        // A path filled and then stroked (operator B) is one outline, as in SVG.
        if (pending_ && pendingPath_.subpaths == path.subpaths) {
            pendingPath_.stroked = true;
            pendingPath_.stroke = std::move(path.stroke);
            Flush();
            return;
        }
        Flush();
        Keep(std::move(path));
    }
    void fill(GfxState* state) override {
        Flush();
        PdfPath path;
        if (!Take(state, false, path)) {
            return;
        }
        pendingPath_ = std::move(path);
        pending_ = true;
    }
    void eoFill(GfxState* state) override { fill(state); }
    void endPage() override { Flush(); }

    // Called by poppler once per ten operators or so: the work done and the path being built
    // (whose points poppler collects before it is painted) are held to the limits.
    static bool AbortCheck(void* data) {
        auto* self = static_cast<PathCollector*>(data);
        self->operations_ += 10;
        if (self->operations_ > self->limits_.maxOperations) {
            self->passedLimit_ = true;
            self->Abort(PickText("页面内容运算过多", "more page content than can be read"));
        }
        const GfxState* state = self->gfx_ != nullptr ? self->gfx_->getState() : nullptr;
        const GfxPath* path = state != nullptr ? state->getPath() : nullptr;
        if (path != nullptr && path->getNumSubpaths() > kMaxPathParts) {
            self->passedLimit_ = true;
            self->Abort(PickText("路径的子路径超过 ", "a path of more than ") +
                        std::to_string(kMaxPathParts) + PickText(" 个", " parts"));
        } else if (path != nullptr && path->getNumSubpaths() > 0 &&
                   self->points_ +
                           static_cast<size_t>(
                               path->getSubpath(path->getNumSubpaths() - 1)->getNumPoints()) >
                       self->limits_.maxPoints) {
            self->PointsPassed();
        }
        if (self->savedStates_ > kMaxSavedStates) {
            self->passedLimit_ = true;
            self->Abort(PickText("图形状态嵌套超过 ", "graphics states nested deeper than ") +
                        std::to_string(kMaxSavedStates));
        }
        return !self->reason_.empty();
    }

    void SetGfx(Gfx* gfx) { gfx_ = gfx; }

    void Finish() { Flush(); }
    const std::string& Reason() const { return reason_; }
    bool PassedLimit() const { return passedLimit_; }
    size_t Points() const { return points_; }
    size_t Operations() const { return operations_; }
    double ClipSteps() const { return limits_.maxClipSteps - clipWork_.Left(); }

  private:
    void Abort(std::string reason) {
        if (reason_.empty()) {
            reason_ = std::move(reason);
        }
    }

    void PointsPassed() {
        passedLimit_ = true;
        Abort(PickText("点数超过 ", "more than ") + std::to_string(kMaxPlotFilePoints) +
              PickText("", " points"));
    }

    void NoteGlyph(GfxState* state) {
        // Render mode 3 is invisible text (the words over a scanned page).
        if (state->getRender() != 3) {
            glyphs_ = true;
        }
    }

    // The state's path, its subpaths flattened and closed, narrows the clipping area.
    void Clip(GfxState* state, bool evenOdd) {
        const GfxPath* p = state->getPath();
        if (!reason_.empty() || p == nullptr) {
            return;
        }
        std::vector<std::vector<Vec2>> outlines;
        for (int i = 0; i < p->getNumSubpaths(); ++i) {
            const GfxSubpath* s = p->getSubpath(i);
            const int n = s->getNumPoints();
            if (!Counted(n)) {
                return;
            }
            std::vector<Vec2> outline;
            for (int k = 0; k < n; ++k) {
                if (s->getCurve(k) && k + 2 < n && !outline.empty()) {
                    AppendCubic(outline.back(), Point(state, s, k), Point(state, s, k + 1),
                                Point(state, s, k + 2), outline);
                    k += 2;
                } else {
                    outline.push_back(Point(state, s, k));
                }
            }
            outlines.push_back(std::move(outline));
        }
        clip_ = ClipArea::Intersect(clip_, outlines, evenOdd, &clipWork_);
        if (clipWork_.Out()) {
            passedLimit_ = true;
            Abort(PickText("裁剪路径计算量超出限制", "the clipping paths take too much work"));
        }
    }

    // Counts n points read against the limit; false once it is passed.
    bool Counted(int n) {
        points_ += static_cast<size_t>(std::max(n, 0));
        if (points_ > limits_.maxPoints) {
            PointsPassed();
            return false;
        }
        return true;
    }

    Vec2 Point(GfxState* state, const GfxSubpath* s, int k) const {
        double x = 0.0, y = 0.0;
        state->transform(s->getX(k), s->getY(k), &x, &y);
        return {x * scale_, y * scale_};
    }

    // The state's path in plot units with its stroke or fill paint and the clipping area;
    // false when nothing is to be kept of it.
    bool Take(GfxState* state, bool stroke, PdfPath& path) {
        GfxRGB rgb;
        if (stroke) {
            state->getStrokeRGB(&rgb);
            path.stroked = true;
            path.stroke = PaintOf(state->getStrokeColorSpace(), rgb);
        } else {
            state->getFillRGB(&rgb);
            path.filled = true;
            path.fill = PaintOf(state->getFillColorSpace(), rgb);
        }
        const GfxPath* p = state->getPath();
        if (!reason_.empty() || p == nullptr) {
            return false;
        }
        path.clip = clip_;
        double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
        for (int i = 0; i < p->getNumSubpaths(); ++i) {
            const GfxSubpath* s = p->getSubpath(i);
            const int n = s->getNumPoints();
            if (!Counted(n)) {
                return false;
            }
            PdfSubpath sub;
            sub.closed = s->isClosed();
            sub.points.reserve(static_cast<size_t>(n));
            sub.curve.reserve(static_cast<size_t>(n));
            for (int k = 0; k < n; ++k) {
                double x = 0.0, y = 0.0;
                state->transform(s->getX(k), s->getY(k), &x, &y);
                const Vec2 v{x * scale_, y * scale_};
                minX = std::min(minX, v.x);
                minY = std::min(minY, v.y);
                maxX = std::max(maxX, v.x);
                maxY = std::max(maxY, v.y);
                sub.points.push_back(v);
                sub.curve.push_back(s->getCurve(k));
            }
            if (n >= 2) {
                path.subpaths.push_back(std::move(sub));
            }
        }
        // The curve lies within its control points: a path all of whose points lie outside the
        // crop box (and its slack) is not on the page. NaN compares false and is kept, for the
        // sink to refuse.
        const double slack = kPdfPageSlack;
        const bool outside =
            maxX < -slack || maxY < -slack || minX > width_ + slack || minY > height_ + slack;
        return !path.subpaths.empty() && !outside && (clip_ == nullptr || !clip_->Empty());
    }

    void Keep(PdfPath&& path) { out_.paths.push_back(std::move(path)); }
    void Flush() {
        if (pending_) {
            pending_ = false;
            Keep(std::move(pendingPath_));
            pendingPath_ = PdfPath{};
        }
    }

    const PdfLimits& limits_;
    double scale_;
    double width_;
    double height_;
    PdfPageContent& out_;
    PdfPath pendingPath_;
    bool pending_ = false;
    bool glyphs_ = false;
    Gfx* gfx_ = nullptr;
    int formDepth_ = 0;
    int savedStates_ = 0;
    std::shared_ptr<const ClipArea> clip_;
    ClipWork clipWork_{limits_.maxClipSteps};
    std::vector<std::shared_ptr<const ClipArea>> savedClips_;
    size_t points_ = 0;
    size_t operations_ = 0;
    bool passedLimit_ = false;
    std::string reason_;
};

std::string OpenFailure(int code, const std::string& detail) {
    if (code == errEncrypted) {
        return PickText("文件已加密（需要密码）", "the file is encrypted (it needs a password)");
    }
    std::string text = PickText("无法读取 PDF", "not a readable PDF");
    if (!detail.empty()) {
        text += ": " + detail;
    }
    return text;
}

}  // namespace

struct PdfSource::Impl {
    std::unique_ptr<PDFDoc> doc;
    std::vector<std::string> layers;
    std::vector<OptionalContentGroup*> groups;
    std::string errors;
};

PdfSource::PdfSource() : impl_(std::make_unique<Impl>()) {}
PdfSource::~PdfSource() {
    if (impl_->doc) {
        ErrorScope scope(impl_->errors);
        impl_->doc.reset();
    }
}

bool PdfSource::Open(std::string_view bytes, std::string& reason) {
    InitPoppler();
    ErrorScope scope(impl_->errors);
    // The document owns the stream, which reads the caller's bytes in place.
    auto* stream =
        new MemStream(bytes.data(), 0, static_cast<Goffset>(bytes.size()), Object(objNull));
    impl_->doc = std::make_unique<PDFDoc>(stream);
    if (!impl_->doc->isOk()) {
        reason = OpenFailure(impl_->doc->getErrorCode(), impl_->errors);
        impl_->doc.reset();
        return false;
    }
    if (const OCGs* config = impl_->doc->getOptContentConfig()) {
        for (const auto& [ref, group] : config->getOCGs()) {
            if (group && group->getState() == OptionalContentGroup::On) {
                impl_->groups.push_back(group.get());
            }
        }
        // The map's order is the library's: the groups go in the order of their objects.
        std::sort(impl_->groups.begin(), impl_->groups.end(),
                  [](OptionalContentGroup* a, OptionalContentGroup* b) {
                      return a->getRef().num < b->getRef().num;
                  });
        for (OptionalContentGroup* g : impl_->groups) {
            impl_->layers.push_back(AsciiText(g->getName()));
        }
    }
    return true;
}

int PdfSource::PageCount() const {
    ErrorScope scope(impl_->errors);
    return impl_->doc ? impl_->doc->getNumPages() : 0;
}

const std::vector<std::string>& PdfSource::Layers() const {
    return impl_->layers;
}

int PdfSource::ReadPage(int index, const std::vector<int>& trackedLayers, const PdfLimits& limits,
                        PdfPageContent& out, std::string& reason) {
    ErrorScope scope(impl_->errors);
    out = PdfPageContent{};
    Page* page = impl_->doc ? impl_->doc->getPage(index + 1) : nullptr;
    if (page == nullptr) {
        reason = PickText("页面无法读取", "the page cannot be read");
        if (!impl_->errors.empty()) {
            reason += ": " + impl_->errors;
        }
        return ReadBadFormat;
    }
    double userUnit = 1.0;
    {
        const Object pageObj = impl_->doc->getXRef()->fetch(page->getRef());
        if (pageObj.isDict()) {
            const Object unit = pageObj.dictLookup("UserUnit");
            if (unit.isNum() && unit.getNum() > 0.0 && unit.getNum() <= 75000.0) {
                userUnit = unit.getNum();
            }
        }
    }
    const double scale = kPlotUnitsPerPoint * userUnit;
    const bool turned = page->getRotate() == 90 || page->getRotate() == 270;
    const double width = (turned ? page->getCropHeight() : page->getCropWidth()) * scale;
    const double height = (turned ? page->getCropWidth() : page->getCropHeight()) * scale;

    out.width = width;
    out.height = height;
    // Each pass over the page gets what the passes before it left of the limits.
    PdfLimits left = limits;
    auto render = [&](PdfPageContent& content) {
        PathCollector collector(left, scale, width, height, content);
        // The page's own contents, without its annotations, in points from the lower left
        // corner of its crop box as the page is shown.
        std::unique_ptr<Gfx> gfx(page->createGfx(&collector, 72.0, 72.0, 0, false, true, -1, -1, -1,
                                                 -1, false, &PathCollector::AbortCheck,
                                                 &collector));
        collector.SetGfx(gfx.get());
        page->display(gfx.get());
        collector.SetGfx(nullptr);
        gfx.reset();
        collector.Finish();
        out.pointsRead += collector.Points();
        out.operations += collector.Operations();
        out.clipSteps += collector.ClipSteps();
        left.maxPoints -= std::min(left.maxPoints, collector.Points());
        left.maxOperations -= std::min(left.maxOperations, collector.Operations());
        left.maxClipSteps -= std::min(left.maxClipSteps, collector.ClipSteps());
        if (!collector.Reason().empty()) {
            reason = collector.Reason();
            return collector.PassedLimit() ? ReadBadSize : ReadBadFormat;
        }
        return ReadOk;
    };
    if (const int status = render(out); status != ReadOk) {
        return status;
    }
    // A path lies in a layer when it is gone once that layer is switched off: the pass without
    // the layer draws the same paths in the same order, less those.
    for (const int layer : trackedLayers) {
        if (layer < 0 || static_cast<size_t>(layer) >= impl_->groups.size()) {
            continue;
        }
        OptionalContentGroup* group = impl_->groups[static_cast<size_t>(layer)];
        PdfPageContent without;
        group->setState(OptionalContentGroup::Off);
        const int status = render(without);
        group->setState(OptionalContentGroup::On);
        if (status != ReadOk) {
            return status;
        }
        size_t j = 0;
        for (PdfPath& p : out.paths) {
            if (j < without.paths.size() && p.SameDrawing(without.paths[j])) {
                ++j;
            } else if (p.layer < 0) {
                p.layer = layer;
            }
        }
    }
    return ReadOk;
}

}  // namespace quorlax
