/*
 * Checks that undo and redo bring the document back exactly. The fixture holds three pages; a test
 * copies their state with StateOf, makes a change inside an OperatorStep, and compares fresh
 * copies after Undo and Redo. Changes made outside such a step count as the program's own work and
 * must not become steps. The later tests press on the limits for step count and stored bytes and
 * check which steps go. A test that loops over cases undoes its change and clears the history
 * before the next case.
 */
#include "core/document/edit_history.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/document/quorlax_doc.h"
#include "core/model/page_ops.h"
#include "test_support.h"

namespace quorlax {
namespace {

// What undo must give back: every page in order, with its copies, bounds and curves.
struct CurveState {
    int32_t tool;
    std::vector<PlotPoint> points;
    bool operator==(const CurveState&) const = default;
};
struct PageState {
    std::string name;
    int32_t number, copies, minX, maxX, minY, maxY;
    std::vector<CurveState> curves;
    bool operator==(const PageState&) const = default;
};

// Copies everything by value, so a snapshot keeps its contents when the document later changes or
// drops a page. Selection is not part of it: pages that differ in their Selected flags alone
// compare equal.
std::vector<PageState> StateOf(const CQuorlaxDoc& doc) {
    std::vector<PageState> out;
    for (const COnePage* p : doc.pages) {
        PageState s{p->Name, p->PageNumber, p->Copies, p->MinX, p->MaxX, p->MinY, p->MaxY, {}};
        for (const auto& c : p->Curves) {
            s.curves.push_back({c->ToolType, {c->Points.begin(), c->Points.end()}});
        }
        out.push_back(std::move(s));
    }
    return out;
}

// A page of pen and cut curves, the odd ones selected, with corners to split and points to
// smooth.
std::unique_ptr<COnePage> MixedPage(const std::string& name, int32_t offset) {
    auto page = std::make_unique<COnePage>();
    page->Name = name;
    page->PageNumber = 1;
    for (int i = 0; i < 6; ++i) {
        auto& c = page->AppendNewCurve();
        // Curves 0 and 3 are pen, 1 and 4 full cut, 2 and 5 half cut. As the odd ones are selected
        // below, each tool has one selected and one unselected curve, so an edit by tool and an
        // edit by selection hit different curves.
        c.ToolType = i % 3 == 0 ? ToolPen : (i % 3 == 1 ? ToolFullCut : ToolHalfCut);
        const int32_t x = offset + i * 400;
        c.AddPoint(x, 0);
        c.AddPoint(x + 1, 1);
        c.AddPoint(x + 200, 0);
        c.AddPoint(x + 200, 300);
        c.AddPoint(x + 3, 301);
        // Adds 15 points to the five above, 3 apart in x with y going between 303 and 301, which
        // makes 20 points a curve.
        for (int32_t k = 1; k < 16; ++k) {
            c.AddPoint(x + 3 + k * 3, 301 + k % 2 * 2);  // close points for the smoothing
        }
        c.Selected = i % 2;
    }
    // The page is built outside the document, so it is measured here. The bounds are part of
    // PageState and have to be right before the first snapshot.
    page->ComputeBounds();
    return page;
}

class EditHistoryTest : public test::SettingsTest {
  protected:
    void SetUp() override {
        test::SettingsTest::SetUp();
        // The pages start at x 0, 5000 and 10000 and each is 2200 wide, so their x ranges do not
        // overlap and a page restored in the wrong place shows. Appending outside an OperatorStep
        // leaves the history empty.
        for (int i = 0; i < 3; ++i) {
            doc.AppendPage(MixedPage("p" + std::to_string(i), i * 5000));
        }
    }
    void AsOperator(const std::function<void()>& change) {
        // The step is open for as long as this object lives. Whatever the change does, in one call
        // or several, is therefore taken back by a single Undo.
        CQuorlaxDoc::OperatorStep step(doc);
        change();
    }
    void EditAsOperator(size_t index, const std::function<void(COnePage&)>& edit) {
        // The object EditPage returns is a temporary that lives to the end of the full expression.
        // The edit thus runs while it is open, and it closes before the surrounding step does.
        AsOperator([&] { edit(*doc.EditPage(index)); });
    }
    // Undo gives back the state before, redo the state after, twice over.
    void ExpectUndoRedo(const std::vector<PageState>& before) {
        const auto after = StateOf(doc);
        // A change that did nothing would leave no step, and the comparisons below would prove
        // nothing, so it fails here. ASSERT leaves this helper but not the calling test.
        ASSERT_NE(after, before);
        // The second round shows that a redone step can be undone as exactly as a fresh one. The
        // loop ends after a Redo, so the change is in place again when the helper returns.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(history().Undo());
            EXPECT_EQ(StateOf(doc), before);
            ASSERT_TRUE(history().Redo());
            EXPECT_EQ(StateOf(doc), after);
        }
    }
    EditHistory& history() { return doc.History(); }

    CQuorlaxDoc doc;
};

TEST_F(EditHistoryTest, EveryEditOfThePageUndoesAndRedoesExactly) {
    // Each entry must change something on a MixedPage. What has to be restored differs: reversing
    // keeps the curves but alters the order of their points, the tool changes also regroup the
    // curves, and the deletions lose whole curves.
    const std::pair<const char*, std::function<void(COnePage&)>> edits[] = {
        {"reverse",
         [](COnePage& p) {
             for (auto& c : p.Curves) {
                 if (c->Selected) {
                     c->Reverse();
                 }
             }
         }},
        {"to pen",
         [](COnePage& p) {
             for (auto& c : p.Curves) {
                 c->ToolType = c->Selected ? ToolPen : c->ToolType;
             }
             GroupByTool(p, true);
         }},
        {"to full cut",
         [](COnePage& p) {
             for (auto& c : p.Curves) {
                 c->ToolType = c->Selected ? ToolFullCut : c->ToolType;
             }
             GroupByTool(p, false);
         }},
        {"align directions", [](COnePage& p) { AlignDirections(p); }},
        {"delete selected", DeleteSelected},
        {"delete pen curves", DeletePenCurves},
        {"delete cut curves", DeleteCutCurves},
        {"smooth", SmoothCutCurves},
        {"split at corners", [](COnePage& p) { SplitAtCorners(p, kSplitCornerTurn); }},
        {"all to pen",
         [](COnePage& p) {
             for (auto& c : p.Curves) {
                 c->ToolType = ToolPen;
             }
         }},
    };
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        const auto before = StateOf(doc);
        // The middle page is edited, so the snapshots also show whether its neighbours on both
        // sides are left alone.
        EditAsOperator(1, edit);
        ExpectUndoRedo(before);
        // ExpectUndoRedo leaves the edit redone. Undoing it gives the next case the same three
        // pages, and Clear drops the step still waiting for redo.
        ASSERT_TRUE(history().Undo());
        history().Clear();
    }
}

TEST_F(EditHistoryTest, ListChangesUndoAndRedoExactly) {
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"delete middle", [this] { doc.DeletePage(1); }},
        {"delete first", [this] { doc.DeletePage(0); }},
        {"clear", [this] { doc.DeleteAllPages(); }},
        {"move to front", [this] { doc.MovePage(2, 0); }},
        {"copies", [this] { doc.SetCopies(2, 7); }},
        {"insert in the middle",
         [this] {
             PageList added;
             added.push_back(MixedPage("new", 70000));
             doc.InsertPages(1, std::move(added));
         }},
        {"pages replaced by new ones",
         [this] {
             // The higher index goes first; after deleting page 0 there would be no index 2. The
             // list ends as p1, sheet 1, sheet 2, again three pages, so an undo that went by the
             // page count would see no difference.
             doc.DeletePage(2);
             doc.DeletePage(0);
             PageList added;
             added.push_back(MixedPage("sheet 1", 80000));
             added.push_back(MixedPage("sheet 2", 90000));
             doc.AppendPages(std::move(added));
         }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        const auto before = StateOf(doc);
        AsOperator(change);
        ExpectUndoRedo(before);
        ASSERT_TRUE(history().Undo());
        history().Clear();
    }
}

// A page replaced by pieces in one step (the layout commands): undo gives the page back in its
// place and takes the pieces out, redo the pieces again, whatever was appended since.
TEST_F(EditHistoryTest, APageReplacedByPiecesIsOneStep) {
    const auto before = StateOf(doc);
    AsOperator([&] {
        PageList pieces;
        pieces.push_back(MixedPage("piece a", 100));
        pieces.push_back(MixedPage("piece b", 200));
        pieces.push_back(MixedPage("piece c", 300));
        doc.ReplacePage(1, std::move(pieces));
    });
    // One page of three leaves and three pieces take its place: p0, piece a, piece b, piece c, p2.
    ASSERT_EQ(doc.pages.size(), 5u);
    EXPECT_EQ(doc.pages[1]->Name, "piece a");
    EXPECT_EQ(doc.pages[3]->Name, "piece c");
    EXPECT_EQ(history().UndoSteps(), 1u);
    ExpectUndoRedo(before);

    // A page the program appends afterwards stays where it is.
    doc.AppendPage(MixedPage("later", 0));
    // The append was no operator step, so this takes back the replacement: p0, p1, p2, later. The
    // Redo below gives p0, the three pieces, p2, later, with p2 and the appended page both moved
    // along.
    ASSERT_TRUE(history().Undo());
    ASSERT_EQ(doc.pages.size(), 4u);
    EXPECT_EQ(doc.pages[1]->Name, "p1");
    EXPECT_EQ(doc.pages[3]->Name, "later");
    ASSERT_TRUE(history().Redo());
    ASSERT_EQ(doc.pages.size(), 6u);
    EXPECT_EQ(doc.pages[2]->Name, "piece b");
    EXPECT_EQ(doc.pages[5]->Name, "later");
}

TEST_F(EditHistoryTest, AChainOfStepsUndoesToTheStartAndRedoesToTheEnd) {
    // Entry 0 is the start and entry i the state after step i, seven states for six steps. The
    // steps build on each other, and each index refers to the list as the steps before it left it.
    std::vector<std::vector<PageState>> states{StateOf(doc)};
    EditAsOperator(0, DeleteSelected);
    states.push_back(StateOf(doc));
    AsOperator([this] { doc.SetCopies(0, 3); });
    states.push_back(StateOf(doc));
    AsOperator([this] { doc.MovePage(0, 2); });
    states.push_back(StateOf(doc));
    EditAsOperator(2, DeletePenCurves);
    states.push_back(StateOf(doc));
    AsOperator([this] { doc.DeletePage(2); });
    states.push_back(StateOf(doc));
    AsOperator([this] { doc.DeleteAllPages(); });
    states.push_back(StateOf(doc));

    // Undoing from state i must give state i - 1, from 6 down to 1. The loop stops at 1 because i
    // is unsigned and i - 1 has to stay a valid index.
    for (size_t i = states.size() - 1; i > 0; --i) {
        ASSERT_TRUE(history().Undo());
        EXPECT_EQ(StateOf(doc), states[i - 1]) << "undo to state " << i - 1;
    }
    // The pages appended in SetUp are not steps, so nothing lies before state 0.
    EXPECT_FALSE(history().Undo());
    for (size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(history().Redo());
        EXPECT_EQ(StateOf(doc), states[i]) << "redo to state " << i;
    }
    EXPECT_FALSE(history().Redo());
}

TEST_F(EditHistoryTest, UndoIsOneNoticeAndPagesAddedSinceStayBehindTheRestoredOnes) {
    AsOperator([this] { doc.DeleteAllPages(); });
    doc.AppendPage(MixedPage("later", 90000));
    // Created after the deletion and the append, so it counts the notices of Undo alone. Three
    // pages come back, yet listeners must hear of it once.
    test::ChangeCounter counter(doc);
    ASSERT_TRUE(history().Undo());
    EXPECT_EQ(counter.count, 1);
    ASSERT_EQ(doc.pages.size(), 4u);
    EXPECT_EQ(doc.pages[0]->Name, "p0");
    EXPECT_EQ(doc.pages[2]->Name, "p2");
    EXPECT_EQ(doc.pages[3]->Name, "later");
}

TEST_F(EditHistoryTest, ANewChangeDropsWhatWasUndone) {
    AsOperator([this] { doc.SetCopies(0, 2); });
    ASSERT_TRUE(history().Undo());
    EXPECT_TRUE(history().CanRedo());
    // The new step is on another page than the undone one and still empties the redo side.
    AsOperator([this] { doc.SetCopies(1, 4); });
    EXPECT_FALSE(history().CanRedo());
}

TEST_F(EditHistoryTest, NoStepForAnEditThatChangedNothingOrWasDiscarded) {
    EditAsOperator(0, [](COnePage&) {});
    // Opens an edit and gives it up at once. The check below covers both lines, as either one
    // leaving a step would make CanUndo true.
    AsOperator([this] { doc.EditPage(1).Discard(); });
    EXPECT_FALSE(history().CanUndo());
}

TEST_F(EditHistoryTest, TheProgramsChangesAreNotStepsAndForgetTheirPages) {
    const COnePage* first = doc.pages[0];
    const PageState secondBefore = StateOf(doc)[1];
    EditAsOperator(0, DeleteSelected);
    EditAsOperator(1, DeleteSelected);
    const auto afterEdits = StateOf(doc);
    // A job counts down and then takes the first page: its steps go, the other page's stay.
    doc.SetCopies(0, 5);
    // Both edits were steps. Changing the copies of page 0 outside a step drops the edit of that
    // page, which leaves the edit of page 1.
    EXPECT_EQ(history().UndoSteps(), 1u);
    doc.DeletePage(0);
    ASSERT_NE(doc.pages[0], first);
    // Takes back the edit of the second page, which has moved up to index 0. It must be found as a
    // page, not by the index it had when it was edited.
    ASSERT_TRUE(history().Undo());
    EXPECT_FALSE(history().CanUndo());
    ASSERT_EQ(doc.pages.size(), 2u);
    EXPECT_EQ(StateOf(doc)[0], secondBefore);
    EXPECT_EQ(StateOf(doc)[1], afterEdits[2]);

    // Replacing the list forgets everything.
    AsOperator([this] { doc.SetCopies(0, 9); });
    PageList other;
    other.push_back(MixedPage("archive", 0));
    doc.ReplacePages(std::move(other));
    EXPECT_FALSE(history().CanUndo());
    EXPECT_FALSE(history().CanRedo());
}

TEST_F(EditHistoryTest, StepsBeyondTheCountGoOldestFirst) {
    // The byte limit is far above what copy changes need, so the count of 3 decides here.
    history().SetLimits({size_t{1} << 30, 3});
    for (int32_t copies = 2; copies <= 6; ++copies) {
        AsOperator([&] { doc.SetCopies(0, copies); });
    }
    EXPECT_EQ(history().UndoSteps(), 3u);
    while (history().Undo()) {
    }
    // Five steps take the copies from 1 to 6. The last three are kept, 3 to 4, 4 to 5 and 5 to 6,
    // so undoing all that is left stops at 3.
    EXPECT_EQ(doc.pages[0]->Copies, 3);
}

// A page of a million points in curves of a hundred, as a large hatched drawing gives.
std::unique_ptr<COnePage> MillionPointPage() {
    auto page = std::make_unique<COnePage>();
    page->Name = "big";
    for (int32_t c = 0; c < 10000; ++c) {
        auto& curve = page->AppendNewCurve();
        // Odd curves are both full cut and selected. Reversing the selection therefore touches
        // 5000 curves with 500,000 points, and deleting the pen curves removes the other half.
        curve.ToolType = c % 2 == 0 ? ToolPen : ToolFullCut;
        curve.Selected = c % 2;
        for (int32_t i = 0; i < 100; ++i) {
            curve.AddPoint(c * 10 + i % 7, i * 10);
        }
    }
    page->ComputeBounds();
    return page;
}

TEST_F(EditHistoryTest, StoredBytesOfAMillionPointPageStayWithinTheBudget) {
    doc.AppendPage(MillionPointPage());
    const size_t big = doc.pages.size() - 1;
    const size_t pageBytes = EditHistory::PageBytes(*doc.pages[big]);
    ASSERT_GT(pageBytes, size_t{1000000} * sizeof(PlotPoint));
    const EditHistory::Limits limits = history().GetLimits();
    ASSERT_GT(limits.bytes, pageBytes);  // one edit of such a page can be taken back

    std::vector<std::vector<PageState>> states{StateOf(doc)};
    // Each round reverses half a million points, so every kept step has to count for at least
    // 4,000,000 bytes at 8 bytes a point. An even number of rounds gives the original back, which
    // is why a few snapshots of this large page are enough.
    for (int i = 0; i < 40; ++i) {
        EditAsOperator(big, [](COnePage& p) {
            for (auto& c : p.Curves) {
                if (c->Selected) {
                    c->Reverse();
                }
            }
        });
        // Every stored state is counted: the budget is the bound on what the history holds.
        EXPECT_GE(history().StoredBytes(), history().UndoSteps() * size_t{1000000} / 2 * 8);
        EXPECT_LE(history().StoredBytes(), limits.bytes);
        if (i < 3) {
            states.push_back(StateOf(doc));
        }
    }
    // Some of the 40 steps must have been pushed out by the byte budget, but more than the latest
    // one must remain.
    EXPECT_LT(history().UndoSteps(), 40u);
    EXPECT_GT(history().UndoSteps(), 1u);
    // The latest step still restores exactly (the reversal is its own inverse).
    ASSERT_TRUE(history().Undo());
    EXPECT_EQ(StateOf(doc), states[(40 - 1) % 2]);
    EXPECT_LE(history().StoredBytes(), limits.bytes);

    // Deleting the page keeps it whole in the history, within the budget too.
    AsOperator([&] { doc.DeletePage(static_cast<int32_t>(big)); });
    EXPECT_LE(history().StoredBytes(), limits.bytes);
    // The page was deleted as it stood after 39 reversals, an odd number, so it must come back as
    // states[1].
    ASSERT_TRUE(history().Undo());
    EXPECT_EQ(StateOf(doc), states[(40 - 1) % 2]);
}

TEST_F(EditHistoryTest, AStepLargerThanTheBudgetIsNotKeptNorAreTheEarlierOnesOfItsPage) {
    EditAsOperator(0, DeleteSelected);
    EditAsOperator(1, DeleteSelected);
    // Room for about four small pages, set while the two small edits are already stored; both must
    // survive the lower limit.
    history().SetLimits({4 * EditHistory::PageBytes(*doc.pages[2]), 100});
    ASSERT_EQ(history().UndoSteps(), 2u);
    doc.AppendPage(MillionPointPage());
    const COnePage* big = doc.pages.back();
    AsOperator([&] { doc.MovePage(3, 1); });
    EditAsOperator(1, DeletePenCurves);
    // The edit of the big page could not be kept, and the move before it would now put back a
    // page whose later state is lost; the edits of the other pages stay.
    EXPECT_EQ(doc.pages[1], big);
    EXPECT_LE(history().StoredBytes(), history().GetLimits().bytes);
    EXPECT_EQ(history().UndoSteps(), 2u);
    // Takes back the edit of p1, which the move of the big page pushed to index 2. It gets its
    // three deleted curves back, six in all, while the big page stays at index 1.
    ASSERT_TRUE(history().Undo());
    EXPECT_EQ(doc.pages[1], big);
    EXPECT_EQ(doc.pages[2]->Curves.size(), 6u);
}

}  // namespace
}  // namespace quorlax
