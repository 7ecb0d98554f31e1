#include "core/import/svg_import.h"

#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlreader.h>

// GCC 12 takes the library's optional shape attributes (boost::optional, read only when set)
// for uninitialised once its attribute handlers are inlined into this file's traversal.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <svgpp/policy/xml/libxml2.hpp>
#include <svgpp/svgpp.hpp>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/import/drawing_sink.h"
#include "core/import/flatten.h"
#include "core/import/import_limits.h"
#include "core/platform/message.h"
#include "core/plotfile/read_failure.h"

namespace quorlax {
namespace {

namespace tag = svgpp::tag;

constexpr double kPi = 3.14159265358979323846;
// Plot units per CSS pixel: 1/96 inch of 25.4 mm, 40 plot units per millimetre.
constexpr double kPlotUnitsPerPx = 40.0 * 25.4 / 96.0;

// Not derived from std::exception, so ImportSvg needs a catch clause of its own for it. The status
// becomes the return value and the reason goes unchanged into file.failure.
struct SvgError {
    int status;
    std::string reason;
};

std::string ElementText(const xmlNode* node) {
    if (node == nullptr) {
        return {};
    }
    return PickText("第 ", "line ") + std::to_string(xmlGetLineNo(node)) +
           PickText(" 行的元素 <", ", element <") + reinterpret_cast<const char*>(node->name) +
           PickText(">：", ">: ");
}

// Other stands for paint without a plain colour, such as a gradient reference; Pen() gives it the
// table's otherPen. CurrentColour stays unresolved until Pen() runs.
enum class PaintKind : uint8_t { None, Colour, CurrentColour, Other };

// rgb has a meaning only when kind is Colour.
struct Paint {
    PaintKind kind = PaintKind::None;
    uint32_t rgb = 0;
};

// What the whole import shares: the sink, the table, the elements by id, the `use` chain.
struct SvgRun {
    DrawingSink& sink;
    const ColourPenTable& pens;
    // Keyed by id without the leading '#'. The nodes belong to the document, which must stay alive
    // while this map is used.
    std::unordered_map<std::string, xmlNode*> ids;
    // The targets of the `use` elements being drawn right now, outermost first. A target is pushed
    // before its nested walk and popped after it, so the length is the current nesting depth.
    std::vector<const xmlNode*> useChain;
    // The element last entered or being finished, kept so that an exception from the library can
    // be reported with its line and name.
    const xmlNode* current = nullptr;
    size_t elements = 0;
    bool rootPlaced = false;
};

// The state an element inherits from its parent: transform, paint, visibility.
class BaseContext {
  public:
    using length_factory_type = svgpp::factory::length::unitless<>;

    explicit BaseContext(SvgRun& run) : run_(&run) {}
    // Copies the parent's state, then resets what belongs to one element alone. display is not
    // inherited: the content of an undisplayed element is not visited in the first place. hidden_
    // does stay, because visibility is inherited. Counting here includes elements reached through
    // `use`, each time they are drawn; the 2000001st throws.
    BaseContext(const BaseContext& parent, const xmlNode* element) : BaseContext(parent) {
        displayNone_ = false;
        styled_ = 0;
        if (++run_->elements > kMaxDrawnEntities) {
            throw SvgError{ReadBadSize, TooMuchDrawingText()};
        }
        run_->current = element;
    }

    const length_factory_type& length_factory() const { return lengths_; }
    bool DisplayNone() const { return displayNone_; }

    // The six numbers keep the order of SVG's matrix(a b c d e f). Each transform call extends the
    // matrix inherited from the parent, so the calls must come in the order the transforms are
    // written.
    void transform_matrix(const boost::array<double, 6>& m) {
        ctm_ = ctm_.Then(Affine{m[0], m[1], m[2], m[3], m[4], m[5]});
    }
    void transform_translate(double tx, double ty) { ctm_ = ctm_.Then(Affine::Translate(tx, ty)); }
    void transform_translate(double tx) { transform_translate(tx, 0.0); }
    void transform_scale(double sx, double sy) { ctm_ = ctm_.Then(Affine::Scale(sx, sy)); }
    void transform_scale(double s) { transform_scale(s, s); }

    // Percentage lengths resolve against the size given here. The length factory is copied with
    // the context, so a nested viewport changes them for its own subtree and leaves siblings
    // alone.
    void set_viewport(double, double, double width, double height) {
        lengths_.set_viewport_size(width, height);
        // The outermost viewport fixes where the drawing's bottom lies: its Y runs down, the
        // plot's up.
        if (!run_->rootPlaced) {
            run_->rootPlaced = true;
            // This replaces the matrix instead of extending it, so it has to happen before any
            // other transform. For a height of 96 px, y = 0 maps to 1016 plot units and y = 96 to
            // 0.
            ctm_ = Affine{kPlotUnitsPerPx, 0, 0, -kPlotUnitsPerPx, 0, kPlotUnitsPerPx * height};
        }
    }
    // Once a viewBox applies, percentages count in its units: with a viewBox 200 wide, a width of
    // 50% is 100.
    void set_viewbox_size(double width, double height) {
        lengths_.set_viewport_size(width, height);
    }
    // Lets the width and height written on a `use` override those of the svg or symbol it refers
    // to. Zero means not given, and then the caller's value is left as it was.
    void get_reference_viewport_size(double& width, double& height) const {
        if (refWidth_ > 0.0) {
            width = refWidth_;
        }
        if (refHeight_ > 0.0) {
            height = refHeight_;
        }
    }
    // Uses the same flag as display="none", so the traversal skips the element's content.
    void disable_rendering() { displayNone_ = true; }

    // Catches the paint forms that have no closer overload below. The non-template overloads for
    // none, currentColor and a plain colour win over this one, and so does the more specialised
    // one with an ICC colour.
    template <class... A>
    void set(tag::attribute::stroke, const A&...) {
        stroke_ = {PaintKind::Other, 0};
    }
    void set(tag::attribute::stroke, tag::value::none) { stroke_ = {PaintKind::None, 0}; }
    void set(tag::attribute::stroke, tag::value::currentColor) {
        stroke_ = {PaintKind::CurrentColour, 0};
    }
    void set(tag::attribute::stroke, int rgb) { stroke_ = {PaintKind::Colour, Rgb(rgb)}; }
    template <class Icc>
    void set(tag::attribute::stroke, int rgb, const Icc&) {
        set(tag::attribute::stroke(), rgb);
    }
    // The fill is kept solely as a fallback for choosing the outline's pen; no area is filled. The
    // overloads work as those of stroke.
    template <class... A>
    void set(tag::attribute::fill, const A&...) {
        fill_ = {PaintKind::Other, 0};
    }
    void set(tag::attribute::fill, tag::value::none) { fill_ = {PaintKind::None, 0}; }
    void set(tag::attribute::fill, tag::value::currentColor) {
        fill_ = {PaintKind::CurrentColour, 0};
    }
    void set(tag::attribute::fill, int rgb) { fill_ = {PaintKind::Colour, Rgb(rgb)}; }
    template <class Icc>
    void set(tag::attribute::fill, int rgb, const Icc&) {
        set(tag::attribute::fill(), rgb);
    }
    // Read by Pen() when the element ends, so a color written after stroke="currentColor" on the
    // same element still counts.
    void set(tag::attribute::color, int rgb) { colour_ = Rgb(rgb); }
    template <class Icc>
    void set(tag::attribute::color, int rgb, const Icc&) {
        colour_ = Rgb(rgb);
    }
    void set(tag::attribute::display, tag::value::none) { displayNone_ = true; }
    // Needed although the flag starts out false: with display="none" style="display:inline" the
    // attribute is read first and sets the flag, and the style declaration has to clear it again.
    template <class V>
    void set(tag::attribute::display, V) {
        displayNone_ = false;
    }
    // A visible child of a hidden group is drawn, so hidden_ does not stop the traversal; it is
    // tested where a shape is drawn.
    void set(tag::attribute::visibility, tag::value::visible) { hidden_ = false; }
    void set(tag::attribute::visibility, tag::value::hidden) { hidden_ = true; }
    void set(tag::attribute::visibility, tag::value::collapse) { hidden_ = true; }

    // Groups and viewports have nothing to draw. The method is not virtual: the library calls it
    // on the concrete context type, so ShapeContext and UseContext hide it with their own.
    void on_exit_element() {}

    // The properties this element's style attribute has set, which its presentation attributes
    // then leave alone.
    template <class Tag>
    void NoteStyled(Tag) {
        styled_ |= StyleBit<Tag>();
    }
    template <class Tag>
    bool Styled(Tag) const {
        return (styled_ & StyleBit<Tag>()) != 0;
    }

  protected:
    // Keeps the low 24 bits, so that equal colours compare equal in the pen table.
    static uint32_t Rgb(int v) { return static_cast<uint32_t>(v) & 0xFFFFFFu; }

    // One bit for each property that both a style declaration and an attribute can set here. Any
    // other tag gets 0, so Styled() is false for it and its attribute is never passed over. A
    // property added to the overloads above needs a bit of its own, and styled_ has room for
    // eight.
    template <class Tag>
    static constexpr uint8_t StyleBit() {
        if constexpr (std::is_same_v<Tag, tag::attribute::stroke>) {
            return 1;
        } else if constexpr (std::is_same_v<Tag, tag::attribute::fill>) {
            return 2;
        } else if constexpr (std::is_same_v<Tag, tag::attribute::color>) {
            return 4;
        } else if constexpr (std::is_same_v<Tag, tag::attribute::display>) {
            return 8;
        } else if constexpr (std::is_same_v<Tag, tag::attribute::visibility>) {
            return 16;
        } else {
            return 0;
        }
    }

    // The pen of the element's outline, or -1 when nothing of it is painted.
    int32_t Pen() const {
        // The stroke decides when there is one, otherwise the fill. A shape with no paint
        // attributes at all therefore has its outline drawn with the pen for black, and one with
        // both set to none gives -1.
        const Paint& p = stroke_.kind != PaintKind::None ? stroke_ : fill_;
        switch (p.kind) {
            case PaintKind::None:
                return -1;
            case PaintKind::Colour:
                return run_->pens.PenFor(p.rgb);
            case PaintKind::CurrentColour:
                return run_->pens.PenFor(colour_);
            case PaintKind::Other:
                break;
        }
        return run_->pens.otherPen;
    }

    SvgRun* run_;
    Affine ctm_;
    length_factory_type lengths_;
    // SVG's initial values: no stroke, black fill.
    Paint stroke_{PaintKind::None, 0};
    Paint fill_{PaintKind::Colour, 0};
    uint32_t colour_ = 0;
    bool displayNone_ = false;
    bool hidden_ = false;
    uint8_t styled_ = 0;
    double refWidth_ = 0.0;
    double refHeight_ = 0.0;
};

// A shape: its outline is collected in its own coordinates while the attributes are read, and
// drawn when the element ends, when transform and paint are known.
class ShapeContext : public BaseContext {
  public:
    ShapeContext(const BaseContext& parent, const xmlNode* element)
        : BaseContext(parent, element), element_(element) {}

    // The path calls record and draw nothing, because a transform or stroke attribute may still
    // follow the path data. Rectangles, circles and the other basic shapes arrive through these
    // calls too, since this class takes no attributes such as cx or r. start_ is remembered for
    // closing the subpath.
    void path_move_to(double x, double y, tag::coordinate::absolute) {
        Add(Segment::Move, {x, y});
        start_ = {x, y};
        at_ = start_;
    }
    void path_line_to(double x, double y, tag::coordinate::absolute) {
        Add(Segment::Line, {x, y});
        at_ = {x, y};
    }
    void path_quadratic_bezier_to(double x1, double y1, double x, double y,
                                  tag::coordinate::absolute) {
        Add(Segment::Quadratic, {x1, y1, x, y});
        at_ = {x, y};
    }
    void path_cubic_bezier_to(double x1, double y1, double x2, double y2, double x, double y,
                              tag::coordinate::absolute) {
        Add(Segment::Cubic, {x1, y1, x2, y2, x, y});
        at_ = {x, y};
    }
    void path_elliptical_arc_to(double rx, double ry, double rotation, bool largeArc, bool sweep,
                                double x, double y, tag::coordinate::absolute) {
        Add(Segment::Arc, {rx, ry, rotation, largeArc ? 1.0 : 0.0, sweep ? 1.0 : 0.0, x, y});
        at_ = {x, y};
    }
    // Closing is stored as an ordinary line back to the subpath's start: M 0,0 L 10,0 L 10,10 Z
    // yields four points, the last equal to the first. Segments that follow without a new move
    // then continue from that start.
    void path_close_subpath() {
        Add(Segment::Line, {start_.x, start_.y});
        at_ = start_;
    }
    void path_exit() {}

    void on_exit_element();

  private:
    enum class Segment : uint8_t { Move, Line, Quadratic, Cubic, Arc };

    // Two parallel streams: one kind per segment and its numbers in a flat list, 2 for a move or
    // line, 4 for a quadratic, 6 for a cubic and 7 for an arc. on_exit_element must advance by
    // these same amounts, or each later segment reads the wrong numbers.
    void Add(Segment s, std::initializer_list<double> values) {
        kinds_.push_back(s);
        numbers_.insert(numbers_.end(), values.begin(), values.end());
    }
    void Flush();
    void AppendArc(Vec2 from, const double* v);

    const xmlNode* element_;
    std::vector<Segment> kinds_;
    std::vector<double> numbers_;
    std::vector<Vec2> points_;
    Vec2 start_, at_;
};

void ShapeContext::on_exit_element() {
    run_->current = element_;
    const int32_t pen = Pen();
    // Tested before SelectPen, so a shape that draws nothing does not touch the sink.
    if (displayNone_ || hidden_ || pen < 0 || kinds_.empty()) {
        return;
    }
    run_->sink.SelectPen(pen);
    const double* v = numbers_.data();
    // The current point in the shape's own coordinates, while points_ holds mapped ones. Arcs need
    // it unmapped, because their radii and rotation are given in those coordinates.
    Vec2 at;
    points_.clear();
    for (Segment s : kinds_) {
        switch (s) {
            case Segment::Move:
                // A move ends the previous subpath, which goes out as a polyline of its own. At
                // the first move points_ is still empty; the last subpath is sent after the loop.
                Flush();
                at = {v[0], v[1]};
                points_.push_back(ctm_.Apply(at));
                v += 2;
                break;
            case Segment::Line:
                at = {v[0], v[1]};
                points_.push_back(ctm_.Apply(at));
                v += 2;
                break;
            case Segment::Quadratic:
                // The control points are mapped before flattening, so the chord tolerance is
                // measured in plot units whatever the scale. This is exact, since an affine map of
                // a Bezier curve is the Bezier curve of the mapped control points.
                AppendQuadratic(ctm_.Apply(at), ctm_.Apply({v[0], v[1]}), ctm_.Apply({v[2], v[3]}),
                                points_);
                at = {v[2], v[3]};
                v += 4;
                break;
            case Segment::Cubic:
                AppendCubic(ctm_.Apply(at), ctm_.Apply({v[0], v[1]}), ctm_.Apply({v[2], v[3]}),
                            ctm_.Apply({v[4], v[5]}), points_);
                at = {v[4], v[5]};
                v += 6;
                break;
            case Segment::Arc:
                AppendArc(at, v);
                at = {v[5], v[6]};
                v += 7;
                break;
        }
    }
    Flush();
}

// Hands the collected points to the sink and empties the list for the next subpath. A refusal by
// the sink ends the whole import, with the sink's reason behind the element's line and name.
void ShapeContext::Flush() {
    if (!run_->sink.AddPolyline(points_)) {
        throw SvgError{ReadBadSize, ElementText(element_) + run_->sink.Failure()};
    }
    points_.clear();
}

// An arc given by its end points, turned into centre and angles the way SVG defines its arcs
// describes (radii too small for the end points are scaled up).
void ShapeContext::AppendArc(Vec2 from, const double* v) {
    double rx = std::fabs(v[0]);
    double ry = std::fabs(v[1]);
    // Whole turns are dropped first: the angle in radians of a rotation near the largest number
    // would overflow.
    const double phi = std::fmod(v[2], 360.0) * kPi / 180.0;
    const bool largeArc = v[3] != 0.0;
    const bool sweep = v[4] != 0.0;
    const Vec2 to{v[5], v[6]};
    if (rx == 0.0 || ry == 0.0 || (from.x == to.x && from.y == to.y)) {
        points_.push_back(ctm_.Apply(to));
        return;
    }
    const double cs = std::cos(phi), sn = std::sin(phi);
    const double dx = (from.x - to.x) / 2.0, dy = (from.y - to.y) / 2.0;
    const double x1 = cs * dx + sn * dy;
    const double y1 = -sn * dx + cs * dy;
    const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    // Radii so small that their squares underflow are scaled up all the same.
    const double grow = std::isfinite(lambda) ? std::sqrt(lambda) : std::hypot(x1 / rx, y1 / ry);
    if (grow > 1.0) {
        rx *= grow;
        ry *= grow;
    }
    // An arc wider than the range of coordinates cannot be followed: its centre and angles are
    // lost in rounding (or in overflow), and what it drew would be out of range or nothing.
    if (!(std::max(rx, ry) * ctm_.MaxScale() <= kMaxImportCoordinate)) {
        throw SvgError{ReadBadSize, ElementText(element_) +
                                        PickText("圆弧半径超出范围", "arc radius out of range")};
    }
    const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    double coef = den == 0.0 ? 0.0 : std::sqrt(std::max(0.0, num / den));
    if (largeArc == sweep) {
        coef = -coef;
    }
    const double cxp = coef * rx * y1 / ry;
    const double cyp = -coef * ry * x1 / rx;
    const Vec2 c{cs * cxp - sn * cyp + (from.x + to.x) / 2.0,
                 sn * cxp + cs * cyp + (from.y + to.y) / 2.0};
    const double t0 = std::atan2((y1 - cyp) / ry, (x1 - cxp) / rx);
    const double t1 = std::atan2((-y1 - cyp) / ry, (-x1 - cxp) / rx);
    double delta = t1 - t0;
    if (sweep && delta < 0.0) {
        delta += 2 * kPi;
    } else if (!sweep && delta > 0.0) {
        delta -= 2 * kPi;
    }
    AppendEllipticArc(ctm_, c, rx, ry, phi, t0, delta, points_);
    points_.back() = ctm_.Apply(to);
}

// Collects the reference and placement of a `use` and draws its target when the element ends. Its
// own set overloads would hide the inherited ones, so those are brought in by the using
// declaration; without it paint and display on a `use` would not reach BaseContext.
class UseContext : public BaseContext {
  public:
    UseContext(const BaseContext& parent, const xmlNode* element)
        : BaseContext(parent, element), element_(element) {}

    using BaseContext::set;
    template <class Iri>
    void set(tag::attribute::xlink::href, tag::iri_fragment, const Iri& fragment) {
        href_.assign(boost::begin(fragment), boost::end(fragment));
    }
    // A reference that is not a fragment of this document leaves href_ empty, and on_exit_element
    // then draws nothing.
    template <class Iri>
    void set(tag::attribute::xlink::href, const Iri&) {}
    void set(tag::attribute::x, double v) { x_ = v; }
    void set(tag::attribute::y, double v) { y_ = v; }
    // Stored in the base class, so the copy handed to the target carries the size to
    // get_reference_viewport_size.
    void set(tag::attribute::width, double v) { refWidth_ = v; }
    void set(tag::attribute::height, double v) { refHeight_ = v; }

    void on_exit_element();

  private:
    const xmlNode* element_;
    std::string href_;
    double x_ = 0.0;
    double y_ = 0.0;
};

// Chooses the context type for a child element at compile time from its tag: shapes, `use`, and
// BaseContext for the rest. The factory builds it on the stack from the parent context and the XML
// node, which is why the three classes share that constructor signature.
struct ChildContexts {
    template <class Parent, class ElementTag, class Enable = void>
    struct apply {
        using type = svgpp::factory::context::on_stack_with_xml_element<BaseContext>;
    };
    template <class Parent>
    struct apply<Parent, tag::element::use_> {
        using type = svgpp::factory::context::on_stack_with_xml_element<UseContext>;
    };
    template <class Parent, class ElementTag>
    struct apply<Parent, ElementTag,
                 typename boost::enable_if<
                     boost::mpl::has_key<svgpp::traits::shape_elements, ElementTag>>::type> {
        using type = svgpp::factory::context::on_stack_with_xml_element<ShapeContext>;
    };
};

// The attributes of an element are read in the order they are written, which spares a pass over
// every attribute the library knows for each element. CSS says a style declaration hides the
// presentation attribute of the same property, whichever comes first: a value from the style
// attribute is noted, and the presentation attribute of a noted property is passed over. An
// inherited property set to inherit keeps what the element took from its parent.
template <class Context>
struct StyleOverAttributes {
    // The property is noted before the value is looked at, so a style declaration of inherit
    // blocks the presentation attribute as well.
    template <class Tag, class... Args>
    static void set(Context& c, Tag t, const tag::source::css&, const Args&... args) {
        c.NoteStyled(t);
        Forward(c, t, args...);
    }
    template <class Tag, class... Args>
    static void set(Context& c, Tag t, const tag::source::attribute&, const Args&... args) {
        if (!c.Styled(t)) {
            Forward(c, t, args...);
        }
    }

  private:
    template <class Tag, class First, class... Rest>
    static void Forward(Context& c, Tag t, const First& first, const Rest&... rest) {
        // The parent's value is already in the context through the copy, so nothing needs setting.
        // display is not an inherited property, so its inherit goes on to the general overload and
        // means displayed, which fits because children of an undisplayed parent are not visited.
        if constexpr (std::is_same_v<First, tag::value::inherit> &&
                      svgpp::traits::inherited_property<Tag>::value) {
            return;
        } else {
            c.set(t, first, rest...);
        }
    }
};

template <class Context>
struct TraversalControl {
    // Stops at an undisplayed element's content only. Its on_exit_element tests the flag for
    // itself.
    static bool proceed_to_element_content(const BaseContext& c) { return !c.DisplayNone(); }
    static bool proceed_to_next_child(const BaseContext&) { return true; }
    template <class XmlElement>
    static bool process_child(const BaseContext&, const XmlElement&) {
        return true;
    }
};

// Unknown and misplaced elements and attributes (editors add their own) are passed over; a
// value that cannot be read is an error.
template <class Context>
struct LenientErrors : svgpp::policy::error::raise_exception<Context> {
    // Returning true tells the library to carry on. Errors not overridden here keep the base
    // policy's behaviour and throw, and ImportSvg reports them with the current element.
    template <class XmlElement, class Name>
    static bool unknown_element(const Context&, const XmlElement&, const Name&) {
        return true;
    }
    template <class... A>
    static bool unknown_attribute(const Context&, const A&...) {
        return true;
    }
    template <class... A>
    static bool unexpected_attribute(const Context&, const A&...) {
        return true;
    }
    // A `use` without a reference thus goes on with an empty href_ and draws nothing.
    template <class AttributeTag>
    static bool required_attribute_not_found(const Context&, AttributeTag) {
        return true;
    }
    template <class XmlElement>
    static bool unexpected_element(const Context&, const XmlElement&) {
        return true;
    }
};

using DrawnElements =
    boost::mpl::set<tag::element::svg, tag::element::g, tag::element::switch_, tag::element::a,
                    tag::element::use_, tag::element::path, tag::element::rect,
                    tag::element::circle, tag::element::ellipse, tag::element::line,
                    tag::element::polyline, tag::element::polygon>::type;
// What `use` may draw: a symbol too, and no link (the library wants to know a link's parent).
using ReferencedElements =
    boost::mpl::set<tag::element::svg, tag::element::g, tag::element::switch_, tag::element::symbol,
                    tag::element::use_, tag::element::path, tag::element::rect,
                    tag::element::circle, tag::element::ellipse, tag::element::line,
                    tag::element::polyline, tag::element::polygon>::type;

using ReadAttributes = boost::mpl::fold<
    boost::mpl::protect<boost::mpl::joint_view<svgpp::traits::shapes_attributes_by_element,
                                               svgpp::traits::viewport_attributes>>,
    boost::mpl::set<tag::attribute::transform, tag::attribute::stroke, tag::attribute::fill,
                    tag::attribute::color, tag::attribute::display, tag::attribute::visibility,
                    boost::mpl::pair<tag::element::use_, tag::attribute::xlink::href>>::type,
    boost::mpl::insert<boost::mpl::_1, boost::mpl::_2>>::type;

// Attributes in the order written; the style attribute is parsed (see StyleOverAttributes).
struct AttributesInOrder : svgpp::policy::attribute_traversal::default_policy {
    static const bool css_hides_presentation_attribute = false;
};

}  // namespace
}  // namespace quorlax

namespace svgpp::policy::value_events {
// The library looks the policy up by the exact context type, so the derived contexts do not
// inherit this one and each needs its own. The specialisations have to stand before the traversal
// below is first instantiated.
template <>
struct default_policy<quorlax::BaseContext> : quorlax::StyleOverAttributes<quorlax::BaseContext> {};
template <>
struct default_policy<quorlax::ShapeContext> : quorlax::StyleOverAttributes<quorlax::ShapeContext> {
};
template <>
struct default_policy<quorlax::UseContext> : quorlax::StyleOverAttributes<quorlax::UseContext> {};
}  // namespace svgpp::policy::value_events

// Viewports (svg and symbol elements, which take the base context) become transforms.
template <>
struct svgpp::policy::viewport::by_context<quorlax::BaseContext> {
    using type = svgpp::policy::viewport::as_transform;
};

namespace quorlax {
namespace {

using Traversal = svgpp::document_traversal<
    svgpp::processed_elements<DrawnElements>, svgpp::processed_attributes<ReadAttributes>,
    svgpp::attribute_traversal_policy<AttributesInOrder>, svgpp::context_factories<ChildContexts>,
    svgpp::length_policy<svgpp::policy::length::forward_to_method<BaseContext>>,
    svgpp::error_policy<LenientErrors<BaseContext>>,
    svgpp::document_traversal_control_policy<TraversalControl<BaseContext>>>;

// Runs at the end of the element, when href, x, y and transform are known in whatever order they
// were written. A reference to an id the document lacks is skipped without an error, and
// UseCounter counts it as nothing.
void UseContext::on_exit_element() {
    run_->current = element_;
    if (displayNone_ || href_.empty()) {
        return;
    }
    const auto found = run_->ids.find(href_);
    if (found == run_->ids.end()) {
        return;
    }
    const xmlNode* target = found->second;
    if (std::find(run_->useChain.begin(), run_->useChain.end(), target) != run_->useChain.end()) {
        throw SvgError{ReadBadFormat,
                       ElementText(element_) +
                           PickText("use 引用循环：#", "use refers back to itself: #") + href_};
    }
    // The chain may hold 32 targets; a 33rd is refused. UseCounter returns a stored count without
    // looking at the depth again, so for a target met again further down this check on the live
    // chain is the one that applies.
    if (run_->useChain.size() >= static_cast<size_t>(kMaxNesting)) {
        throw SvgError{ReadBadFormat,
                       ElementText(element_) + PickText("use 嵌套过深", "use nested too deep")};
    }
    run_->useChain.push_back(target);
    // A plain copy of the base part: the target inherits this element's paint, transform and size,
    // and the copy is not counted as another element. The shift by x and y comes after the
    // element's own transform attribute.
    BaseContext referenced(*this);
    referenced.transform_translate(x_, y_);
    Traversal::load_referenced_element<
        svgpp::referencing_element<tag::element::use_>,
        svgpp::expected_elements<ReferencedElements>,
        svgpp::processed_elements<ReferencedElements>>::load(const_cast<xmlNode*>(target),
                                                             referenced);
    // Lets a later sibling use the same target again. An exception skips this, but then the import
    // has ended and the chain is not used further.
    run_->useChain.pop_back();
}

// Indexes the siblings from node onwards and everything below them, including what lies in defs,
// since `use` mostly points there. Text elements are counted unless a defs or symbol encloses
// them.
void CollectIds(xmlNode* node, std::unordered_map<std::string, xmlNode*>& ids, size_t& texts,
                bool inDefs) {
    for (xmlNode* n = node; n != nullptr; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) {
            continue;
        }
        if (xmlChar* id = xmlGetProp(n, BAD_CAST "id")) {
            // try_emplace keeps the first element in document order when an id occurs twice. The
            // string from xmlGetProp is a copy and has to be freed here.
            ids.try_emplace(reinterpret_cast<const char*>(id), n);
            xmlFree(id);
        }
        const std::string name = reinterpret_cast<const char*>(n->name);
        if (name == "text" && !inDefs) {
            ++texts;
        }
        CollectIds(n->children, ids, texts, inDefs || name == "defs" || name == "symbol");
    }
}

// The elements drawing the document would visit, `use` references followed; refuses a `use`
// that leads back to itself and `use` nested too deep, before anything is drawn.
class UseCounter {
  public:
    explicit UseCounter(const std::unordered_map<std::string, xmlNode*>& ids) : ids_(ids) {}

    // A double because `use` multiplies: ten references on each of 32 levels make about 10^32
    // elements, far beyond a 64-bit integer. depth counts the `use` references followed so far,
    // not the nesting of elements.
    double Count(const xmlNode* first, int depth) {
        double n = 0.0;
        for (const xmlNode* node = first; node != nullptr; node = node->next) {
            if (node->type != XML_ELEMENT_NODE) {
                continue;
            }
            n += 1.0 + Count(node->children, depth);
            if (xmlStrcmp(node->name, BAD_CAST "use") == 0) {
                n += Referenced(node, depth);
            }
        }
        return n;
    }

  private:
    // What one `use` adds: its target plus the target's content. A group of three paths gives 4
    // each time it is referenced. Results are stored by target, so each target's subtree is walked
    // once however often it is used. A target that is itself a `use` has its own reference
    // followed here, because Count sees only its children.
    double Referenced(const xmlNode* use, int depth) {
        xmlChar* href = xmlGetNsProp(use, BAD_CAST "href", BAD_CAST "http://www.w3.org/1999/xlink");
        if (href == nullptr) {
            return 0.0;
        }
        std::string ref = reinterpret_cast<const char*>(href);
        xmlFree(href);
        if (ref.empty() || ref[0] != '#') {
            return 0.0;
        }
        const auto found = ids_.find(ref.substr(1));
        if (found == ids_.end()) {
            return 0.0;
        }
        const xmlNode* target = found->second;
        if (const auto known = counted_.find(target); known != counted_.end()) {
            if (known->second < 0.0) {
                throw SvgError{ReadBadFormat,
                               ElementText(use) +
                                   PickText("use 引用循环：", "use refers back to itself: ") + ref};
            }
            return known->second;
        }
        if (depth + 1 > kMaxNesting) {
            throw SvgError{ReadBadFormat,
                           ElementText(use) + PickText("use 嵌套过深", "use nested too deep")};
        }
        // Marks the target as being counted. Meeting the negative value again further down means
        // the references have come back to it; the real count replaces it afterwards.
        counted_[target] = -1.0;
        // The target itself and what it holds.
        const double n =
            1.0 + Count(target->children, depth + 1) +
            (xmlStrcmp(target->name, BAD_CAST "use") == 0 ? Referenced(target, depth + 1) : 0.0);
        counted_[target] = n;
        return n;
    }

    const std::unordered_map<std::string, xmlNode*>& ids_;
    std::unordered_map<const xmlNode*, double> counted_;
};

// Reads one number from a null-terminated list and moves s past it: "0 0,200 100" gives 0, 0, 200
// and 100 in four calls. When no number follows, the result is NaN and s stays there, so further
// calls give NaN too.
double Number(const char*& s) {
    while (*s == ' ' || *s == ',' || *s == '\t' || *s == '\n' || *s == '\r') {
        ++s;
    }
    char* end = nullptr;
    const double v = std::strtod(s, &end);
    if (end == s) {
        return NAN;
    }
    s = end;
    return v;
}

// An outermost svg without an absolute size takes its viewBox's size in px, as editors and
// browsers do, instead of a percentage of a window it does not have.
void SizeRootFromViewBox(xmlNode* root) {
    xmlChar* viewBox = xmlGetProp(root, BAD_CAST "viewBox");
    if (viewBox == nullptr) {
        return;
    }
    const char* s = reinterpret_cast<const char*>(viewBox);
    // The first two numbers are the viewBox's origin; they are read to step past them.
    Number(s);
    Number(s);
    const double w = Number(s);
    const double h = Number(s);
    // Freed only after the last number has been read, since s points into this string.
    xmlFree(viewBox);
    // Written as a negation so that NaN from a short or unreadable viewBox is rejected as well;
    // the root then keeps the size it has.
    if (!(w > 0.0 && h > 0.0)) {
        return;
    }
    for (const auto& [attr, value] : {std::pair{"width", w}, std::pair{"height", h}}) {
        xmlChar* given = xmlGetProp(root, BAD_CAST attr);
        // Width and height are judged separately. With viewBox "0 0 200 100", width="100%" and
        // height="50mm", the width becomes 200 and the height stays 50mm.
        const bool relative =
            given == nullptr ||
            std::string(reinterpret_cast<char*>(given)).find('%') != std::string::npos;
        if (given != nullptr) {
            xmlFree(given);
        }
        if (relative) {
            xmlSetProp(root, BAD_CAST attr, BAD_CAST std::to_string(value).c_str());
        }
    }
}

xmlParserInputPtr NoExternalEntities(const char*, const char*, xmlParserCtxtPtr) {
    return nullptr;
}

// Parsing never reaches outside the file: no network, no external entities or DTDs; entities
// are expanded by the parser, whose expansion limits then apply. White space between elements
// is not kept: a drawing of many small elements would otherwise hold as many text nodes.
constexpr int kXmlOptions = XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOERROR |
                            XML_PARSE_NOWARNING | XML_PARSE_BIG_LINES | XML_PARSE_NOBLANKS |
                            XML_PARSE_COMPACT;

void Silent(void*, const char*, ...) {}

void InitLibxml() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        // This setting holds for the whole process, so other libxml2 users in it get no external
        // entities either.
        xmlSetExternalEntityLoader(NoExternalEntities);
    });
    // Errors are reported with the drawing's reason, not printed; libxml2 keeps this handler per
    // thread.
    xmlSetGenericErrorFunc(nullptr, Silent);
}

struct DocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
struct CtxtFree {
    void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};

std::string XmlErrorText(const xmlError* e) {
    std::string message = e != nullptr && e->message != nullptr ? e->message : "";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
        message.pop_back();
    }
    return PickText("第 ", "line ") + std::to_string(e != nullptr ? e->line : 0) +
           PickText(" 行：XML 错误：", ": XML error: ") + message;
}

// Where the markup of a document lies, found by its delimiters alone before libxml2 is given the
// document: libxml2 takes time growing with the square of an element's attributes (it compares
// each with all before it while reading the tag, and appends each to the end of a list), so a
// tag of a hundred thousand would hold it for minutes. The text must be in UTF-8 or another
// encoding that keeps ASCII as it is.
struct MarkupSurvey {
    // The name of the first element (without its prefix), empty when there is none.
    std::string_view firstElement;
    // Where the first element with more attributes than the limit starts, else npos. The
    // internal subset of a DOCTYPE counts as one element: an entity's value may hold tags.
    size_t crowdedAt = std::string_view::npos;
};

// Past the end of a tag, counting the '=' outside quoted values (each attribute has one).
size_t EndOfTag(std::string_view s, size_t i, size_t& equals) {
    while ((i = s.find_first_of("\"'=>", i)) != std::string_view::npos) {
        const char c = s[i];
        if (c == '>') {
            return i + 1;
        }
        if (c == '=') {
            ++equals;
            ++i;
        } else {
            const size_t close = s.find(c, i + 1);
            i = close == std::string_view::npos ? s.size() : close + 1;
        }
    }
    return s.size();
}

// Past the end of a DOCTYPE (or another declaration), counting every '=' and character reference
// in it, quoted or not: an entity's value may spell a tag's '=' as "&#61;".
size_t EndOfDeclaration(std::string_view s, size_t i, size_t& equals) {
    int depth = 0;
    while ((i = s.find_first_of("\"'[]<>=&", i)) != std::string_view::npos) {
        const std::string_view rest = s.substr(i);
        if (rest.starts_with("<!--") || rest.starts_with("<?")) {
            const size_t end = s.find(rest[1] == '!' ? "-->" : "?>", i + 2);
            i = end == std::string_view::npos ? s.size() : end + 2;
            continue;
        }
        switch (s[i]) {
            case '"':
            case '\'': {
                const size_t close = s.find(s[i], i + 1);
                const std::string_view quoted =
                    s.substr(i + 1, close == std::string_view::npos ? s.npos : close - i - 1);
                equals += static_cast<size_t>(std::count(quoted.begin(), quoted.end(), '='));
                for (size_t at = quoted.find("&#"); at != std::string_view::npos;
                     at = quoted.find("&#", at + 2)) {
                    ++equals;
                }
                i = close == std::string_view::npos ? s.size() : close + 1;
                continue;
            }
            case '[':
                ++depth;
                break;
            case ']':
                --depth;
                break;
            case '>':
                if (depth <= 0) {
                    return i + 1;
                }
                break;
            case '=':
                ++equals;
                break;
            case '&':
                equals += rest.starts_with("&#") ? 1 : 0;
                break;
            default:
                break;
        }
        ++i;
    }
    return s.size();
}

constexpr std::pair<std::string_view, std::string_view> kPassedOver[] = {
    {"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}, {"</", ">"}};

MarkupSurvey SurveyMarkup(std::string_view s) {
    MarkupSurvey out;
    bool seenElement = false;
    size_t i = 0;
    const auto skipPast = [&](size_t from, std::string_view end) {
        const size_t at = s.find(end, from);
        return at == std::string_view::npos ? s.size() : at + end.size();
    };
    while ((i = s.find('<', i)) != std::string_view::npos) {
        const size_t start = i;
        const std::string_view rest = s.substr(i);
        size_t equals = 0;
        // Comments, character data, processing instructions and end tags hold no attributes.
        const auto passed = std::find_if(std::begin(kPassedOver), std::end(kPassedOver),
                                         [&](const auto& p) { return rest.starts_with(p.first); });
        if (passed != std::end(kPassedOver)) {
            i = skipPast(i + passed->first.size(), passed->second);
            continue;
        }
        if (rest.starts_with("<!")) {
            i = EndOfDeclaration(s, i + 2, equals);
        } else {
            if (!seenElement) {
                seenElement = true;
                const size_t end = s.find_first_of(" \t\r\n/>", i + 1);
                std::string_view name =
                    s.substr(i + 1, end == std::string_view::npos ? s.npos : end - i - 1);
                if (const size_t colon = name.find(':'); colon != std::string_view::npos) {
                    name.remove_prefix(colon + 1);
                }
                out.firstElement = name;
            }
            i = EndOfTag(s, i + 1, equals);
        }
        if (equals > kMaxSvgAttributes) {
            out.crowdedAt = start;
            return out;
        }
    }
    return out;
}

// The document in UTF-8, as libxml2 would read it: its first bytes (a byte order mark, UTF-16)
// and its XML declaration tell the encoding, which libxml2 is asked for by reading the
// declaration alone. utf8 is left empty when the bytes are UTF-8 already (or the Latin-1 libxml2
// falls back to, which keeps ASCII as it is). False, with why set, when the declaration cannot
// be read or the text does not match its encoding.
bool DocumentInUtf8(std::string_view bytes, std::string& utf8, std::string& why) {
    utf8.clear();
    if (bytes.empty()) {
        return true;
    }
    // The declaration comes first, within the head the format is told by; the parser is given
    // no more, so that a broken declaration (after which libxml2 goes on without reporting)
    // costs little.
    constexpr size_t kDeclarationBytes = 65536;
    const int head = static_cast<int>(std::min(bytes.size(), kDeclarationBytes));
    std::unique_ptr<xmlParserCtxt, CtxtFree> ctxt(xmlCreateMemoryParserCtxt(bytes.data(), head));
    if (!ctxt || ctxt->sax == nullptr) {
        why = TooMuchDrawingText();
        return false;
    }
    xmlCtxtUseOptions(ctxt.get(), kXmlOptions);
    bool declared = false;
    *ctxt->sax = xmlSAXHandler{};
    ctxt->sax->initialized = XML_SAX2_MAGIC;
    ctxt->sax->startDocument = [](void* c) { xmlStopParser(static_cast<xmlParserCtxt*>(c)); };
    ctxt->userData = ctxt.get();
    xmlParseDocument(ctxt.get());
    // Past a broken declaration the parser goes on and may make a document of its own for the
    // entities it meets; the context does not free it.
    if (ctxt->myDoc != nullptr) {
        xmlFreeDoc(ctxt->myDoc);
        ctxt->myDoc = nullptr;
    }
    // The parser stops in startDocument, which it calls only once the declaration is read.
    declared = ctxt->instate == XML_PARSER_EOF && ctxt->wellFormed != 0;
    if (!declared) {
        const xmlError* e = xmlCtxtGetLastError(ctxt.get());
        why = XmlErrorText(e);
        return false;
    }
    const xmlCharEncodingHandler* used =
        ctxt->input != nullptr && ctxt->input->buf != nullptr ? ctxt->input->buf->encoder : nullptr;
    if (used == nullptr || used->name == nullptr) {
        return true;
    }
    xmlCharEncodingHandler* handler = xmlFindCharEncodingHandler(used->name);
    std::unique_ptr<xmlBuffer, void (*)(xmlBuffer*)> in(xmlBufferCreate(), xmlBufferFree);
    std::unique_ptr<xmlBuffer, void (*)(xmlBuffer*)> out(xmlBufferCreate(), xmlBufferFree);
    int n = -1;
    if (handler != nullptr && in && out &&
        xmlBufferAdd(in.get(), reinterpret_cast<const xmlChar*>(bytes.data()),
                     static_cast<int>(bytes.size())) == 0) {
        n = xmlCharEncInFunc(handler, out.get(), in.get());
    }
    if (handler != nullptr) {
        xmlCharEncCloseFunc(handler);
    }
    if (n < 0 || xmlBufferLength(in.get()) != 0 || xmlBufferLength(out.get()) == 0) {
        why = std::string(PickText("第 1 行：XML 错误：文字与其编码 ",
                                   "line 1: XML error: the text is not in ")) +
              used->name + PickText(" 不符", " as declared");
        return false;
    }
    utf8.assign(reinterpret_cast<const char*>(xmlBufferContent(out.get())),
                static_cast<size_t>(xmlBufferLength(out.get())));
    if (utf8.starts_with("\xEF\xBB\xBF")) {
        utf8.erase(0, 3);
    }
    return true;
}

// A root svg element in no namespace at all is read as SVG: its elements of no namespace are
// put in SVG's, which the traversal asks for.
void PutInSvgNamespace(xmlNode* root) {
    if (root->ns != nullptr) {
        return;
    }
    xmlNs* svg = xmlNewNs(root, BAD_CAST "http://www.w3.org/2000/svg", nullptr);
    if (svg == nullptr) {
        return;
    }
    std::vector<xmlNode*> pending{root};
    while (!pending.empty()) {
        xmlNode* n = pending.back();
        pending.pop_back();
        for (; n != nullptr; n = n->next) {
            if (n->type == XML_ELEMENT_NODE) {
                if (n->ns == nullptr) {
                    n->ns = svg;
                }
                if (n->children != nullptr) {
                    pending.push_back(n->children);
                }
            }
        }
    }
}

}  // namespace

bool LooksLikeSvg(std::string_view bytes) {
    // The reader sees the head of the document, enough for any usual prolog; its time grows
    // with the square of the first element's attributes.
    constexpr size_t kHeadBytes = 65536;
    const std::string_view whole = bytes;
    bytes = bytes.substr(0, kHeadBytes);
    size_t i = 0;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        i = 3;
    }
    while (i < bytes.size() &&
           (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n')) {
        ++i;
    }
    // UTF-16 opens with its byte order mark, which the reader below reads.
    const bool utf16 = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
    if (!utf16 && (i >= bytes.size() || bytes[i] != '<')) {
        return false;
    }
    InitLibxml();
    xmlTextReaderPtr reader =
        xmlReaderForMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (reader == nullptr) {
        return false;
    }
    int found = -1;
    while (xmlTextReaderRead(reader) == 1) {
        if (xmlTextReaderNodeType(reader) == XML_READER_TYPE_ELEMENT) {
            const xmlChar* name = xmlTextReaderConstLocalName(reader);
            found = name != nullptr && xmlStrcmp(name, BAD_CAST "svg") == 0 ? 1 : 0;
            break;
        }
    }
    xmlFreeTextReader(reader);
    if (found >= 0) {
        return found == 1;
    }
    // A prolog the reader refuses (a broken DOCTYPE, say) still makes an SVG document, to be
    // refused by the parser with its reason: the first tag that opens an element decides.
    for (size_t at = bytes.find('<', i); at != std::string_view::npos;
         at = bytes.find('<', at + 1)) {
        const char next = at + 1 < bytes.size() ? bytes[at + 1] : '\0';
        if (next == '?' || next == '!') {
            continue;
        }
        size_t end = at + 1;
        while (end < bytes.size() && bytes[end] != ' ' && bytes[end] != '>' && bytes[end] != '/' &&
               bytes[end] != '\t' && bytes[end] != '\r' && bytes[end] != '\n') {
            ++end;
        }
        std::string_view name = bytes.substr(at + 1, end - at - 1);
        if (const size_t colon = name.find(':'); colon != std::string_view::npos) {
            name.remove_prefix(colon + 1);
        }
        return name == "svg";
    }
    // A prolog longer than the head (comments, a DOCTYPE with many entities): the first element
    // is found past it by the markup's delimiters.
    if (whole.size() <= bytes.size()) {
        return false;
    }
    std::string utf8, why;
    const bool converted = DocumentInUtf8(whole, utf8, why) && !utf8.empty();
    return SurveyMarkup(converted ? std::string_view(utf8) : whole).firstElement == "svg";
}

ReadOutcome ImportSvg(std::string_view bytes, const ColourPenTable& pens,
                      const PlotReadOptions& options, HpglRecordList& records) {
    InitLibxml();
    std::string utf8;
    if (std::string why; !DocumentInUtf8(bytes, utf8, why)) {
        return RefusedOutcome(ReadBadFormat, std::move(why));
    }
    const std::string_view text = utf8.empty() ? bytes : std::string_view(utf8);
    if (const size_t at = SurveyMarkup(text).crowdedAt; at != std::string_view::npos) {
        const auto line =
            1 + std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(at), '\n');
        return RefusedOutcome(
            ReadBadSize, PickText("第 ", "line ") + std::to_string(line) +
                             PickText(" 行：元素的属性多于 ", ": an element with more than ") +
                             std::to_string(kMaxSvgAttributes) + PickText(" 个", " attributes"));
    }
    std::unique_ptr<xmlParserCtxt, CtxtFree> ctxt(xmlNewParserCtxt());
    if (!ctxt) {
        return RefusedOutcome(ReadBadSize, TooMuchDrawingText());
    }
    // Text turned to UTF-8 above is read as such, whatever its declaration says.
    std::unique_ptr<xmlDoc, DocFree> doc(xmlCtxtReadMemory(
        ctxt.get(), text.data(), static_cast<int>(text.size()), nullptr,
        utf8.empty() ? nullptr : "UTF-8", kXmlOptions | (utf8.empty() ? 0 : XML_PARSE_IGNORE_ENC)));
    if (!doc || ctxt->wellFormed == 0) {
        return RefusedOutcome(ReadBadFormat, XmlErrorText(xmlCtxtGetLastError(ctxt.get())));
    }
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (root == nullptr || xmlStrcmp(root->name, BAD_CAST "svg") != 0) {
        return RefusedOutcome(ReadBadFormat,
                              PickText("根元素不是 svg", "the root element is not svg"));
    }
    PutInSvgNamespace(root);
    SizeRootFromViewBox(root);
    DrawingSink sink(records, options);
    SvgRun run{sink, pens, {}, {}, nullptr, 0, false};
    size_t texts = 0;
    CollectIds(root, run.ids, texts, false);
    try {
        if (UseCounter(run.ids).Count(root, 0) > static_cast<double>(kMaxDrawnEntities)) {
            throw SvgError{ReadBadSize, TooMuchDrawingText()};
        }
        BaseContext context(run);
        Traversal::load_document(root, context);
    } catch (const SvgError& e) {
        records.Clear();
        return RefusedOutcome(e.status, e.reason);
    } catch (const std::bad_alloc&) {
        records.Clear();
        return RefusedOutcome(ReadBadSize, TooMuchDrawingText());
    } catch (const std::exception& e) {
        records.Clear();
        return RefusedOutcome(ReadBadFormat, ElementText(run.current) + e.what());
    }
    ReadOutcome outcome;
    if (texts > 0) {
        outcome.notice =
            std::to_string(texts) + PickText(" 个文字元素未转换（SVG 文字不切割）",
                                             " text elements not converted (SVG text is not cut)");
    }
    return outcome;
}

}  // namespace quorlax
