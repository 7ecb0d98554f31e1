#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/import/clip_area.h"
#include "core/model/affine.h"

namespace quorlax {

// What the PDF importer needs of a PDF document, without the library that reads it: the painted
// paths of each page in plot units. Every call into that library lives behind this class (in
// pdf_poppler.cpp), whose internal interface changes from release to release.

// One subpath in plot units; curve[i] is true where point i is a control point of a cubic
// Bezier curve (two in a row, before the curve's end point).
// How far beyond the crop box, in plot units, a drawing still counts as on the page: half a plot
// unit keeps a line drawn along the page's edge whole whatever the rounding of the transforms that
// placed it and of the producer that wrote it (three decimals of a point, as drawing programs
// write them, are 0.007 plot units; two are 0.07), and lets in nothing that shows outside the
// page.
inline constexpr double kPdfPageSlack = 0.5;

struct PdfSubpath {
    std::vector<Vec2> points;
    std::vector<bool> curve;
    bool closed = false;

    bool operator==(const PdfSubpath& o) const {
        return closed == o.closed && curve == o.curve && points.size() == o.points.size() &&
               std::equal(points.begin(), points.end(), o.points.begin(),
                          [](Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; });
    }
};

// The colour a path is stroked or filled with: its RGB value, and the names of the colorants
// when its colour space is a Separation (one name) or DeviceN (one per colorant).
struct PdfPaint {
    uint32_t rgb = 0;
    std::vector<std::string> spotNames;

    bool operator==(const PdfPaint& o) const = default;
};

struct PdfPath {
    std::vector<PdfSubpath> subpaths;
    bool stroked = false;
    bool filled = false;
    PdfPaint stroke;
    PdfPaint fill;
    // The index, in PdfSource::Layers(), of the tracked layer the path was drawn in; -1 for none.
    int layer = -1;
    // The area the page's clipping paths left when the path was painted; none for the whole
    // page.
    std::shared_ptr<const ClipArea> clip;

    bool SameDrawing(const PdfPath& o) const {
        return stroked == o.stroked && filled == o.filled && stroke == o.stroke && fill == o.fill &&
               subpaths == o.subpaths;
    }
};

struct PdfPageContent {
    std::vector<PdfPath> paths;
    // The crop box as the page is shown, in plot units from 0,0.
    double width = 0.0;
    double height = 0.0;
    // Text objects that showed glyphs (invisible text, as of scanned pages, not counted).
    size_t texts = 0;
    // What reading the page cost, every pass over it together: path points and operators.
    size_t pointsRead = 0;
    size_t operations = 0;
    double clipSteps = 0.0;  // of the clipping paths' work (ClipWork)
};

// What reading one page may cost.
struct PdfLimits {
    size_t maxPoints = 0;                       // path points handed over, painted or not kept
    size_t maxOperations = 0;                   // content stream operators run
    int maxFormDepth = 0;                       // forms inside forms
    double maxClipSteps = ClipWork::kMaxSteps;  // intersecting the clipping paths
};

class PdfSource {
  public:
    PdfSource();
    ~PdfSource();
    PdfSource(const PdfSource&) = delete;
    PdfSource& operator=(const PdfSource&) = delete;

    // Opens the document held in bytes, which must outlive this object. False with reason set
    // when it cannot be read (damaged beyond repair, encrypted with a password).
    bool Open(std::string_view bytes, std::string& reason);
    int PageCount() const;
    // The names of the optional-content groups (layers) shown in the default view.
    const std::vector<std::string>& Layers() const;

    // Reads page index (from 0): the paths stroked or filled in the default view, in plot units
    // with Y up, the page turned by its /Rotate, its crop box's lower left corner at 0,0 and its
    // UserUnit applied; paths lying wholly outside the crop box are left out (the others are
    // kept whole with their clipping area, for the caller to clip to it and to out.width and
    // out.height); paths under a clipping area that is empty are left out too. Paths drawn in one
    // of trackedLayers (indexes into Layers()) get that layer's index. Annotations, images,
    // shadings, pattern fills and the glyphs of Type 3 fonts are not read. False with reason
    // set when the page cannot be read or passes a limit. Returns ReadOk, ReadBadFormat or
    // ReadBadSize (a limit passed).
    int ReadPage(int index, const std::vector<int>& trackedLayers, const PdfLimits& limits,
                 PdfPageContent& out, std::string& reason);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quorlax
