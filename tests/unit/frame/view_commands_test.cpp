/*
 * Checks the table of view commands and what running one does to a document. Pages are built in
 * memory and appended, a command is run by its id with the index of the page shown, and the result
 * is read from the pages, the undo history and a counter of change notices. A run that edits
 * returns true and leaves one undo step; a run that finds nothing to do returns false and leaves
 * none.
 */
#include "core/frame/view_commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "change_counter.h"
#include "core/document/quorlax_doc.h"
#include "core/frame/command_ids.h"
#include "test_support.h"

namespace quorlax {
namespace {

class ViewCommandsTest : public test::SettingsTest {};

// Gives all curves the same tool and selection, so a command that works on selected curves takes
// the whole page or none of it.
std::unique_ptr<COnePage> PageOf(std::vector<PointList> curves, int32_t tool, int32_t selected) {
    auto page = std::make_unique<COnePage>();
    for (PointList& points : curves) {
        CCurve& curve = page->AppendNewCurve();
        curve.Points = std::move(points);
        curve.ToolType = tool;
        curve.Selected = selected;
    }
    // The points were put into the curves directly, so the bounds are worked out once all are in.
    page->ComputeBounds();
    return page;
}

// One open line of three points with a right angle at (10000, 0): a split there makes two curves
// of it.
std::unique_ptr<COnePage> Corner(int32_t tool = ToolFullCut, int32_t selected = 0) {
    return PageOf({{{0, 0}, {10000, 0}, {10000, 10000}}}, tool, selected);
}

TEST_F(ViewCommandsTest, OneEntryPerCommandInTheMenusOrder) {
    const std::vector<int> expected = {
        kCmdOptimiseDirection, kCmdReverse,        kCmdToPen,           kCmdToFullCut,
        kCmdToHalfCut,         kCmdDeleteSelected, kCmdDeletePenCurves, kCmdDeleteCutCurves,
        kCmdAllToPen,          kCmdSmoothCurves,   kCmdSplitAtCorners};
    std::vector<int> ids;
    for (const ViewCommand& c : ViewCommands()) {
        ids.push_back(c.id);
        EXPECT_NE(c.edit, nullptr) << c.id;
        // Compares addresses, so the lookup must return the table's own entry and not a copy.
        EXPECT_EQ(FindViewCommand(c.id), &c);
        // Holds both ways: the split targets the first page, and no other command does.
        EXPECT_EQ(c.target == ViewCommand::Target::FirstPage, c.id == kCmdSplitAtCorners) << c.id;
    }
    EXPECT_EQ(ids, expected);
    for (int other : {0, kCmdFitToView, kCmdListDelete, 1113, kCmdUndo}) {
        EXPECT_EQ(FindViewCommand(other), nullptr) << other;
    }
}

// A command edits the page shown as one step of the operator's: the page's bounds follow, the
// listeners hear of it once, and undo takes it back.
TEST_F(ViewCommandsTest, ACommandEditsTheShownPageAsOneStep) {
    CQuorlaxDoc doc;
    doc.AppendPage(Corner());
    doc.AppendPage(PageOf({{{0, 0}, {5000, 0}}, {{0, 100}, {9000, 100}}}, ToolPen, 1));
    // Made after the pages are appended, so the count starts at the first command.
    test::ChangeCounter notices(doc);
    EXPECT_TRUE(RunViewCommand(doc, kCmdToFullCut, 1));
    EXPECT_EQ(notices.count, 1);
    EXPECT_EQ(notices.last.kind, JobListChange::Kind::Edited);
    EXPECT_EQ(notices.last.index, 1);
    EXPECT_EQ(doc.pages[1]->CurveAt(0).ToolType, ToolFullCut);
    EXPECT_EQ(doc.pages[0]->CurveAt(0).Points.size(), size_t{3});
    // One step and not three: the two appended pages are not undo steps.
    EXPECT_EQ(doc.History().UndoSteps(), size_t{1});

    EXPECT_TRUE(RunViewCommand(doc, kCmdDeleteSelected, 1));
    EXPECT_EQ(doc.pages[1]->GetCount(), size_t{0});
    EXPECT_EQ(doc.pages[1]->MaxX, 0);
    EXPECT_EQ(doc.History().UndoSteps(), size_t{2});
    ASSERT_TRUE(doc.History().Undo());
    EXPECT_EQ(doc.pages[1]->GetCount(), size_t{2});
    // The longer of the two curves ends at x = 9000, so undo has brought back the bounds along
    // with the curves.
    EXPECT_EQ(doc.pages[1]->MaxX, 9000);
}

TEST_F(ViewCommandsTest, TheSplitWorksOnTheFirstPageWhateverIsShown) {
    CQuorlaxDoc doc;
    doc.AppendPage(Corner(ToolFullCut, 1));
    doc.AppendPage(Corner(ToolFullCut, 1));
    EXPECT_TRUE(RunViewCommand(doc, kCmdSplitAtCorners, 1));
    EXPECT_EQ(doc.pages[0]->GetCount(), size_t{2});
    EXPECT_EQ(doc.pages[1]->GetCount(), size_t{1});
}

// Nothing to align, no such command, no page: nothing recorded, no one told.
TEST_F(ViewCommandsTest, WhatChangesNothingLeavesNoTrace) {
    CQuorlaxDoc empty;
    EXPECT_FALSE(RunViewCommand(empty, kCmdAllToPen, 0));
    EXPECT_FALSE(RunViewCommand(empty, kCmdSplitAtCorners, 0));

    CQuorlaxDoc doc;
    doc.AppendPage(Corner());
    test::ChangeCounter notices(doc);
    EXPECT_FALSE(RunViewCommand(doc, kCmdOptimiseDirection, 0));
    EXPECT_FALSE(RunViewCommand(doc, kCmdFitToView, 0));
    // Index 1 is past the end of a document with one page.
    EXPECT_FALSE(RunViewCommand(doc, kCmdAllToPen, 1));
    EXPECT_EQ(notices.count, 0);
    EXPECT_FALSE(doc.History().CanUndo());
    EXPECT_EQ(doc.pages[0]->CurveAt(0).Points[0], (PlotPoint{0, 0}));
}

}  // namespace
}  // namespace quorlax
