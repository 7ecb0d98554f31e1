#include "core/frame/sheet_alignment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "core/job/job_preparation.h"
#include "core/job/point_stream.h"
#include "print_landing.h"

namespace quorlax {
namespace {

using test::Landing;
using test::Misplaced;
using test::Unaligned;

// Settings away from every neutral value: a margin, a sheared Y axis, a calibration that is not
// 1, knife offsets and 80 pulses a mm.
JobSettings Machine() {
    JobSettings s;
    s.xPulsePerMm = 80.0;
    s.yPulsePerMm = 80.0;
    s.xOutputPer1m = 10020;
    s.yOutputPer1m = 9990;
    s.machineLenX = 1300;
    s.machineLenY = 900;
    s.page.yStartPlotPos = 40;
    s.page.verticality = 98;
    s.sharpAngleCompensite = 0;
    return s;
}

// A drawing 1 m wide: marks at its corners and outlines of labels between them, drawn and cut.
COnePage Drawing(const std::vector<MarkPoint>& marks) {
    COnePage page;
    for (int i = 0; i < 6; ++i) {
        CCurve& c = page.AppendNewCurve();
        c.ToolType = i < 3 ? ToolPen : ToolFullCut;
        const int32_t x0 = (60 + i * 150) * 40;
        const int32_t y0 = (100 + (i % 2) * 300) * 40;
        for (const PlotPoint p : {PlotPoint{x0, y0},
                                  {x0 + 4000, y0},
                                  {x0 + 4000, y0 + 6000},
                                  {x0, y0 + 6000},
                                  {x0, y0}}) {
            c.AddPoint(p.x, p.y);
        }
    }
    for (const MarkPoint& m : marks) {
        CCurve& c = page.AppendNewCurve();
        c.ToolType = ToolPen;
        const int32_t x = static_cast<int32_t>(m.x * 40);
        const int32_t y = static_cast<int32_t>(m.y * 40);
        c.AddPoint(x - 200, y);
        c.AddPoint(x + 200, y);
    }
    page.ComputeBounds();
    return page;
}

Landing Land(const COnePage& page, const PreparedJob& job, const JobSettings& s, int32_t ox,
             int32_t oy, const Affine2& printed) {
    std::vector<test::SentPoint> sent;
    for (const Node& n : job.nodes.Nodes) {
        sent.push_back({n.x, n.y, n.type});
    }
    return test::LandOnPrint(sent, page, printed, s, ox, oy);
}

struct SheetCase {
    const char* name;
    std::vector<MarkPoint> marks;
    double dx, dy, degrees, scale;
};

class SheetAlignmentLanding : public ::testing::TestWithParam<SheetCase> {};

// The sheet lies off by (12.5, -7) mm and 1.5 degrees (and 0.3 % larger where the marks can
// tell a scale), the operator picks each mark within 0.2 mm in X and Y, and the start point is
// moved after the alignment: every drawn point of the job lands within 0.5 mm of the print.
TEST_P(SheetAlignmentLanding, EveryPointLandsOnThePrint) {
    const SheetCase& k = GetParam();
    const JobSettings s = Machine();
    const COnePage page = Drawing(k.marks);
    const int32_t fitOx = 1600, fitOy = 2400;
    SheetAlignment align;
    std::string refusal;
    ASSERT_TRUE(align.Begin(page, k.marks, s, fitOx, fitOy, MarkFitLimits{}, refusal));
    // The printed drawing: drawing mm -> table mm.
    const Affine2 printed =
        Misplaced(k.dx, k.dy, k.degrees, k.scale).After(Unaligned(page, s, fitOx, fitOy));
    std::mt19937 rng(36);
    std::uniform_real_distribution<double> pick(-0.2, 0.2);
    for (size_t i = 0; i < k.marks.size(); ++i) {
        EXPECT_EQ(align.CurrentMark(), i);
        double x = 0, y = 0;
        printed.Apply(k.marks[i].x, k.marks[i].y, x, y);
        align.Confirm(static_cast<int32_t>(std::lround((x + pick(rng)) * s.xPulsePerMm)),
                      static_cast<int32_t>(std::lround((y + pick(rng)) * s.yPulsePerMm)));
    }
    ASSERT_EQ(align.CurrentStep(), SheetAlignment::Step::Fitted);
    ASSERT_TRUE(align.Fit().accepted) << align.Fit().refusal;
    EXPECT_NEAR(align.Fit().rotationDegrees, k.degrees, 0.05);
    ASSERT_TRUE(align.Accept());
    EXPECT_EQ(align.AlignedPage(), &page);

    const int32_t sendOx = 900, sendOy = 3100;  // another start point set since
    const Affine2 correction = WorkPageCorrection(align.Placement(), page, s, sendOx, sendOy);
    PreparedJob job;
    ASSERT_EQ(PrepareJob(page, s, job, &correction), JobPreparation::Ready);
    const Landing l = Land(page, job, s, sendOx, sendOy, printed);
    std::printf("[ %s ] %zu points: worst %.3f mm, mean %.3f mm\n", k.name, l.points, l.worst,
                l.mean);
    ASSERT_GT(l.points, 20u);
    EXPECT_LT(l.worst, 0.5);

    // Without the alignment the job misses the print by millimetres.
    PreparedJob plain;
    ASSERT_EQ(PrepareJob(page, s, plain), JobPreparation::Ready);
    EXPECT_GT(Land(page, plain, s, fitOx, fitOy, printed).worst, 5.0);
}

const std::vector<MarkPoint> kTwo{{20, 20}, {1020, 20}};
const std::vector<MarkPoint> kThree{{20, 20}, {1020, 20}, {20, 620}};
const std::vector<MarkPoint> kFour{{20, 20}, {1020, 20}, {20, 620}, {1020, 620}};

INSTANTIATE_TEST_SUITE_P(
    Sheets, SheetAlignmentLanding,
    ::testing::Values(SheetCase{"2 marks, turned", kTwo, 12.5, -7.0, 1.5, 1.0},
                      SheetCase{"3 marks, turned and scaled", kThree, 12.5, -7.0, 1.5, 1.003},
                      SheetCase{"4 marks, turned and scaled", kFour, 12.5, -7.0, 1.5, 1.003}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Contour lines added after the fit widen the page, which moves a negative shear's reference;
// the start point moves too. The cut still lands on the print, the new lines included.
TEST(SheetAlignmentEdits, ThePageEditedAfterTheFitStillLandsOnThePrint) {
    JobSettings s = Machine();
    s.page.verticality = 110;
    COnePage page = Drawing(kThree);
    SheetAlignment align;
    std::string refusal;
    ASSERT_TRUE(align.Begin(page, kThree, s, 0, 0, {}, refusal));
    const Affine2 printed = Misplaced(4.0, 9.0, -0.8, 0.999).After(Unaligned(page, s, 0, 0));
    for (const MarkPoint& m : kThree) {
        double x = 0, y = 0;
        printed.Apply(m.x, m.y, x, y);
        align.Confirm(static_cast<int32_t>(std::lround(x * s.xPulsePerMm)),
                      static_cast<int32_t>(std::lround(y * s.yPulsePerMm)));
    }
    ASSERT_TRUE(align.Accept());
    CCurve& wide = page.AppendNewCurve();
    wide.ToolType = ToolFullCut;
    for (const PlotPoint p : {PlotPoint{0, 0}, {46000, 0}, {46000, 26000}, {0, 26000}, {0, 0}}) {
        wide.AddPoint(p.x, p.y);
    }
    page.ComputeBounds();
    const Affine2 correction = WorkPageCorrection(align.Placement(), page, s, 2400, 800);
    PreparedJob job;
    ASSERT_EQ(PrepareJob(page, s, job, &correction), JobPreparation::Ready);
    EXPECT_LT(Land(page, job, s, 2400, 800, printed).worst, 0.1);
}

class SheetAlignmentSteps : public ::testing::Test {
  protected:
    void Measure(SheetAlignment& a, const std::vector<MarkPoint>& heads) {
        for (const MarkPoint& h : heads) {
            a.Confirm(static_cast<int32_t>(std::lround(h.x * s.xPulsePerMm)),
                      static_cast<int32_t>(std::lround(h.y * s.yPulsePerMm)));
        }
    }
    // The heads where the sheet lies exactly as drawn, moved by (dx, dy).
    std::vector<MarkPoint> Heads(const SheetAlignment& a, double dx, double dy) {
        std::vector<MarkPoint> h;
        for (size_t i = 0; i < a.MarkCount(); ++i) {
            h.push_back({a.ExpectedHead(i).x + dx, a.ExpectedHead(i).y + dy});
        }
        return h;
    }
    JobSettings s = Machine();
    COnePage page = Drawing(kThree);
    COnePage other = Drawing(kTwo);
    std::string refusal;
};

TEST_F(SheetAlignmentSteps, TakesTwoToFourMarks) {
    for (size_t n : {0u, 1u, 5u}) {
        SheetAlignment a;
        std::vector<MarkPoint> marks(n, MarkPoint{});
        EXPECT_FALSE(a.Begin(page, marks, s, 0, 0, {}, refusal)) << n;
        EXPECT_FALSE(refusal.empty());
        EXPECT_EQ(a.CurrentStep(), SheetAlignment::Step::Idle);
    }
}

// A sheet lying as drawn gives the identity, whatever margin, shear and calibration: the expected
// head positions are the job origin plus the prepared mark's pulses.
TEST_F(SheetAlignmentSteps, ExpectedHeadIsWhereTheUnalignedJobPutsTheMark) {
    SheetAlignment a;
    ASSERT_TRUE(a.Begin(page, kThree, s, 800, -400, {}, refusal));
    PreparedJob job;
    ASSERT_EQ(PrepareJob(page, s, job), JobPreparation::Ready);
    // The last curve is the third mark's bar: its first point is 5 mm left of the centre.
    const CCurve& bar = *job.workPage.Curves.back();
    const double sx = s.pltScale * 10.0 / (40.0 * s.xOutputPer1m);
    const double sy = s.pltScale * 10.0 / (40.0 * s.yOutputPer1m);
    EXPECT_NEAR(a.ExpectedHead(2).x, 800 / 80.0 + (bar.Points[0].x + 200) * sx, 0.03);
    EXPECT_NEAR(a.ExpectedHead(2).y, -400 / 80.0 + bar.Points[0].y * sy, 0.03);
    Measure(a, Heads(a, 0, 0));
    ASSERT_TRUE(a.Fit().accepted);
    EXPECT_NEAR(a.Fit().maxResidualMm, 0.0, 0.02);
    ASSERT_TRUE(a.Accept());
    const Affine2 c = WorkPageCorrection(a.Placement(), page, s, 800, -400);
    EXPECT_NEAR(c.a, 1.0, 1e-4);
    EXPECT_NEAR(c.d, 1.0, 1e-4);
    EXPECT_NEAR(c.b, 0.0, 1e-4);
    EXPECT_NEAR(c.e, 0.0, 1.0);
    EXPECT_NEAR(c.f, 0.0, 1.0);
}

TEST_F(SheetAlignmentSteps, BackTakesTheLastPickAgain) {
    SheetAlignment a;
    ASSERT_TRUE(a.Begin(page, kThree, s, 0, 0, {}, refusal));
    std::vector<MarkPoint> h = Heads(a, 3, 4);
    Measure(a, {h[0], {h[1].x + 40, h[1].y}});
    EXPECT_EQ(a.CurrentMark(), 2u);
    a.Back();
    EXPECT_EQ(a.CurrentMark(), 1u);
    Measure(a, {h[1], h[2]});
    ASSERT_EQ(a.CurrentStep(), SheetAlignment::Step::Fitted);
    EXPECT_TRUE(a.Fit().accepted);
    a.Back();
    EXPECT_EQ(a.CurrentStep(), SheetAlignment::Step::Measuring);
    EXPECT_FALSE(a.Accept());
}

// A mark picked 3 mm off is refused with the reason, and the sheet placed before stays.
TEST_F(SheetAlignmentSteps, ARefusedFitKeepsTheSheetPlacedBefore) {
    SheetAlignment a;
    ASSERT_TRUE(a.Begin(page, kThree, s, 0, 0, {}, refusal));
    Measure(a, Heads(a, 1, 1));
    ASSERT_TRUE(a.Accept());
    const double placedE = a.Placement().drawingToTable.e;
    ASSERT_TRUE(a.Begin(page, kThree, s, 0, 0, {}, refusal));
    std::vector<MarkPoint> h = Heads(a, 2, 2);
    h[2].x += 3.0;
    Measure(a, h);
    EXPECT_FALSE(a.Fit().accepted);
    EXPECT_FALSE(a.Fit().refusal.empty());
    EXPECT_FALSE(a.Accept());
    EXPECT_EQ(a.AlignedPage(), &page);
    EXPECT_DOUBLE_EQ(a.Placement().drawingToTable.e, placedE);
    a.Abandon();
    EXPECT_EQ(a.AlignedPage(), &page);
    EXPECT_FALSE(a.StatusText().empty());
}

// What changes the sheet: a new fit, the clear command, the aligned page leaving the list.
TEST_F(SheetAlignmentSteps, TheSheetIsKeptUntilItChanges) {
    SheetAlignment a;
    ASSERT_TRUE(a.Begin(page, kThree, s, 0, 0, {}, refusal));
    Measure(a, Heads(a, 1, 1));
    ASSERT_TRUE(a.Accept());
    a.PageLeft(&other);
    EXPECT_EQ(a.AlignedPage(), &page);
    a.PageLeft(&page);
    EXPECT_EQ(a.AlignedPage(), nullptr);
    EXPECT_TRUE(a.StatusText().empty());

    ASSERT_TRUE(a.Begin(page, kThree, s, 0, 0, {}, refusal));
    Measure(a, Heads(a, 1, 1));
    ASSERT_TRUE(a.Accept());
    ASSERT_TRUE(a.Begin(other, kTwo, s, 0, 0, {}, refusal));
    Measure(a, Heads(a, -2, 5));
    ASSERT_TRUE(a.Accept());
    EXPECT_EQ(a.AlignedPage(), &other);
    double x = 0, y = 0;
    a.Placement().drawingToTable.Apply(kTwo[0].x, kTwo[0].y, x, y);
    ASSERT_TRUE(a.Begin(other, kTwo, s, 0, 0, {}, refusal));
    EXPECT_NEAR(x, a.ExpectedHead(0).x - 2, 0.02);
    EXPECT_NEAR(y, a.ExpectedHead(0).y + 5, 0.02);
    a.Clear();
    EXPECT_EQ(a.AlignedPage(), nullptr);
}

}  // namespace
}  // namespace quorlax
