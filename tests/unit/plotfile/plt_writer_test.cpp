/*
 * Checks the exact text written for pages of curves, and that reading it back yields the same
 * curves. Tests fill a PageList through AddPage and Curve, then the fixture's Save writes out.plt
 * in a temporary directory and returns its text. Save takes scales and pens from Settings(), so a
 * test changes those before calling it.
 */
#include "core/plotfile/plt_writer.h"

#include "core/app/settings.h"
#include "core/plotfile/hpgl_file.h"
#include "plot_test_util.h"

namespace quorlax::test {
namespace {

using PageList = std::vector<std::unique_ptr<COnePage>>;

std::unique_ptr<CCurve> Curve(int32_t tool, PointList points) {
    auto c = std::make_unique<CCurve>();
    c->ToolType = tool;
    c->Points = std::move(points);
    return c;
}

// Numbers pages from 1, since the size is taken after the push. The returned reference stays valid
// when more pages are added: growing the list moves the pointers, not the pages.
COnePage& AddPage(PageList& pages) {
    pages.push_back(std::make_unique<COnePage>());
    pages.back()->PageNumber = static_cast<int32_t>(pages.size());
    return *pages.back();
}

class PltWriterTest : public SettingsTest {
  protected:
    std::string Save(const PageList& pages) {
        const std::string path = dir.File("out.plt");
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns a string.
        EXPECT_EQ(SavePlt(pages, path, PltWriteOptionsOf(Settings())), 0);
        return ReadFile(path);
    }
    TempDir dir;
};

TEST_F(PltWriterTest, WritesPenSelectionsPointsAndPageBreaks) {
    PageList pages;
    COnePage& page = AddPage(pages);
    page.AppendCurve(Curve(ToolPen, {{0, 0}, {400, 0}}));
    page.AppendCurve(Curve(ToolFullCut, {{0, 0}, {0, 400}, {400, 400}}));
    // The first point of a curve appears twice, once in PU to travel there and again at the head
    // of PD.
    EXPECT_EQ(Save(pages), "IN;SP0;PU0,0;PD0,0,400,0;IN;SP4;PU0,0;PD0,0,0,400,400,400;PG;");
}

TEST_F(PltWriterTest, EmptyListGivesEmptyFile) {
    PageList pages;
    // The file starts with other text, so the test passes only if saving no pages still empties
    // it.
    WriteFile(dir.File("out.plt"), "old contents");
    EXPECT_EQ(Save(pages), "");
}

TEST_F(PltWriterTest, PenSelectionOnlyWhenToolChanges) {
    PageList pages;
    COnePage& one = AddPage(pages);
    one.AppendCurve(Curve(ToolPen, {{1, 1}, {2, 2}}));
    one.AppendCurve(Curve(ToolPen, {{3, 3}, {4, 4}}));
    COnePage& two = AddPage(pages);
    // The pen tool was also the last one on page one, yet IN;SP0 is expected again: a selection
    // does not carry over a page break.
    two.AppendCurve(Curve(ToolPen, {{1, 1}}));
    two.AppendCurve(Curve(ToolHalfCut, {{2, 2}}));
    two.AppendCurve(Curve(ToolPen, {{3, 3}}));
    // A curve without points adds no PU or PD, and together with the next curve of the same tool
    // it leads to a single IN;SP9.
    two.AppendCurve(Curve(3, {}));
    two.AppendCurve(Curve(3, {{10, 10}}));
    EXPECT_EQ(Save(pages),
              "IN;SP0;PU1,1;PD1,1,2,2;PU3,3;PD3,3,4,4;PG;"
              "IN;SP0;PU1,1;PD1,1;IN;SP9;PU2,2;PD2,2;IN;SP0;PU3,3;PD3,3;IN;SP9;PU10,10;PD10,10;"
              "PG;");
}

TEST_F(PltWriterTest, ScalesTruncateTowardsZeroAndPensFollowSettings) {
    Settings().XPltExportScale = 500;
    Settings().YPltExportScale = 1500;
    Settings().FCPenNumber = 6;
    Settings().HCPenNumber = 2;
    PageList pages;
    COnePage& page = AddPage(pages);
    // Scales are in thousandths. 4001 * 500 / 1000 is 2000.5 and becomes 2000; -3 * 1500 / 1000 is
    // -4.5 and becomes -4, where rounding down would give -5. In the next curve -0.5 becomes 0,
    // without a minus sign.
    page.AppendCurve(Curve(ToolHalfCut, {{4001, -3}, {-4001, 3}}));
    page.AppendCurve(Curve(ToolFullCut, {{-1, 1}}));
    EXPECT_EQ(Save(pages), "IN;SP2;PU2000,-4;PD2000,-4,-2000,4;IN;SP6;PU0,1;PD0,1;PG;");
}

// The scales and pens are the caller's: the settings meanwhile change nothing.
TEST_F(PltWriterTest, ScalesAndPensAreTheCallers) {
    PageList pages;
    COnePage& page = AddPage(pages);
    page.AppendCurve(Curve(ToolHalfCut, {{4001, -3}, {-4001, 3}}));
    page.AppendCurve(Curve(ToolFullCut, {{-1, 1}}));
    // ToolPens takes the full cut pen first, then the half cut pen. The settings are left alone
    // here, so SP2 and SP6 can only come from the argument.
    EXPECT_EQ(PltPageText(page, PltWriteOptions{ToolPens{6, 2}, 500, 1500}),
              "IN;SP2;PU2000,-4;PD2000,-4,-2000,4;IN;SP6;PU0,1;PD0,1;PG;");
    EXPECT_EQ(PltPenNumber(ToolFullCut, ToolPens{6, 2}), 6);
    EXPECT_EQ(PltPenNumber(ToolHalfCut, ToolPens{6, 2}), 2);
    EXPECT_EQ(PltPenNumber(ToolPen, ToolPens{6, 2}), 0);
}

TEST_F(PltWriterTest, UnwritablePathIsReported) {
    // Has to exist before the save, to catch the message it raises.
    MessageRecorder messages;
    PageList pages;
    EXPECT_EQ(SavePlt(pages, dir.File("no/such/dir/out.plt"), PltWriteOptionsOf(Settings())), -1);
    EXPECT_EQ(messages.Texts().size(), 1u);
}

TEST_F(PltWriterTest, RoundTripKeepsCurvesAndTools) {
    PageList pages;
    COnePage& one = AddPage(pages);
    one.AppendCurve(Curve(ToolPen, {{0, 0}, {400, 0}}));
    one.AppendCurve(Curve(ToolFullCut, {{0, 0}, {0, 400}, {400, 400}}));
    one.AppendCurve(Curve(ToolHalfCut, {{-50, 7}, {90, 7}, {90, 80}}));
    one.AppendCurve(Curve(ToolHalfCut, {{1000, 1000}, {1200, 1000}}));
    COnePage& two = AddPage(pages);
    two.AppendCurve(Curve(ToolFullCut, {{5, 5}, {6, 9}}));
    two.AppendCurve(Curve(ToolPen, {{-3, -3}, {8, 8}}));
    Save(pages);

    CHpglFile file;
    ASSERT_EQ(file.Read(dir.File("out.plt")).status, ReadOk);
    PageList back = PagesOf(file);
    // The first point is written in both PU and PD, so a curve read back can begin with it twice;
    // duplicates must go before the texts are compared.
    for (auto& page : back) {
        for (auto& curve : page->Curves) {
            curve->RemoveDuplicatesAndMeasure();
        }
    }
    EXPECT_EQ(PagesText(back), PagesText(pages));
}

// The extension matches in any letter case and is then kept as typed. A name that is nothing but
// ".plt" counts as having no extension and gets a second one.
TEST(PltFileName, AppendsExtensionWhenMissing) {
    struct Case {
        const char* chosen;
        const char* saved;
    };
    const Case cases[] = {
        {"job", "job.plt"},     {"job.PLT", "job.PLT"},           {"job.plt", "job.plt"},
        {"job.Plt", "job.Plt"}, {"job.pl", "job.pl.plt"},         {".plt", ".plt.plt"},
        {"a.plt", "a.plt"},     {"dir/x.hpgl", "dir/x.hpgl.plt"}, {"", ".plt"}};
    for (const Case& c : cases) {
        EXPECT_EQ(PltFileName(c.chosen), c.saved) << c.chosen;
    }
}

}  // namespace
}  // namespace quorlax::test
