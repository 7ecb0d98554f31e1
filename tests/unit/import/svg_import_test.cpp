#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "core/import/colour_pens.h"
#include "core/model/curve.h"
#include "import_test_util.h"

namespace quorlax::test {
namespace {

class SvgImportTest : public ImportTest {};

constexpr const char* kSvgOpen =
    "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>\n";
constexpr const char* kLine = "<path d='M10,10 L50,10' stroke='#000'/>";

// The drawing read from a file holding these bytes.
Imported ImportBytes(const std::string& bytes) {
    TempDir dir;
    WriteFile(dir.File("drawing.svg"), bytes);
    return ImportFile(dir.File("drawing.svg"));
}

std::string Svg(const std::string& body) {
    return kSvgOpen + body + "</svg>";
}

// n attributes a0="" a1="" ... spelled with `equals` between name and value.
std::string Attributes(int n, const std::string& equals = "=") {
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += " a" + std::to_string(i) + equals + "\"\"";
    }
    return out;
}

std::string Utf16Le(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (const char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

TEST_F(SvgImportTest, StraightDrawingsGiveTheirRecords) {
    struct Case {
        const char* fixture;
        const char* records;
    } cases[] = {
        // 96 px make an inch (1016 plot units); Y turns upwards from the drawing's bottom.
        {"svg/px_units.svg", "P 1 M 0,1016 D 1016,1016"},
        // A viewBox of 1000 x 400 shown on 50 x 20 mm.
        {"svg/viewbox.svg", "P 1 M 0,800 D 2000,800"},
        // Hidden by display, by a hidden group, by visibility, by painting nothing: only the last
        // line stays.
        {"svg/hidden.svg", "P 1 M 0,2400 D 400,2400"},
        // use at x 5 within translate(10,10); use turned by rotate(90); a scaled group whose
        // stroke the path inherits. The tick in defs is not drawn itself.
        {"svg/groups_use.svg",
         "P 4 M 600,3600 D 1000,3600 M 400,3600 D 400,3200 P 9 M 1600,2400 D 2000,2400"},
    };
    for (const Case& c : cases) {
        const Imported r = ImportFixture(c.fixture);
        EXPECT_EQ(r.status, 0) << c.fixture << ": " << r.failure;
        EXPECT_EQ(r.records, c.records) << c.fixture;
    }
}

TEST_F(SvgImportTest, ColoursChooseThePenThroughTheTable) {
    // Red, blue, black, green (not in the table), a red fill without stroke, currentColor blue.
    const Imported r = ImportFixture("svg/colours.svg");
    ASSERT_EQ(r.status, 0) << r.failure;
    std::vector<int32_t> tools;
    for (const auto& c : r.pages.at(0)->Curves) {
        tools.push_back(c->ToolType);
    }
    EXPECT_EQ(tools, (std::vector<int32_t>{ToolFullCut, ToolHalfCut, ToolPen, ToolPen, ToolFullCut,
                                           ToolHalfCut}));

    // A table file of the operator's: green cuts through, everything else half cuts.
    TempDir dir;
    Settings().AppDir = dir.Path();
    ColourPenTable table;
    table.entries = {{0x00FF00, 4}};
    table.otherPen = 9;
    ASSERT_TRUE(SaveColourPens(ColourPenPath(), table));
    const Imported t = ImportFixture("svg/colours.svg");
    tools.clear();
    for (const auto& c : t.pages.at(0)->Curves) {
        tools.push_back(c->ToolType);
    }
    EXPECT_EQ(tools, (std::vector<int32_t>{ToolHalfCut, ToolHalfCut, ToolHalfCut, ToolFullCut,
                                           ToolHalfCut, ToolHalfCut}));
}

// A style declaration wins over the presentation attribute of the same element, written before
// or after it; an element's own attribute wins over the style it inherits.
TEST_F(SvgImportTest, StyleWinsOverPresentationAttributes) {
    const Imported r = ImportFixture("svg/style_over_attributes.svg");
    ASSERT_EQ(r.status, 0) << r.failure;
    std::vector<std::pair<int32_t, int32_t>> drawn;  // tool and Y of each line
    for (const auto& c : r.pages.at(0)->Curves) {
        drawn.emplace_back(c->ToolType, c->Points.front().y);
    }
    // Y runs up from the drawing's bottom: 100 mm is 4000 plot units, 10 user units 400.
    EXPECT_EQ(drawn, (std::vector<std::pair<int32_t, int32_t>>{{ToolFullCut, 4000},
                                                               {ToolFullCut, 3600},
                                                               {ToolPen, 3000},
                                                               {ToolFullCut, 2800},
                                                               {ToolHalfCut, 2400},
                                                               {ToolFullCut, 1600}}));
}

TEST_F(SvgImportTest, ShapesAndPathCommandsAreOutlined) {
    const Imported s = ImportFixture("svg/shapes.svg");
    ASSERT_EQ(s.status, 0) << s.failure;
    ASSERT_EQ(s.CurveCount(), 7u);
    EXPECT_EQ(PointsOf(s.Curve(0)), (std::vector<PlotPoint>{{400, 400}, {2400, 400}}));
    EXPECT_EQ(PointsOf(s.Curve(1)), (std::vector<PlotPoint>{{0, 4000}, {400, 4000}, {400, 3600}}));
    // A polygon and a rectangle close on their first point.
    EXPECT_EQ(s.Curve(2).Points.front(), s.Curve(2).Points.back());
    EXPECT_EQ(s.Curve(2).Points.size(), 4u);
    EXPECT_EQ(s.Curve(3).Points.size(), 5u);
    EXPECT_EQ(s.Curve(3).Points.front(), (PlotPoint{1600, 2400}));
    // Rounded corners add arcs; circle and ellipse are flattened by the chord rule.
    EXPECT_GT(s.Curve(4).Points.size(), 9u);
    EXPECT_LE(OffCircle(s.Curve(5), 3200, 800, 200), 1.0);
    EXPECT_EQ(s.Curve(5).Points.front(), s.Curve(5).Points.back());
    EXPECT_EQ(s.Curve(6).ToolType, ToolFullCut);

    const Imported p = ImportFixture("svg/path_commands.svg");
    ASSERT_EQ(p.status, 0) << p.failure;
    ASSERT_EQ(p.CurveCount(), 2u);
    const CCurve& first = p.Curve(0);
    EXPECT_EQ(first.Points.front(), (PlotPoint{400, 3600}));
    EXPECT_EQ(first.Points.back(), first.Points.front());
    // Two half circles of radius 10, sweep 1 then 0, meet on the axis at 30,50.
    const CCurve& arcs = p.Curve(1);
    EXPECT_EQ(arcs.Points.front(), (PlotPoint{400, 2000}));
    bool above = false, below = false;
    for (const PlotPoint& q : arcs.Points) {
        above = above || (q.x > 400 && q.x < 1200 && q.y > 2300);
        below = below || (q.x > 1200 && q.x < 2000 && q.y < 1700);
    }
    EXPECT_TRUE(above);
    EXPECT_TRUE(below);
}

TEST_F(SvgImportTest, TextIsNotConvertedAndSaidSo) {
    const Imported r = ImportFixture("svg/hidden.svg");
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.notice.find("1 text elements not converted"), std::string::npos) << r.notice;
}

TEST_F(SvgImportTest, BrokenDrawingsAreRefusedWithTheirElement) {
    struct Case {
        const char* fixture;
        const char* reason;
    } cases[] = {
        {"svg/use_cycle.svg", "use refers back to itself"},
        {"svg/truncated.svg", "XML error"},
        {"svg/bad_path.svg", "line 3, element <path>"},
    };
    for (const Case& c : cases) {
        const Imported r = ImportFixture(c.fixture);
        EXPECT_EQ(r.status, -3) << c.fixture;
        EXPECT_NE(r.failure.find(c.reason), std::string::npos) << c.fixture << ": " << r.failure;
        EXPECT_EQ(r.records, "") << c.fixture;
    }
}

// libxml2 takes time growing with the square of an element's attributes: a drawing with an
// element of more than the limit is refused before it is parsed, wherever the attributes hide.
TEST_F(SvgImportTest, ElementsWithTooManyAttributesAreRefusedBeforeParsing) {
    const std::string crowded = "<path d='M10,10 L50,10' stroke='#000'" + Attributes(20000) + "/>";
    std::string namespaces;
    for (int i = 0; i < 1001; ++i) {
        namespaces += " xmlns:p" + std::to_string(i) + "='urn:x'";
    }
    const BytesCase cases[] = {
        {"a path of 20,000", Svg(crowded), -2, "line 2: an element with more than 1000 attributes"},
        {"in UTF-16", Utf16Le(Svg(crowded)), -2, "more than 1000 attributes"},
        {"namespace declarations",
         "<svg xmlns='http://www.w3.org/2000/svg'" + namespaces + ">" + kLine + "</svg>", -2,
         "more than 1000 attributes"},
        {"in an entity, '=' spelled as a reference",
         "<!DOCTYPE svg [<!ENTITY e '&#60;path d=\"M0,0 L1,0\" stroke=\"#000\"" +
             Attributes(2000, "&#61;") + "/>'>]>" + Svg("&e;"),
         -2, "line 1: an element with more than 1000 attributes"},
        {"1000 are read", Svg("<path d='M10,10 L50,10' stroke='#000'" + Attributes(998) + "/>"), 0,
         ""},
        {"'=' in comments and text are no attributes",
         Svg("<!--" + std::string(5000, '=') + "--><desc>" + std::string(5000, '=') + "</desc>" +
             kLine),
         0, ""},
    };
    for (const BytesCase& c : cases) {
        const Imported r = ImportBytes(c.bytes);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.failure;
        EXPECT_NE(r.failure.find(c.reason), std::string::npos) << c.what << ": " << r.failure;
    }

    // Many children and deep nesting stay bounded: libxml2 appends children at the end it
    // keeps, and refuses nesting deeper than 256.
    std::string children;
    for (int i = 0; i < 200000; ++i) {
        children += "<g/>";
    }
    EXPECT_EQ(ImportBytes(Svg(children + kLine)).records, "P 1 M 106,953 D 529,953");
    std::string deep;
    for (int i = 0; i < 300; ++i) {
        deep = "<g>" + deep + "</g>";
    }
    const Imported d = ImportBytes(Svg(deep));
    EXPECT_EQ(d.status, -3);
    EXPECT_NE(d.failure.find("XML error"), std::string::npos) << d.failure;
}

// A drawing without the SVG namespace, after a long prolog, or in another encoding is read as
// the same drawing in plain UTF-8.
TEST_F(SvgImportTest, DrawingsInOtherShapesReadAsTheirPlainForm) {
    const Imported plain = ImportBytes(Svg(kLine));
    ASSERT_EQ(plain.status, 0) << plain.failure;
    ASSERT_EQ(plain.records, "P 1 M 106,953 D 529,953");
    std::string entities;
    for (int i = 0; i < 3000; ++i) {
        entities += "<!ENTITY e" + std::to_string(i) + " 'value'>";
    }
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"no namespace",
         std::string("<svg width='100' height='100'><g stroke='#000'><path d='M10,10 L50,10'/>"
                     "</g></svg>")},
        {"a prolog of 70 KB",
         "<?xml version='1.0'?>\n<!-- " + std::string(70000, 'x') + " -->\n" + Svg(kLine)},
        {"a DOCTYPE of 3000 entities", "<!DOCTYPE svg [" + entities + "]>" + Svg(kLine)},
        {"a declaration of 10 KB",
         "<?xml version='1.0'" + std::string(10000, ' ') + "encoding='UTF-8'?>" + Svg(kLine)},
        {"UTF-16", Utf16Le("<?xml version='1.0' encoding='UTF-16'?>" + Svg(kLine))},
        {"Latin-1", "<?xml version='1.0' encoding='ISO-8859-1'?>" +
                        Svg("<desc>caf\xE9</desc>" + std::string(kLine))},
    };
    for (const Case& c : cases) {
        const Imported r = ImportBytes(c.bytes);
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.failure;
        EXPECT_EQ(r.records, plain.records) << c.what;
    }
}

TEST_F(SvgImportTest, ArcsOfExtremeNumbersAreDrawnOrRefusedWithAReason) {
    const auto arc = [](const std::string& radii, const std::string& rotation) {
        return ImportBytes(
            Svg("<path d='M10,10 A" + radii + " " + rotation + " 0 1 50,50' stroke='#000'/>"));
    };
    // A rotation of whole turns and a rest turns by the rest.
    char rest[64];
    std::snprintf(rest, sizeof rest, "%.17g", std::fmod(1e308, 360.0));
    const Imported turned = arc("30,15", "1e308");
    ASSERT_EQ(turned.status, 0) << turned.failure;
    EXPECT_EQ(turned.records, arc("30,15", rest).records);
    EXPECT_GT(turned.CurveCount(), 0u);
    // Radii too small are scaled up to reach the end point, however small.
    const Imported tiny = arc("1e-200,1e-200", "0");
    ASSERT_EQ(tiny.status, 0) << tiny.failure;
    EXPECT_EQ(tiny.records, arc("1,1", "0").records);
    // Radii wider than the range of coordinates cannot be drawn.
    for (const char* radii : {"1e150,1e150", "1e300,20", "1e9,1e9"}) {
        const Imported wide = arc(radii, "0");
        EXPECT_EQ(wide.status, -2) << radii;
        EXPECT_NE(wide.failure.find("line 2, element <path>: arc radius out of range"),
                  std::string::npos)
            << radii << ": " << wide.failure;
    }
    // Numbers beyond the range of doubles, or giving coordinates beyond the range, are refused
    // with the element, never drawn as nothing.
    for (const char* body :
         {"<path d='M10,10 L1e309,5' stroke='#000'/>", "<circle r='1e308' stroke='#000'/>",
          "<rect width='1e308' height='1' rx='1e308' stroke='#000'/>",
          "<path d='M0,0 C1e308,-1e308 1e308,1e308 5,5' stroke='#000'/>",
          "<path transform='matrix(1e308 1e308 1e308 1e308 0 0)' "
          "d='M10,10 L20,5' stroke='#000'/>"}) {
        const Imported r = ImportBytes(Svg(body));
        EXPECT_LT(r.status, 0) << body;
        EXPECT_NE(r.failure.find("line 2, element <"), std::string::npos) << body << r.failure;
    }
}

}  // namespace
}  // namespace quorlax::test
