/*
 * Turns the text of a DXF drawing into plot records, or refuses it with a status and a reason.
 * ImportDxf normalises the text, runs DxfChecker over it and lets dxflib parse the checked copy
 * into a DxfCollector, which stores entities, blocks, layers and one flat list of numbers. Once
 * parsing has ended, DxfRenderer counts what the inserts expand to, then walks the model and its
 * blocks and passes polylines and labels to a DrawingSink. Collector and renderer share the order
 * of each entity's numbers: what an add method pushes at a position, the matching draw method
 * reads there. Faults travel as DxfError or bad_alloc up to ImportDxf, which empties the records
 * before refusing.
 */
#include "core/import/dxf_import.h"

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "core/import/colour_pens.h"
#include "core/import/drawing_sink.h"
#include "core/import/dxf_checker.h"
#include "core/import/dxf_text.h"
#include "core/import/flatten.h"
#include "core/import/import_limits.h"
#include "core/platform/message.h"
#include "core/platform/text_escape.h"
#include "core/plotfile/read_failure.h"

namespace quorlax {
namespace {

using dxf::AtLine;
using dxf::DxfChecker;
using dxf::DxfError;
using dxf::Fail;
using dxf::TextBuffer;

constexpr double kPi = 3.14159265358979323846;
// Draw multiplies this by the millimetres per drawing unit. A drawing in inches ($INSUNITS 1) is
// thus scaled by 25.4 * 40 = 1016 plot units per drawing unit.
constexpr double kPlotUnitsPerMm = 40.0;
// Entity colours 0 and 256 are references, not pens: DrawList resolves them through the insert or
// the layer before a pen is chosen.
constexpr int kByBlock = 0;
constexpr int kByLayer = 256;
constexpr int kDefaultColour = 7;
// Lies outside 0 to 0xFFFFFF, so black (0) remains a true colour distinct from having none.
constexpr int32_t kNoTrueColour = -1;

// Millimetres per drawing unit for $INSUNITS; unitless and unknown units count as millimetres.
double MillimetresPerUnit(int insUnits) {
    switch (insUnits) {
        case 1:
            return 25.4;
        case 2:
            return 304.8;
        case 3:
            return 1609344.0;
        case 5:
            return 10.0;
        case 6:
            return 1000.0;
        case 7:
            return 1000000.0;
        case 8:
            return 25.4e-6;
        case 9:
            return 0.0254;
        case 10:
            return 914.4;
        case 11:
            return 1.0e-7;
        case 12:
            return 1.0e-6;
        case 13:
            return 1.0e-3;
        case 14:
            return 100.0;
        case 15:
            return 10000.0;
        case 16:
            return 100000.0;
        default:
            return 1.0;
    }
}

enum class Kind : uint8_t { Line, Polyline, Circle, Arc, Ellipse, Spline, Insert, Text, MText };

// One entity as read: its numbers lie in the shared number list, its text or block name in the
// string list.
struct Entity {
    Kind kind = Kind::Line;
    bool mirrored = false;  // extrusion direction (0,0,-1): its object coordinates run mirrored
    int32_t colour = kByLayer;
    int32_t trueColour = kNoTrueColour;
    int32_t layer = 0;
    uint32_t line = 0;
    // The entity owns numbers[first] to numbers[first + count - 1]. An index is kept rather than a
    // pointer because the shared list moves when it grows, and the run has to stay unbroken, so
    // nothing else may be pushed while an entity is still receiving numbers.
    uint32_t first = 0;
    uint32_t count = 0;
    // Index into the string list; stays -1 for kinds that have neither text nor a block name, so
    // only inserts and texts may look it up.
    int32_t text = -1;
};

// Default values serve a layer that an entity names but the layer table never describes: visible,
// colour 7, no true colour.
struct Layer {
    int32_t colour = kDefaultColour;
    int32_t trueColour = kNoTrueColour;  // 0xRRGGBB (group 420), when the layer has one
    bool hidden = false;                 // off or frozen
};

// Entities stay in the block's own coordinates; base is the point that DrawInsert moves onto the
// insertion point. The last three fields belong to the renderer's Count and keep their defaults
// while the file is being read.
struct Block {
    Vec2 base;
    std::vector<Entity> entities;
    // True while Count has the block open. Meeting it again in that state means the block contains
    // itself, directly or through others.
    bool onStack = false;
    // Entities drawn for one insert of the block and the depth of blocks within it, once known.
    double drawn = -1.0;
    // Levels of inserts below this block: 0 for a block without resolvable inserts, 1 if it
    // inserts only such blocks.
    int depth = 0;
};

// Receives dxflib's entities and keeps them until the whole file is read, since blocks may be
// inserted before they are defined and layers may come late.
class DxfCollector : public DL_CreationAdapter {
  public:
    // numbersHint: room for the numbers of a file of that many groups.
    DxfCollector(const std::vector<uint32_t>& marks, size_t numbersHint) : marks_(marks) {
        // Both reservations only save reallocation. The lists may still grow past them, which is
        // why numbers are addressed by index and open_ is dropped before another entity is stored.
        numbers.reserve(numbersHint);
        model.reserve(marks.size());
    }

    // dxflib reports a finished entity while it reads the next group 0, after telling the end
    // of every earlier one: the entity began at the group 0 before.
    void endSection() override { ++groupsEnded_; }
    // After three endSection calls the entity being reported began at marks_[2]. Before the first
    // call, or past the end of the marks, there is no line to name and the result is 0.
    uint32_t EntityLine() const {
        return groupsEnded_ == 0 || groupsEnded_ > marks_.size() ? 0 : marks_[groupsEnded_ - 1];
    }

    int insUnits = 0;
    std::string acadVersion;
    std::string codePage;
    std::vector<double> numbers;
    std::vector<std::string> strings;
    // Index 0 is reserved for layer "0", together with the entry in layerIndex below. DrawList
    // relies on it: it tests for index 0, not for the name, when an entity in a block takes over
    // the insert's layer.
    std::vector<Layer> layers{Layer{}};
    std::map<std::string, int32_t> layerIndex{{"0", 0}};
    std::vector<Block> blocks;
    std::map<std::string, int32_t> blockIndex;
    std::vector<Entity> model;
    // Vertices that came after another entity had ended their polyline's run of vertices.
    size_t strayVertices = 0;

    void setVariableInt(const std::string& key, int value, int) override {
        if (key == "$INSUNITS") {
            insUnits = value;
        }
    }
    void setVariableString(const std::string& key, const std::string& value, int) override {
        if (key == "$ACADVER") {
            acadVersion = value;
        } else if (key == "$DWGCODEPAGE") {
            codePage = value;
        }
    }

    // A layer's colour carries its visibility in the sign: -3 means colour 3, switched off. The
    // range is tested before std::abs because the smallest int has no positive counterpart; 0 and
    // values beyond 255 either way become colour 7. LayerOf may already have created the layer for
    // an earlier entity, in which case its defaults are overwritten here and the index stays the
    // same.
    void addLayer(const DL_LayerData& data) override {
        const int32_t colour = getAttributes().getColor();
        Layer& l = layers[static_cast<size_t>(LayerOf(data.name))];
        l.colour = colour == 0 || colour < -255 || colour > 255 ? kDefaultColour : std::abs(colour);
        l.hidden = colour < 0 || data.off || (data.flags & 1) != 0;
        l.trueColour = TrueColour(getAttributes().getColor24());
    }

    // A name defined twice keeps its index but loses its earlier entities, so the last definition
    // counts for all inserts, including those read before it. current_ is set only after
    // emplace_back, since growing the block list moves the blocks it points to. Until endBlock,
    // Start files new entities under this block.
    void addBlock(const DL_BlockData& data) override {
        auto [it, added] = blockIndex.try_emplace(data.name, static_cast<int32_t>(blocks.size()));
        if (added) {
            blocks.emplace_back();
        }
        open_ = nullptr;
        current_ = &blocks[static_cast<size_t>(it->second)];
        current_->base = {data.bpx, data.bpy};
        current_->entities.clear();
    }
    void endBlock() override {
        open_ = nullptr;
        current_ = nullptr;
    }

    void addLine(const DL_LineData& d) override {
        Entity& e = Start(Kind::Line, false);
        Push(e, {d.x1, d.y1, d.x2, d.y2});
    }
    void addCircle(const DL_CircleData& d) override {
        Entity& e = Start(Kind::Circle, true);
        Push(e, {d.cx, d.cy, d.radius});
    }
    void addArc(const DL_ArcData& d) override {
        Entity& e = Start(Kind::Arc, true);
        Push(e, {d.cx, d.cy, d.radius, d.angle1, d.angle2});
    }
    void addEllipse(const DL_EllipseData& d) override {
        // Ellipses are given in world coordinates.
        Entity& e = Start(Kind::Ellipse, false);
        Push(e, {d.cx, d.cy, d.mx, d.my, d.ratio, d.angle1, d.angle2});
    }

    // Stores the closed flag as the first number and leaves the entity open, so that each
    // addVertex can append its three numbers directly behind. A mesh opens nothing, and with
    // sequenceBroken_ reset its vertices are dropped without being counted as stray.
    void addPolyline(const DL_PolylineData& d) override {
        // Polygon meshes and polyface meshes are no outlines.
        sequenceBroken_ = false;
        if ((d.flags & (16 | 64)) != 0) {
            open_ = nullptr;
            return;
        }
        Entity& e = Start(Kind::Polyline, true);
        Push(e, {static_cast<double>(d.flags & 1)});
        open_ = &e;
    }
    void addVertex(const DL_VertexData& d) override {
        // Three cases: an open polyline takes the vertex; after a polyline whose run was cut short
        // the vertex is counted for the notice; otherwise, as within a mesh, it is ignored.
        if (open_ != nullptr) {
            Push(*open_, {d.x, d.y, d.bulge});
        } else if (sequenceBroken_) {
            ++strayVertices;
        }
    }

    // Only notes the header and empties the three buffers. Knots, control points and fit points
    // arrive in separate calls, and the entity is stored in endEntity, when their counts are known
    // and each kind can be written as one block.
    void addSpline(const DL_SplineData& d) override {
        open_ = nullptr;
        splineDegree_ = static_cast<int>(d.degree);
        splineFlags_ = d.flags;
        knots_.clear();
        control_.clear();
        fit_.clear();
        inSpline_ = true;
    }
    // Three numbers per control point: x, y and weight. endEntity divides the size by 3 to get the
    // count, and fit points, with two numbers each, by 2.
    void addControlPoint(const DL_ControlPointData& d) override {
        control_.insert(control_.end(), {d.x, d.y, d.w});
    }
    void addFitPoint(const DL_FitPointData& d) override { fit_.insert(fit_.end(), {d.x, d.y}); }
    void addKnot(const DL_KnotData& d) override { knots_.push_back(d.k); }

    // Completes a pending spline and ends any open polyline. A polyline that was still open marks
    // the sequence as broken, so vertices arriving later are counted as stray until the next
    // addPolyline or endSequence.
    void endEntity() override {
        if (inSpline_) {
            inSpline_ = false;
            Entity& e = Start(Kind::Spline, false);
            // Five header numbers come first: degree, flags, and the counts of knots, control
            // points and fit points. DrawSpline finds the three blocks behind them from these
            // counts, so the order here and in the loop below must match its pointer arithmetic.
            Push(e, {static_cast<double>(splineDegree_), static_cast<double>(splineFlags_),
                     static_cast<double>(knots_.size()), static_cast<double>(control_.size() / 3),
                     static_cast<double>(fit_.size() / 2)});
            for (const std::vector<double>* v : {&knots_, &control_, &fit_}) {
                numbers.insert(numbers.end(), v->begin(), v->end());
                e.count += static_cast<uint32_t>(v->size());
            }
        }
        sequenceBroken_ = sequenceBroken_ || open_ != nullptr;
        open_ = nullptr;
    }
    void endSequence() override {
        open_ = nullptr;
        sequenceBroken_ = false;
    }

    void addInsert(const DL_InsertData& d) override {
        Entity& e = Start(Kind::Insert, true);
        e.text = AddString(d.name);
        // Columns and rows sit at positions 5 and 6, where both Instances and DrawInsert read
        // them. The angle at position 4 is in degrees, unlike that of a text.
        Push(e, {d.ipx, d.ipy, d.sx, d.sy, d.angle, static_cast<double>(d.cols),
                 static_cast<double>(d.rows), d.colSp, d.rowSp});
    }

    void addText(const DL_TextData& d) override {
        Entity& e = Start(Kind::Text, true);
        e.text = AddString(d.text);
        // dxflib gives the angle in radians.
        Push(e, {d.ipx, d.ipy, d.apx, d.apy, d.height, d.xScaleFactor,
                 static_cast<double>(d.hJustification), static_cast<double>(d.vJustification),
                 d.angle});
    }
    // Long text comes in pieces; they are gathered here and put in front of the final piece in
    // addMText, which then empties the buffer so that nothing leaks into the next MTEXT.
    void addMTextChunk(const std::string& text) override { mtextChunks_ += text; }
    void addMText(const DL_MTextData& d) override {
        Entity& e = Start(Kind::MText, false);
        e.text = AddString(mtextChunks_ + d.text);
        mtextChunks_.clear();
        // A direction vector takes precedence over the angle: (0, 1) gives pi/2. Only when both
        // components are zero is the angle used.
        const double angle = d.dirx != 0.0 || d.diry != 0.0 ? std::atan2(d.diry, d.dirx) : d.angle;
        Push(e, {d.ipx, d.ipy, d.height, static_cast<double>(d.attachmentPoint), angle,
                 d.lineSpacingFactor});
    }

  private:
    static int32_t TrueColour(int value) {
        return value < 0 || value > 0xFFFFFF ? kNoTrueColour : value;
    }

    // Finds the layer or creates it with default values, so an entity may name a layer ahead of
    // its table entry. Adding one can move the layer list, so no Layer reference may be held
    // across this call.
    int32_t LayerOf(const std::string& name) {
        auto [it, added] = layerIndex.try_emplace(name, static_cast<int32_t>(layers.size()));
        if (added) {
            layers.emplace_back();
        }
        return it->second;
    }

    int32_t AddString(const std::string& s) {
        strings.push_back(s);
        return static_cast<int32_t>(strings.size() - 1);
    }

    // A new entity of the block being defined, or of the model; paper space is not drawn.
    // Its vertices follow a POLYLINE directly: any other entity ends their run, and the list it
    // goes to may grow, so no entity is held on to past the next.
    Entity& Start(Kind kind, bool objectCoordinates) {
        if (open_ != nullptr) {
            open_ = nullptr;
            sequenceBroken_ = true;
        }
        // Counts every stored entity, those in blocks and paper space included, so it bounds what
        // the collector keeps even if nothing is ever inserted. The renderer counts again for what
        // is drawn.
        if (++stored_ > kMaxDrawnEntities) {
            throw DxfError{ReadBadSize, TooMuchDrawingText()};
        }
        const DL_Attributes attr = getAttributes();
        std::vector<Entity>& list = current_ != nullptr     ? current_->entities
                                    : attr.isInPaperSpace() ? paperSpace_
                                                            : model;
        // Paper space still needs a valid entity to return, because callers push numbers into it.
        // Clearing first keeps at most one such entity; its numbers and strings do stay in the
        // shared lists.
        if (&list == &paperSpace_) {
            paperSpace_.clear();
        }
        Entity e;
        e.kind = kind;
        e.colour = attr.getColor();
        e.trueColour = TrueColour(attr.getColor24());
        e.layer = LayerOf(attr.getLayer());
        e.line = EntityLine();
        // Taken before any number of this entity is pushed: with 12 numbers stored so far, a line
        // gets first = 12 and its four coordinates end at index 15.
        e.first = static_cast<uint32_t>(numbers.size());
        const double* dir = getExtrusion()->getDirection();
        // Only kinds given in object coordinates can be mirrored. For those with an extrusion
        // pointing down, DrawList negates x, so a circle centred at (3, 4) is drawn at (-3, 4).
        e.mirrored = objectCoordinates && dir != nullptr && dir[2] < 0.0;
        list.push_back(e);
        return list.back();
    }

    void Push(Entity& e, std::initializer_list<double> values) {
        numbers.insert(numbers.end(), values.begin(), values.end());
        e.count += static_cast<uint32_t>(values.size());
    }

    // Refers to the checker's list, so the DxfChecker has to outlive the collector.
    const std::vector<uint32_t>& marks_;
    size_t groupsEnded_ = 0;
    Block* current_ = nullptr;
    // Points into the entity list that Start last appended to. Appending there may move the
    // entities, so the pointer is cleared in Start, addBlock and wherever a run of vertices ends.
    Entity* open_ = nullptr;
    bool sequenceBroken_ = false;
    std::vector<Entity> paperSpace_;
    size_t stored_ = 0;
    bool inSpline_ = false;
    int splineDegree_ = 3;
    int splineFlags_ = 0;
    std::vector<double> knots_, control_, fit_;
    std::string mtextChunks_;
};

// Draws the collected entities into the records, expanding block inserts.
class DxfRenderer {
  public:
    // Runs after the file has been read completely: layerPens_ is sized and filled from the
    // finished layer list, and a layer added later would have no entry. Pens for cutting names are
    // looked up once per layer here instead of once per entity.
    DxfRenderer(DxfCollector& c, DrawingSink& sink, const ColourPenTable& pens, bool unicode)
        : c_(c), sink_(sink), pens_(pens), layerPens_(c.layers.size()) {
        text_.SetEncoding(c.acadVersion, c.codePage, unicode);
        for (const auto& [name, index] : c.layerIndex) {
            layerPens_[static_cast<size_t>(index)] = pens.PenForCutName(name);
        }
    }

    void Draw() {
        // Inserts may repeat a block many times over: the whole count is known before anything
        // is drawn.
        Count();
        const double k = MillimetresPerUnit(c_.insUnits) * kPlotUnitsPerMm;
        // Starts with layer -1, meaning there is no insert whose layer could be inherited, and
        // with colour 7 for model entities that are BYBLOCK.
        DrawList(c_.model, Affine::Scale(k, k), {kDefaultColour, kNoTrueColour}, -1, 0);
    }

    size_t skippedTexts = 0;
    size_t skippedCurves = 0;

  private:
    const double* Numbers(const Entity& e) const { return c_.numbers.data() + e.first; }

    // Returns null for a name that no block defines. Count then adds just the insert itself, and
    // DrawInsert draws nothing.
    Block* BlockOf(const Entity& e) {
        const auto found = c_.blockIndex.find(c_.strings[static_cast<size_t>(e.text)]);
        return found == c_.blockIndex.end() ? nullptr
                                            : &c_.blocks[static_cast<size_t>(found->second)];
    }

    // The entities the model draws with its inserts expanded, found without recursion: blocks
    // are counted once each, depth first, on a stack of at most kMaxNesting blocks. Refuses a
    // block that inserts itself, blocks nested too deep and a drawing of too many entities.
    double Count() {
        struct Frame {
            const std::vector<Entity>* list;
            Block* block;  // whose entities list is; none for the model
            size_t next = 0;
            double drawn = 0.0;
            int depth = 0;
        };
        std::vector<Frame> stack{{&c_.model, nullptr}};
        // Count never holds more than the model and kMaxNesting blocks, so with this room reserved
        // a push does not move the frames.
        stack.reserve(kMaxNesting + 1);
        for (;;) {
            Frame& f = stack.back();
            if (f.next == f.list->size()) {
                if (f.block == nullptr) {
                    return f.drawn;
                }
                // All entities of the block are counted. Storing a value of 0 or more marks it as
                // known, so later inserts use the result without opening the block again.
                f.block->drawn = f.drawn;
                f.block->depth = f.depth;
                f.block->onStack = false;
                stack.pop_back();
                continue;
            }
            const Entity& e = (*f.list)[f.next];
            Block* block = e.kind == Kind::Insert ? BlockOf(e) : nullptr;
            // The insert's block is not counted yet: open it and leave f.next where it is. Once
            // the block has been popped, the same insert is looked at again, now with drawn known,
            // and is added below.
            if (block != nullptr && block->drawn < 0.0) {
                if (block->onStack) {
                    Fail(e.line, PickText("图块插入了自身：", "a block inserts itself: ") +
                                     EscapeText(c_.strings[static_cast<size_t>(e.text)]));
                }
                // The stack holds the model and the blocks open above this one.
                if (stack.size() > static_cast<size_t>(kMaxNesting)) {
                    Fail(e.line, PickText("图块嵌套过深", "blocks nested too deep"));
                }
                block->onStack = true;
                stack.push_back({&block->entities, block});
                continue;
            }
            ++f.next;
            f.drawn += 1.0;
            if (block != nullptr) {
                // A block counted earlier is not pushed again, so the stack size says nothing
                // about the levels inside it; its stored depth has to be tested here as well.
                if (block->depth + 1 > kMaxNesting) {
                    Fail(e.line, PickText("图块嵌套过深", "blocks nested too deep"));
                }
                f.depth = std::max(f.depth, block->depth + 1);
                // A 2 by 4 array of a block with 3 lines adds 1 for the insert and 8 * 3 = 24 for
                // its contents, 25 in all. Doubles keep large products from wrapping round before
                // the limit is tested.
                f.drawn += Instances(e) * block->drawn;
            }
            // A block is drawn at least once wherever it is counted.
            if (f.drawn > static_cast<double>(kMaxDrawnEntities)) {
                throw DxfError{ReadBadSize, TooMuchDrawingText()};
            }
        }
    }

    // The columns times rows of an insert's array.
    double Instances(const Entity& e) const {
        const double* v = Numbers(e);
        // Zero and negative counts mean one column or row. DrawInsert applies the same rule; if
        // the two differed, the count would no longer match what is drawn.
        return std::max(1.0, v[5]) * std::max(1.0, v[6]);
    }

    // An entity's colour number and true colour, BYLAYER and BYBLOCK resolved.
    struct Colour {
        int32_t number = kDefaultColour;
        int32_t rgb = kNoTrueColour;
    };

    // The pen of an entity: that of its layer's cutting name, else its true colour's through the
    // colour table, else its colour number.
    int32_t PenOf(int32_t layer, const Colour& colour) const {
        if (const std::optional<int32_t> pen = layerPens_[static_cast<size_t>(layer)]) {
            return *pen;
        }
        return colour.rgb != kNoTrueColour ? pens_.PenFor(static_cast<uint32_t>(colour.rgb))
                                           : colour.number;
    }

    // Draws a list under transform m; DrawInsert calls back into it for each copy of a block. That
    // recursion is bounded only because Count ran first and refused cycles and deep nesting.
    // Colour and layer of the insert are passed down for entities that inherit them.
    void DrawList(const std::vector<Entity>& list, const Affine& m, const Colour& blockColour,
                  int32_t blockLayer, int depth) {
        for (const Entity& e : list) {
            if (++drawn_ > kMaxDrawnEntities) {
                throw DxfError{ReadBadSize, TooMuchDrawingText()};
            }
            // Entities on layer 0 inside a block belong to the layer of the insert.
            const int32_t layer = e.layer == 0 && blockLayer >= 0 ? blockLayer : e.layer;
            const Layer& l = c_.layers[static_cast<size_t>(layer)];
            // A hidden layer on an insert drops the entire block, whatever layers its contents are
            // on.
            if (l.hidden) {
                continue;
            }
            // A negative colour draws as its positive (the smallest one has none).
            Colour colour;
            colour.number = e.colour == kByLayer   ? l.colour
                            : e.colour == kByBlock ? blockColour.number
                            : e.colour < -255      ? kDefaultColour
                                                   : std::abs(e.colour);
            // Numbers that are neither references nor within 1 to 255, such as 300, fall back to
            // colour 7. The number stays valid even if a true colour is found next, as PenOf uses
            // it when there is none.
            if (colour.number < 1 || colour.number > 255) {
                colour.number = kDefaultColour;
            }
            // An entity with a colour number of its own takes no true colour from its layer or
            // insert; otherwise the inherited one would override that number in PenOf.
            colour.rgb = e.trueColour != kNoTrueColour ? e.trueColour
                         : e.colour == kByLayer        ? l.trueColour
                         : e.colour == kByBlock        ? blockColour.rgb
                                                       : kNoTrueColour;
            // The mirror acts on the entity's own coordinates, inside the transform of the block
            // or model. For an insert it therefore covers everything the block contains.
            const Affine em = e.mirrored ? m.Then(Affine::Scale(-1, 1)) : m;
            if (e.kind == Kind::Insert) {
                DrawInsert(e, em, colour, layer, depth);
                continue;
            }
            sink_.SelectPen(PenOf(layer, colour));
            DrawEntity(e, em);
        }
    }

    void DrawInsert(const Entity& e, const Affine& m, const Colour& colour, int32_t layer,
                    int depth) {
        Block* found = BlockOf(e);
        if (found == nullptr) {
            return;
        }
        // Count has refused cycles, depth and size already; a block that draws nothing is not
        // gone through however often its array repeats it.
        Block& block = *found;
        if (block.drawn == 0.0) {
            return;
        }
        const double* v = Numbers(e);
        const double cols = std::max(1.0, v[5]);
        const double rows = std::max(1.0, v[6]);
        // A scale factor of 0 counts as 1, as it would otherwise flatten the block to a line or a
        // point.
        const double sx = v[2] == 0.0 ? 1.0 : v[2];
        const double sy = v[3] == 0.0 ? 1.0 : v[3];
        const Affine place =
            m.Then(Affine::Translate(v[0], v[1])).Then(Affine::Rotate(v[4] * kPi / 180.0));
        for (int r = 0; r < static_cast<int>(rows); ++r) {
            for (int col = 0; col < static_cast<int>(cols); ++col) {
                // A block point is moved by the base, scaled, shifted to its cell, rotated and
                // then placed. With base (1, 0), scale 2, column spacing 10, no rotation and
                // insertion at (5, 5), the point (3, 0) in column 1 becomes (2, 0), (4, 0), (14,
                // 0) and finally (19, 5). The spacing is rotated but not scaled by the insert's
                // factors.
                const Affine cell = place.Then(Affine::Translate(col * v[7], r * v[8]))
                                        .Then(Affine::Scale(sx, sy))
                                        .Then(Affine::Translate(-block.base.x, -block.base.y));
                DrawList(block.entities, cell, colour, layer, depth + 1);
            }
        }
    }

    // Hands the gathered points to the sink and empties the buffer for the next entity. A refusal
    // ends the whole import; a font failure is told apart first because it has its own status,
    // while other failures name the entity's line.
    void Emit(const Entity& e) {
        if (!sink_.AddPolyline(points_)) {
            if (sink_.FontFailed()) {
                throw DxfError{ReadOpenFailed, sink_.FontFailure()};
            }
            throw DxfError{ReadBadSize, AtLine(e.line) + sink_.Failure()};
        }
        points_.clear();
    }

    void DrawArc(const Entity& e, const Affine& m, Vec2 c, double r, double a0, double sweep) {
        points_.clear();
        // The start point is put in first, and AppendEllipticArc carries the curve on from there,
        // just as it continues from the previous vertex in DrawPolyline.
        points_.push_back(EllipsePoint(m, c, r, r, 0.0, a0));
        AppendEllipticArc(m, c, r, r, 0.0, a0, sweep, points_);
        Emit(e);
    }

    // Angles so far apart that their difference has no value leave the curve out, counted.
    bool FiniteAngles(double start, double sweep) {
        if (std::isfinite(start) && std::isfinite(sweep)) {
            return true;
        }
        ++skippedCurves;
        return false;
    }

    void DrawEntity(const Entity& e, const Affine& m) {
        const double* v = Numbers(e);
        switch (e.kind) {
            case Kind::Line:
                points_ = {m.Apply({v[0], v[1]}), m.Apply({v[2], v[3]})};
                Emit(e);
                break;
            case Kind::Circle:
                DrawArc(e, m, {v[0], v[1]}, std::fabs(v[2]), 0.0, 2 * kPi);
                break;
            case Kind::Arc: {
                // Arcs run counter-clockwise from the start to the end angle.
                double sweep = std::fmod(v[4] - v[3], 360.0);
                if (sweep <= 0.0) {
                    sweep += 360.0;
                }
                if (!FiniteAngles(v[3] * kPi / 180.0, sweep)) {
                    break;
                }
                DrawArc(e, m, {v[0], v[1]}, std::fabs(v[2]), v[3] * kPi / 180.0,
                        sweep * kPi / 180.0);
                break;
            }
            case Kind::Ellipse: {
                // Numbers 2 and 3 are the major axis as a vector from the centre, number 4 the
                // ratio of minor to major. An axis of (3, 4) with ratio 0.5 gives radii 5 and 2.5,
                // turned by about 53.13 degrees. Start and end are already in radians.
                const double rx = std::hypot(v[2], v[3]);
                const double rotation = std::atan2(v[3], v[2]);
                double sweep = std::fmod(v[6] - v[5], 2 * kPi);
                if (sweep <= 0.0) {
                    sweep += 2 * kPi;
                }
                if (!FiniteAngles(v[5], sweep)) {
                    break;
                }
                points_.clear();
                points_.push_back(EllipsePoint(m, {v[0], v[1]}, rx, rx * v[4], rotation, v[5]));
                AppendEllipticArc(m, {v[0], v[1]}, rx, rx * v[4], rotation, v[5], sweep, points_);
                Emit(e);
                break;
            }
            case Kind::Polyline:
                DrawPolyline(e, m, v);
                break;
            case Kind::Spline:
                DrawSpline(e, m, v);
                break;
            case Kind::Text:
                DrawText(e, m, v);
                break;
            case Kind::MText:
                DrawMText(e, m, v);
                break;
            case Kind::Insert:
                break;
        }
    }

    void DrawPolyline(const Entity& e, const Affine& m, const double* v) {
        const bool closed = v[0] != 0.0;
        // One number for the closed flag, then x, y and bulge per vertex: a count of 7 means two
        // vertices.
        const size_t n = (e.count - 1) / 3;
        if (n == 0) {
            return;
        }
        const double* p = v + 1;
        points_.clear();
        points_.push_back(m.Apply({p[0], p[1]}));
        // A closed outline has one more segment, from the last vertex back to the first through
        // the modulo below. Each segment uses the bulge of the vertex it starts from.
        const size_t segments = closed ? n : n - 1;
        for (size_t i = 0; i < segments; ++i) {
            const double* a = p + 3 * i;
            const double* b = p + 3 * ((i + 1) % n);
            const double bulge = a[2];
            if (bulge == 0.0 || !std::isfinite(bulge)) {
                points_.push_back(m.Apply({b[0], b[1]}));
                continue;
            }
            // A bulge is the tangent of a quarter of the arc's angle, counter-clockwise positive.
            const double sweep = 4.0 * std::atan(bulge);
            const double dx = b[0] - a[0];
            const double dy = b[1] - a[1];
            const double chord = std::hypot(dx, dy);
            // Coinciding vertices define no arc, and the divisions by the chord below need it to
            // be nonzero.
            if (chord == 0.0) {
                continue;
            }
            // For (0, 0) to (10, 0) with bulge 0.4142, the sweep is 90 degrees, the radius 10 / (2
            // sin 45) = 7.07 and the distance to the centre 5, which puts the centre at (5, 5),
            // left of the chord. A negative bulge or a sweep above 180 degrees turns the sign of
            // the tangent and so moves the centre to the other side.
            const double r = chord / (2.0 * std::sin(std::fabs(sweep) / 2.0));
            const double toCentre = (chord / 2.0) / std::tan(sweep / 2.0);
            const Vec2 c{a[0] + dx / 2 - dy / chord * toCentre,
                         a[1] + dy / 2 + dx / chord * toCentre};
            const double a0 = std::atan2(a[1] - c.y, a[0] - c.x);
            AppendEllipticArc(m, c, r, r, 0.0, a0, sweep, points_);
            // The arc ends on the next vertex exactly.
            points_[points_.size() - 1] = m.Apply({b[0], b[1]});
        }
        Emit(e);
    }

    void DrawSpline(const Entity& e, const Affine& m, const double* v) {
        const int degree = static_cast<int>(v[0]);
        const bool closed = (static_cast<int>(v[1]) & 1) != 0;
        const size_t nk = static_cast<size_t>(v[2]);
        const size_t nc = static_cast<size_t>(v[3]);
        const size_t nf = static_cast<size_t>(v[4]);
        // The three blocks follow the five header numbers without gaps, in the order endEntity
        // wrote them: knots, control points in threes, fit points in twos.
        const double* knots = v + 5;
        const double* ctrl = knots + nk;
        const double* fit = ctrl + 3 * nc;
        points_.clear();
        if (nc > 0 && degree > kMaxSplineDegree) {
            throw DxfError{ReadBadSize, AtLine(e.line) +
                                            PickText("样条曲线阶数超过 ", "spline degree above ") +
                                            std::to_string(kMaxSplineDegree)};
        }
        if (nc > 0) {
            std::vector<double> k(knots, knots + nk);
            std::vector<Vec2> cp;
            std::vector<double> w;
            bool rational = false;
            for (size_t i = 0; i < nc; ++i) {
                // The control points are transformed before the curve is evaluated, which gives
                // the same curve as transforming its points, because B-splines, rational ones too,
                // are preserved by affine maps.
                cp.push_back(m.Apply({ctrl[3 * i], ctrl[3 * i + 1]}));
                w.push_back(ctrl[3 * i + 2]);
                rational = rational || ctrl[3 * i + 2] != 1.0;
            }
            // Weights that are all 1 have no effect, so an empty list is passed and the curve is
            // treated as non-rational.
            if (!rational) {
                w.clear();
            }
            // splineWork_ is one allowance for the whole drawing, so a spline in a repeated block
            // uses it up at each copy. A negative rest tells that failure apart from knots that do
            // not fit the control points.
            if (!AppendSpline(degree, k, cp, w, points_, &splineWork_)) {
                if (splineWork_ < 0.0) {
                    throw DxfError{ReadBadSize,
                                   AtLine(e.line) + PickText("样条曲线计算量超出限制",
                                                             "the splines take too much work")};
                }
                Fail(e.line, PickText("样条曲线的节点与控制点不符",
                                      "spline knots do not match its control points"));
            }
        } else {
            // A spline given by fit points alone is drawn through them.
            for (size_t i = 0; i < nf; ++i) {
                points_.push_back(m.Apply({fit[2 * i], fit[2 * i + 1]}));
            }
            if (closed && nf > 1) {
                points_.push_back(points_.front());
            }
        }
        Emit(e);
    }

    // Text keeps its height and direction through the transform (a non-uniform scale is taken
    // by its largest factor).
    void TextFrame(const Affine& m, Vec2 at, double angle, Vec2& where, double& degrees,
                   double& scale) const {
        where = m.Apply(at);
        // The direction goes through the linear part of the transform alone, as a translation must
        // not turn it. Under a mirror in x, an angle of 0 becomes (-1, 0), that is 180 degrees.
        const Vec2 dir = {m.a * std::cos(angle) + m.c * std::sin(angle),
                          m.b * std::cos(angle) + m.d * std::sin(angle)};
        degrees = std::atan2(dir.y, dir.x) * 180.0 / kPi;
        // The square root of the factor by which the transform changes areas: scaling by 2 and 8
        // gives 4. The absolute value keeps the result positive under a mirror.
        scale = std::sqrt(std::fabs(m.Determinant()));
    }

    void DrawText(const Entity& e, const Affine& m, const double* v) {
        const double height = v[4];
        // Written as a negation so that a NaN height is left out and counted too.
        if (!(height > 0.0)) {
            ++skippedTexts;
            return;
        }
        const int h = static_cast<int>(v[6]);
        const int vj = static_cast<int>(v[7]);
        // Left-aligned baseline text stands at its insertion point, any other at its alignment
        // point; label origins 1..9 are left/centre/right by bottom/middle/top.
        const bool aligned = h != 0 || vj != 0;
        // Horizontal value 4 centres the text both ways, so it also sets the row below. Right (2)
        // with top (3) gives 2 * 3 + 2 + 1 = 9, value 4 gives 1 * 3 + 1 + 1 = 5, and plain
        // baseline text gives 1.
        const int column = h == 1 || h == 4 ? 1 : h == 2 ? 2 : 0;
        const int row = vj == 2 || h == 4 ? 1 : vj == 3 ? 2 : 0;
        const int origin = column * 3 + row + 1;
        Vec2 where;
        double degrees = 0.0, scale = 1.0;
        TextFrame(m, aligned ? Vec2{v[2], v[3]} : Vec2{v[0], v[1]}, v[8], where, degrees, scale);
        Label(e, text_.Text(c_.strings[static_cast<size_t>(e.text)]), where, height * scale,
              degrees, origin, 0.76 * (v[5] > 0.0 ? v[5] : 1.0));
    }

    void DrawMText(const Entity& e, const Affine& m, const double* v) {
        const double height = v[2];
        if (!(height > 0.0)) {
            ++skippedTexts;
            return;
        }
        const int attach = std::clamp(static_cast<int>(v[3]), 1, 9);
        const int column = (attach - 1) % 3;  // left, centre, right
        const int row = (attach - 1) / 3;     // top, middle, bottom
        const std::vector<std::string> lines =
            text_.MTextLines(c_.strings[static_cast<size_t>(e.text)]);
        // Lines are 5/3 of the height apart, times the spacing factor if it is positive. Three
        // lines of height 3 lie 5 apart and make a block of 2 * 5 + 3 = 13; attached at the
        // middle, their tops are at 6.5, 1.5 and -3.5.
        const double spacing = height * 5.0 / 3.0 * (v[5] > 0.0 ? v[5] : 1.0);
        const double block = spacing * static_cast<double>(lines.size() - 1) + height;
        // The top of the first line, above the insertion point by the attachment's share.
        const double top = row == 0 ? 0.0 : row == 1 ? block / 2.0 : block;
        const double angle = v[4];
        for (size_t i = 0; i < lines.size(); ++i) {
            const double down = top - spacing * static_cast<double>(i);
            // The offset runs at right angles to the text direction, so a rotated text steps its
            // lines along its own vertical. It is computed before the transform, which TextFrame
            // then applies to each line's position.
            const Vec2 at{v[0] - std::sin(angle) * down, v[1] + std::cos(angle) * down};
            Vec2 where;
            double degrees = 0.0, scale = 1.0;
            TextFrame(m, at, angle, where, degrees, scale);
            // column * 3 + 3 is 3, 6 or 9, the top origins, because each position computed above
            // is the top edge of its line.
            Label(e, lines[i], where, height * scale, degrees, column * 3 + 3, 0.76);
        }
    }

    void Label(const Entity& e, const std::string& bytes, Vec2 at, double height, double degrees,
               int origin, double widthRatio) {
        if (!sink_.AddText(bytes, at, height, degrees, origin, widthRatio)) {
            if (sink_.FontFailed()) {
                throw DxfError{ReadOpenFailed, sink_.FontFailure()};
            }
            throw DxfError{ReadBadSize, AtLine(e.line) + sink_.Failure()};
        }
    }

    DxfCollector& c_;
    DrawingSink& sink_;
    const ColourPenTable& pens_;
    std::vector<std::optional<int32_t>> layerPens_;  // by layer index: its cutting name's pen
    DxfTextDecoder text_;
    std::vector<Vec2> points_;
    // Counts entities reached, hidden ones included, as a second guard against the limit that
    // Count has already applied to the expanded drawing.
    size_t drawn_ = 0;
    double splineWork_ = kMaxSplineWork;
};

// What a drawing that was read left out: "N what" for every count above zero.
std::string LeftOut(std::initializer_list<std::pair<size_t, std::string>> counts) {
    std::string out;
    for (const auto& [n, what] : counts) {
        if (n > 0) {
            out += (out.empty() ? "" : PickText("；", "; ")) + std::to_string(n) + what;
        }
    }
    return out;
}

}  // namespace

// Returns an empty notice if nothing was left out, a notice with counts if the drawing is usable
// but incomplete, or a refusal. The locals depend on each other in the order they are declared:
// text may view storage, the checker reads text, and the collector refers to the checker's marks.
ReadOutcome ImportDxf(std::string_view bytes, const ColourPenTable& pens,
                      const PlotReadOptions& options, HpglRecordList& records) {
    ReadOutcome outcome;
    try {
        std::string storage;
        std::string_view text;
        bool unicode = false;
        if (!dxf::PlainDxfText(bytes, false, storage, text, unicode)) {
            const auto lines = std::count(storage.begin(), storage.end(), '\n');
            Fail(static_cast<uint32_t>(lines) + 1,
                 PickText("UTF-16 文本无法转换", "the UTF-16 text cannot be converted"));
        }
        DxfChecker checker(text);
        checker.Run();
        auto collector = std::make_unique<DxfCollector>(checker.Marks(), checker.Groups());
        {
            TextBuffer buffer(checker.Text());
            std::istream in(&buffer);
            DL_Dxf dxf;
            try {
                dxf.in(in, collector.get());
            } catch (const DxfError&) {
                // Limits raised in the collector's callbacks pass through dxflib; they go on
                // unchanged to keep their own status and reason.
                throw;
            } catch (const std::bad_alloc&) {
                // bad_alloc is a std::exception, so without this clause the one below would report
                // a lack of memory as an unreadable file.
                throw;
            } catch (const std::exception&) {
                // The collector has counted the groups dxflib got through, so it can still name
                // the line of the entity being read.
                Fail(collector->EntityLine(), PickText("无法读取", "cannot be read"));
            }
        }
        DrawingSink sink(records, options);
        DxfRenderer renderer(*collector, sink, pens, unicode);
        renderer.Draw();
        {
            outcome.notice = LeftOut(
                {{renderer.skippedTexts,
                  PickText(" 个没有高度的文字未转换", " text entities without a height not drawn")},
                 {renderer.skippedCurves,
                  PickText(" 个角度超出范围的圆弧或椭圆未转换",
                           " arcs or ellipses with angles out of range not drawn")},
                 {checker.LostVertices(),
                  PickText(" 个超出声明数量的多段线顶点未转换",
                           " polyline vertices beyond their declared count not drawn")},
                 {collector->strayVertices, PickText(" 个不在多段线中的顶点未转换",
                                                     " vertices outside a polyline not drawn")}});
        }
    } catch (const DxfError& e) {
        // The sink writes into records while drawing, so a fault halfway leaves part of the
        // drawing there; clearing it ensures that a refusal comes with no records.
        records.Clear();
        return RefusedOutcome(e.status, e.reason);
    } catch (const std::bad_alloc&) {
        records.Clear();
        return RefusedOutcome(ReadBadSize, TooMuchDrawingText());
    }
    return outcome;
}

}  // namespace quorlax
