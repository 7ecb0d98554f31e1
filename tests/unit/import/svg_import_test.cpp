#include <gtest/gtest.h>

#include "core/import/colour_pens.h"
#include "core/model/curve.h"
#include "import_test_util.h"

namespace quorlax::test {
namespace {

class SvgImportTest : public ImportTest {};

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

}  // namespace
}  // namespace quorlax::test
