// Adding a file cleans only the pages not known clean: the list it gives is the one that
// cleaning every page at every add gives, whatever happened to the pages in between.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/app/settings.h"
#include "core/document/quorlax_doc.h"
#include "core/model/clean_mark.h"
#include "core/model/page_archive.h"
#include "core/model/page_ops.h"
#include "test_support.h"

namespace quorlax {
namespace {

// Pages that exercise every step of the clean-up: duplicate and collinear points, lone points,
// chains of cut segments (their joints stay collinear until the next clean-up), closed cut
// squares inside one another (outlines found and demoted), coordinates left of and below zero.
class PageMaker {
  public:
    explicit PageMaker(uint32_t seed) : random_(seed) {}

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    int32_t Coord() { return Pick(4000) - 1000; }

    std::unique_ptr<CCurve> Curve() {
        auto c = std::make_unique<CCurve>();
        const int kind = Pick(5);
        c->ToolType = kind == 0 ? ToolPen : (Pick(2) == 0 ? ToolHalfCut : ToolFullCut);
        int32_t x = Coord(), y = Coord();
        if (kind == 4) {
            const int32_t side = 400 + Pick(800);
            for (const auto& [dx, dy] : {std::pair{0, 0}, {side, 0}, {side, side}, {0, side}}) {
                c->AddPoint(x + dx, y + dy);
            }
            c->AddPoint(x + Pick(10), y + Pick(10));
        } else {
            const int n = 1 + Pick(8);
            for (int i = 0; i < n; ++i) {
                c->AddPoint(x, y);
                if (Pick(3) != 0) {
                    x += (Pick(3) - 1) * 20;
                    y += (Pick(3) - 1) * 20;
                }
            }
        }
        c->ComputeBounds();
        return c;
    }

    // A cut segment going on from where the curve ends, in the same direction or not.
    std::unique_ptr<CCurve> Continuation(const CCurve& from) {
        auto c = std::make_unique<CCurve>();
        c->ToolType = from.ToolType;
        const PlotPoint end = from.Points.back();
        c->AddPoint(end.x, end.y);
        c->AddPoint(end.x + 40 * (Pick(3) - 1), end.y + 40 * Pick(2));
        c->ComputeBounds();
        return c;
    }

    std::unique_ptr<COnePage> Page(const std::string& name) {
        auto page = std::make_unique<COnePage>();
        page->Name = name;
        const int curves = 1 + Pick(12);
        for (int i = 0; i < curves; ++i) {
            page->Curves.push_back(Curve());
            while (IsCutClass(page->Curves.back()->ToolType) && Pick(2) == 0) {
                page->Curves.push_back(Continuation(*page->Curves.back()));
            }
        }
        page->ComputeBounds();
        return page;
    }

    // What PreparePlotFile makes of a file of these pages.
    PreparedPlotFile File(int number) {
        PreparedPlotFile file;
        const int pages = 1 + Pick(3);
        for (int i = 0; i < pages; ++i) {
            auto page = Page("file" + std::to_string(number));
            page->PageNumber = i + 1;
            if (NormaliseAfterRead(*page)) {
                file.pages.push_back(std::move(page));
            }
        }
        return file;
    }

    // One change of the operator's on a page.
    void Edit(COnePage& page) {
        auto& curves = page.Curves;
        const size_t at =
            curves.empty() ? 0 : static_cast<size_t>(Pick(static_cast<int>(curves.size())));
        switch (curves.empty() ? 0 : Pick(7)) {
            case 0:
                curves.push_back(Curve());
                break;
            case 1: {
                // A point halfway along a segment: collinear.
                PointList& pts = curves[at]->Points;
                if (pts.size() >= 2) {
                    const PlotPoint a = pts[0], b = pts[1];
                    pts.insert(pts.begin() + 1,
                               PlotPoint{a.x + (b.x - a.x) / 2, a.y + (b.y - a.y) / 2});
                }
                break;
            }
            case 2:
                curves[at]->Points.push_back(curves[at]->Points.back());
                break;
            case 3:
                curves.push_back(Continuation(*curves[at]));
                break;
            case 4:
                curves.erase(curves.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            case 5:
                curves[at]->MoveBy(Pick(600) - 300, Pick(600) - 300);
                break;
            default:
                curves[at]->ToolType = curves[at]->ToolType == ToolPen ? ToolFullCut : ToolPen;
                break;
        }
        if (Pick(12) == 0) {
            curves.clear();
        }
    }

  private:
    std::mt19937 random_;
};

void ExpectSameLists(const CQuorlaxDoc& got, const CQuorlaxDoc& want) {
    ASSERT_EQ(got.pages.size(), want.pages.size());
    for (size_t i = 0; i < got.pages.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i));
        const COnePage& a = *got.pages[i];
        const COnePage& b = *want.pages[i];
        EXPECT_EQ(a.Name, b.Name);
        EXPECT_EQ(a.PageNumber, b.PageNumber);
        EXPECT_EQ(a.Copies, b.Copies);
        EXPECT_EQ((std::vector{a.MinX, a.MaxX, a.MinY, a.MaxY, a.PenMaxX, a.PenMaxY, a.CutMaxX,
                               a.CutMaxY}),
                  (std::vector{b.MinX, b.MaxX, b.MinY, b.MaxY, b.PenMaxX, b.PenMaxY, b.CutMaxX,
                               b.CutMaxY}));
        ASSERT_EQ(a.Curves.size(), b.Curves.size());
        for (size_t k = 0; k < a.Curves.size(); ++k) {
            SCOPED_TRACE("curve " + std::to_string(k));
            const CCurve& c = *a.Curves[k];
            const CCurve& d = *b.Curves[k];
            EXPECT_EQ(c.Points, d.Points);
            EXPECT_EQ(
                (std::vector{c.ToolType, c.Selected, c.MinX, c.MaxX, c.MinY, c.MaxY, c.Direction}),
                (std::vector{d.ToolType, d.Selected, d.MinX, d.MaxX, d.MinY, d.MaxY, d.Direction}));
        }
    }
}

class CleanMarksTest : public test::SettingsTest {
  protected:
    void SetUp() override {
        test::SettingsTest::SetUp();
        Settings().PLTFilePageLen = 0;
        Settings().AutoMoveToLeft = 1;
        Settings().AutoMoveToBottom = 1;
        Settings().FindOutline = 1;
    }
    int Add(CQuorlaxDoc& doc, PreparedPlotFile file) {
        AddFileReport report;
        return doc.AddPreparedPlotFile(std::move(file), dir.File("gone.plt"), AfterRead::Keep,
                                       report);
    }
    test::TempDir dir;
};

// The same random sequence of adds, edits, undos, redos, deletes, moves, splits, archive loads,
// jobs and setting changes on two lists: one as the program keeps it, the other with every
// mark forgotten before each clean-up, so that every page is cleaned as it was at every add.
TEST_F(CleanMarksTest, ListEqualsTheOneEveryPageCleanedAtEveryAddGives) {
    for (const uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        CQuorlaxDoc marked;
        CQuorlaxDoc everything;
        PageMaker ops(seed);
        auto forgetAll = [&everything] {
            for (const COnePage* page : everything.pages) {
                page->Clean.Forget();
            }
        };
        int files = 0;
        size_t passedOver = 0;
        for (int step = 0; step < 250; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            const int what = ops.Pick(20);
            const size_t size = marked.pages.size();
            const auto page = size == 0 ? 0 : static_cast<size_t>(ops.Pick(static_cast<int>(size)));
            if (what < 6 || size == 0) {
                const uint32_t fileSeed = static_cast<uint32_t>(ops.Pick(1 << 30));
                ++files;
                for (const COnePage* p : marked.pages) {
                    passedOver += p->Clean.Holds(CleaningSettingsNow()) ? 1 : 0;
                }
                forgetAll();
                ASSERT_EQ(Add(marked, PageMaker(fileSeed).File(files)), 0);
                ASSERT_EQ(Add(everything, PageMaker(fileSeed).File(files)), 0);
            } else if (what < 10) {
                const uint32_t editSeed = static_cast<uint32_t>(ops.Pick(1 << 30));
                for (CQuorlaxDoc* doc : {&marked, &everything}) {
                    CQuorlaxDoc::OperatorStep op(*doc);
                    PageMaker(editSeed).Edit(*doc->EditPage(page));
                }
            } else if (what == 10) {
                EXPECT_EQ(marked.History().Undo(), everything.History().Undo());
            } else if (what == 11) {
                EXPECT_EQ(marked.History().Redo(), everything.History().Redo());
            } else if (what == 12) {
                for (CQuorlaxDoc* doc : {&marked, &everything}) {
                    CQuorlaxDoc::OperatorStep op(*doc);
                    doc->DeletePage(static_cast<int32_t>(page));
                }
            } else if (what == 13) {
                const auto to = static_cast<size_t>(ops.Pick(static_cast<int>(size)));
                const int32_t copies = 1 + ops.Pick(3);
                for (CQuorlaxDoc* doc : {&marked, &everything}) {
                    CQuorlaxDoc::OperatorStep op(*doc);
                    doc->MovePage(page, to);
                    doc->SetCopies(to, copies);
                }
            } else if (what == 14) {
                const int32_t length = 200 + ops.Pick(2000);
                marked.SplitLastPage(length);
                everything.SplitLastPage(length);
            } else if (what == 15) {
                const std::string path = dir.File("list.qlx");
                test::WriteFile(path, StorePageArchive(marked.pages.List()));
                for (CQuorlaxDoc* doc : {&marked, &everything}) {
                    std::string error;
                    ASSERT_EQ(doc->LoadArchive(path, &error), 0) << error;
                }
            } else if (what == 16) {
                // A job on a page: emptied, it stays while worked, and goes once its end is
                // handled.
                for (CQuorlaxDoc* doc : {&marked, &everything}) {
                    if (doc->Worked().Active()) {
                        doc->EndWork();
                    } else {
                        doc->BeginWork(page);
                    }
                }
            } else if (what == 17) {
                forgetAll();
                marked.NormaliseAllPages();
                everything.NormaliseAllPages();
            } else {
                std::atomic<int>* settings[] = {
                    &Settings().AutoMoveToLeft, &Settings().AutoMoveToBottom,
                    &Settings().FindOutline, &Settings().PLTFilePageLen};
                std::atomic<int>& setting = *settings[ops.Pick(4)];
                setting =
                    &setting == &Settings().PLTFilePageLen ? (setting == 0 ? 150 : 0) : 1 - setting;
            }
            ASSERT_NO_FATAL_FAILURE(ExpectSameLists(marked, everything));
            ASSERT_EQ(marked.History().UndoSteps(), everything.History().UndoSteps());
            ASSERT_EQ(marked.History().RedoSteps(), everything.History().RedoSteps());
        }
        // The pages were passed over, not cleaned again.
        EXPECT_GT(passedOver, 0u);
    }
}

// A line with a collinear point in the middle: one clean-up leaves two points.
std::unique_ptr<COnePage> BentLine() {
    auto page = std::make_unique<COnePage>();
    CCurve& c = page->AppendNewCurve();
    c.AddPoint(0, 0);
    c.AddPoint(400, 0);
    c.AddPoint(800, 0);
    page->ComputeBounds();
    return page;
}

PreparedPlotFile FileOf(std::unique_ptr<COnePage> page) {
    PreparedPlotFile file;
    NormaliseAfterRead(*page);
    file.pages.push_back(std::move(page));
    return file;
}

// After each add the pages of the earlier files are known clean, and only the newest file's
// pages are left to the next add; a page handed out for an edit is cleaned again there.
TEST_F(CleanMarksTest, OnlyThePagesChangedSinceTheLastAddAreCleanedAgain) {
    CQuorlaxDoc doc;
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(Add(doc, FileOf(BentLine())), 0);
        for (size_t k = 0; k + 1 < doc.pages.size(); ++k) {
            EXPECT_TRUE(doc.pages[k]->Clean.Holds(CleaningSettingsNow())) << k;
        }
    }
    {
        auto edit = doc.EditPage(2);
        edit->Curves[0]->Points.insert(edit->Curves[0]->Points.begin() + 1, PlotPoint{400, 0});
    }
    EXPECT_FALSE(doc.pages[2]->Clean.Holds(CleaningSettingsNow()));
    ASSERT_EQ(Add(doc, FileOf(BentLine())), 0);
    EXPECT_EQ(doc.pages[2]->Curves[0]->Points, (PointList{{0, 0}, {800, 0}}));
    // That clean-up changed the page: the next one is to tell whether it settled.
    EXPECT_FALSE(doc.pages[2]->Clean.Holds(CleaningSettingsNow()));
    ASSERT_EQ(Add(doc, FileOf(BentLine())), 0);
    EXPECT_TRUE(doc.pages[2]->Clean.Holds(CleaningSettingsNow()));
    // A setting the clean-up reads makes every page one to clean again.
    Settings().AutoMoveToLeft = 0;
    EXPECT_FALSE(doc.pages[0]->Clean.Holds(CleaningSettingsNow()));
}

}  // namespace
}  // namespace quorlax
