/*
 * Checks how records become pages of curves, each curve carrying the tool chosen by the pen in
 * force. The first tests start from plot file bytes, so reader and page builder run together; the
 * later table writes records directly and tests the builder alone. Pages are compared as text, and
 * some tests also look at names, copies, page numbers and tool types. The recurring questions are
 * when a move continues a curve, when it starts a new one, and which page breaks produce a page.
 */
#include <functional>

#include "core/app/settings.h"
#include "core/plotfile/hpgl_file.h"
#include "core/plotfile/page_builder.h"
#include "plot_test_util.h"

namespace quorlax::test {
namespace {

class HpglPagesTest : public SettingsTest {
  protected:
    // Runs the whole path from bytes to pages and returns the pages as text, using the pens the
    // settings hold at the time of the call.
    std::string Pages(const std::string& bytes) { return PagesText(BuildFrom(dir, bytes)); }
    TempDir dir;
};

// One row of the table. The expected text has one line for each page, with curves separated by a
// bar and each curve given as T and its tool number, then its points.
struct PagesCase {
    const char* name;
    const char* input;
    const char* pages;
};

class HpglPagesCaseTest : public HpglPagesTest, public ::testing::WithParamInterface<PagesCase> {};

TEST_P(HpglPagesCaseTest, Builds) {
    EXPECT_EQ(Pages(GetParam().input), GetParam().pages);
}

// A move to the point where the last curve ended continues that curve if the tool is the same, and
// the joint is kept twice: the second PD in JointKeptTwice starts with a move to 200,200, so that
// point appears two times. By default pen 9 gives T2 and pen 4 gives T4, while 0, 1 or no number
// gives T1. A page break returns the tool to T1 but keeps the position, so the next page draws on
// from 1,1. Pages without curves are dropped and use up no number.
INSTANTIATE_TEST_SUITE_P(
    Curves, HpglPagesCaseTest,
    ::testing::Values(
        PagesCase{"JointKeptTwice", "PU100,100;PD200,100,200,200;PD300,300;",
                  "page 1: T1 (100,100)(200,100)(200,200)(200,200)(300,300)\n"},
        PagesCase{"PenUpWithoutCoordinatesContinues", "PU100,100;PD200,200;PU;PD400,400;",
                  "page 1: T1 (100,100)(200,200)(200,200)(400,400)\n"},
        PagesCase{"MoveElsewhereStartsNewCurve", "PU100,100;PD200,200;PU500,500;PD600,600;",
                  "page 1: T1 (100,100)(200,200) | T1 (500,500)(600,600)\n"},
        PagesCase{"FirstDrawFromOrigin", "PD100,100;", "page 1: T1 (0,0)(100,100)\n"},
        PagesCase{"DefaultPenNumbers", "SP9;PD1,1;SP4;PD2,2;SP1;PD3,3;SP0;PD4,4;SP;PD5,5;",
                  "page 1: T2 (0,0)(1,1) | T4 (1,1)(2,2) | "
                  "T1 (2,2)(3,3)(3,3)(4,4)(4,4)(5,5)\n"},
        PagesCase{"SameToolKeepsCurve", "SP9;PD1,1;SP9;PD2,2;",
                  "page 1: T2 (0,0)(1,1)(1,1)(2,2)\n"},
        PagesCase{"NoEmptyPagesNoGaps", "PG;PG;PD1,1;PG;PG;PD2,2;PG;",
                  "page 1: T1 (0,0)(1,1)\npage 2: T1 (1,1)(2,2)\n"},
        PagesCase{"PageBreakBringsPenBack", "SP9;PD1,1;PG;PD2,2;SP4;PD3,3;",
                  "page 1: T2 (0,0)(1,1)\npage 2: T1 (1,1)(2,2) | T4 (2,2)(3,3)\n"},
        PagesCase{"RecordsWithoutCurvesGiveNoPage", "SP1;PG;LT;PU5,5;", ""},
        PagesCase{"InitialiseStartsFromOrigin", "PD10,10;IN;PD20,20;",
                  "page 1: T1 (0,0)(10,10) | T1 (0,0)(20,20)\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HpglPagesTest, PenNumbersComeFromSettings) {
    // With 7 and 3 as the pens for T4 and T2, the former numbers 4 and 9 lose their meaning and
    // fall back to T1. Both then have the same tool, so their strokes join into one curve.
    Settings().FCPenNumber = 7;
    Settings().HCPenNumber = 3;
    EXPECT_EQ(Pages("SP7;PD1,1;SP3;PD2,2;SP4;PD3,3;SP9;PD4,4;"),
              "page 1: T4 (0,0)(1,1) | T2 (1,1)(2,2) | T1 (2,2)(3,3)(3,3)(4,4)\n");
}

// The knives' pens are the caller's: the pens the settings hold meanwhile change nothing.
TEST_F(HpglPagesTest, PensAreTheCallersNotTheSettings) {
    CHpglFile file;
    ASSERT_EQ(ReadBytes(dir, "SP7;PD1,1;SP3;PD2,2;SP4;PD3,3;", file).status, ReadOk);
    std::vector<std::unique_ptr<COnePage>> pages;
    // The settings still hold their default pens here, under which pens 7 and 3 would both give T1
    // and pen 4 would give T4. The expected T4, T2, T1 can therefore come only from the pens
    // passed in.
    BuildPagesFromRecords(file.Records(), "pens.plt", ToolPens{7, 3}, pages);
    EXPECT_EQ(PagesText(pages), "page 1: T4 (0,0)(1,1) | T2 (1,1)(2,2) | T1 (2,2)(3,3)\n");
}

TEST_F(HpglPagesTest, PagesAreAppendedWithFileNameAndCopies) {
    std::vector<std::unique_ptr<COnePage>> pages;
    // A page already in the list must survive, as building appends to the list and does not
    // replace it.
    pages.push_back(std::make_unique<COnePage>());
    CHpglFile file;
    const std::string path = dir.File("shapes.plt");
    WriteFile(path, "PD1,1;PG;PD2,2;");
    ASSERT_EQ(file.Read(path).status, ReadOk);
    BuildPagesFromRecords(file.Records(), "shapes.plt", ToolPensOf(Settings()), pages);
    // the records stay for another build
    BuildPagesFromRecords(file.Records(), "shapes.plt", ToolPensOf(Settings()), pages);
    // One page from before plus two from each of the two builds.
    ASSERT_EQ(pages.size(), 5u);
    // Starts at 1 to pass over the page that was there before the builds.
    for (size_t i = 1; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i]->Name, "shapes.plt");
        EXPECT_EQ(pages[i]->Copies, 1);
        // Numbers restart with each build and do not follow the list: indexes 1 to 4 carry 1, 2,
        // 1, 2.
        EXPECT_EQ(pages[i]->PageNumber, i % 2 == 1 ? 1 : 2);
    }
}

TEST_F(HpglPagesTest, LabelBecomesCurvesOfToolInForce) {
    // The label is ended by byte 3, the default terminator. Its strokes are written after SP4, so
    // they take that pen's tool.
    auto pages = BuildFrom(dir, "SP4;PU1000,1000;LBHi\x03");
    ASSERT_EQ(pages.size(), 1u);
    // Two letters need several separate strokes. The check also keeps the loop below from passing
    // merely because there are no curves to look at.
    ASSERT_GT(pages[0]->Curves.size(), 2u);
    for (const auto& c : pages[0]->Curves) {
        EXPECT_EQ(c->ToolType, ToolFullCut);
    }
}

// The records as the importers of other drawing formats write them, without a plot file.
struct RecordsCase {
    const char* name;
    // Fills an empty record list by hand, which allows shapes such as a move with one value or a
    // draw with three.
    std::function<void(HpglRecordList&)> write;
    const char* pages;
};

class PageBuilderRecordsTest : public HpglPagesTest,
                               public ::testing::WithParamInterface<RecordsCase> {};

// Builds straight from the records with the pens from the settings, then checks that each page
// carries the given name and that numbers run from 1 without a gap.
TEST_P(PageBuilderRecordsTest, Builds) {
    HpglRecordList records;
    GetParam().write(records);
    std::vector<std::unique_ptr<COnePage>> pages;
    BuildPagesFromRecords(records, "drawing.dxf", ToolPensOf(Settings()), pages);
    EXPECT_EQ(PagesText(pages), GetParam().pages);
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i]->Name, "drawing.dxf");
        EXPECT_EQ(pages[i]->PageNumber, static_cast<int>(i) + 1);
    }
}

// These rows fix what the builder does with records that are incomplete or carry no drawing of
// their own. Each list is small enough to follow by hand, and the expected text has the same form
// as in the table above.
INSTANTIATE_TEST_SUITE_P(Records, PageBuilderRecordsTest,
                         ::testing::Values(RecordsCase{"OddValueLeftOut",
                                                       [](HpglRecordList& r) {
                                                           r.AppendPair(RecMove, 1, 1);
                                                           // Room for three values is filled through the
                                                           // returned pointer. The first two make the point
                                                           // 5,5; the 9 has no partner and is left out.
                                                           int32_t* v = r.AppendValues(RecDraw, 3);
                                                           v[0] = 5;
                                                           v[1] = 5;
                                                           v[2] = 9;
                                                       },
                                                       "page 1: T1 (1,1)(5,5)\n"},
                                           RecordsCase{"ShortMoveAndDrawIgnored",
                                                       [](HpglRecordList& r) {
                                                           // A move or a draw with a single value gives no
                                                           // point, so the curve begins only at the full move
                                                           // to 1,1 that follows.
                                                           r.Append(RecMove, 7);
                                                           r.Append(RecDraw, 7);
                                                           r.AppendPair(RecMove, 1, 1);
                                                           // The draw starts without values and receives its
                                                           // point from AddPair, which adds to the record just
                                                           // begun.
                                                           r.Append(RecDraw);
                                                           r.AddPair(2, 2);
                                                       },
                                                       "page 1: T1 (1,1)(2,2)\n"},
                                           RecordsCase{"PenWithoutNumberIsThePen",
                                                       [](HpglRecordList& r) {
                                                           r.Append(RecSelectPen, 9);
                                                           r.AppendPair(RecMove, 0, 0);
                                                           r.AppendPair(RecDraw, 1, 1);
                                                           // A pen record without a number selects T1; it does
                                                           // not keep the T2 that pen 9 chose before.
                                                           r.Append(RecSelectPen);
                                                           r.AppendPair(RecMove, 1, 1);
                                                           r.AppendPair(RecDraw, 2, 2);
                                                       },
                                                       "page 1: T2 (0,0)(1,1) | T1 (1,1)(2,2)\n"},
                                           RecordsCase{"MoveToTheJointWithAnotherToolSplits",
                                                       [](HpglRecordList& r) {
                                                           r.AppendPair(RecMove, 0, 0);
                                                           r.AppendPair(RecDraw, 1, 1);
                                                           r.Append(RecSelectPen, 4);
                                                           // The move goes exactly to the end of the last curve
                                                           // and would continue it under the same tool. Pen 4
                                                           // has changed the tool to T4, so a new curve starts
                                                           // at the joint.
                                                           r.AppendPair(RecMove, 1, 1);
                                                           r.AppendPair(RecDraw, 2, 2);
                                                       },
                                                       "page 1: T1 (0,0)(1,1) | T4 (1,1)(2,2)\n"},
                                           RecordsCase{"LineTypesChangeNothing",
                                                       [](HpglRecordList& r) {
                                                           r.AppendPair(RecMove, 0, 0);
                                                           // A line type between a move and its draw must not
                                                           // break the curve. The second draw has no move
                                                           // before it, so the point 1,1 appears once here and
                                                           // is not doubled.
                                                           r.Append(RecLineType, 1);
                                                           r.AppendPair(RecDraw, 1, 1);
                                                           r.Append(RecLineType);
                                                           r.AppendPair(RecDraw, 2, 2);
                                                       },
                                                       "page 1: T1 (0,0)(1,1)(2,2)\n"},
                                           RecordsCase{
                                               "EmptyPagesLeaveNoNumberUnused",
                                               [](HpglRecordList& r) {
                                                   // A break before the first curve and two breaks in a
                                                   // row give no empty pages, so the curves land on
                                                   // pages 1 and 2.
                                                   r.Append(RecNewPage);
                                                   r.AppendPair(RecMove, 0, 0);
                                                   r.AppendPair(RecDraw, 1, 1);
                                                   r.Append(RecNewPage);
                                                   r.Append(RecNewPage);
                                                   r.AppendPair(RecMove, 3, 3);
                                                   r.AppendPair(RecDraw, 4, 4);
                                               },
                                               "page 1: T1 (0,0)(1,1)\npage 2: T1 (3,3)(4,4)\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorlax::test
