/*
 * Exercises the job list widget together with the document and the graphic view it is tied to.
 * Tests fill a ListFixture with numbered pages, pick rows, trigger commands through their actions
 * or the keyboard, and read the result back from the cells, the document's pages and the view's
 * current page. Rows and pages correspond by position, so a command acts on the page at the
 * selected row. Replies from the operator are set up before the command runs, through a Messages
 * object or a copies asker.
 */
#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QtTest>

#include "change_counter.h"
#include "core/document/quorlax_doc.h"
#include "core/frame/command_ids.h"
#include "core/model/page.h"
#include "ui/views/my_list_view.h"
#include "ui/views/quorlax_view.h"
#include "ui_test_support.h"

using namespace quorlax;

namespace {

// A document of pages named p1, p2, ... each 40 mm wide per number, and the two views over it.
struct ListFixture {
    explicit ListFixture(int pages) : list(doc), view(doc) {
        for (int i = 1; i <= pages; ++i) {
            auto page = std::make_unique<COnePage>();
            page->Name = "p" + std::to_string(i);
            page->PageNumber = i;
            // Forty plot units make one millimetre, so page i is i * 40 mm wide: page 3 gets 3 *
            // 40 * 40 = 4800 units, or 120 mm.
            page->MaxX = i * 40 * 40;
            doc.AppendPage(std::move(page));
        }
        // The list needs its view before a row is picked, because picking a row turns the page
        // shown there.
        list.SetGraphicView(&view);
        list.RefreshList();
        list.show();
    }
    QString Cell(int row, int column) const {
        return list.model()->index(row, column).data().toString();
    }
    QStringList Names() const {
        QStringList names;
        for (int r = 0; r < list.model()->rowCount(); ++r) {
            // Column 3 joins file name and page number with "---"; section 0 is the part before
            // it, so "p2---第002页" gives "p2".
            names << Cell(r, 3).section(QStringLiteral("---"), 0, 0);
        }
        return names;
    }
    QStringList Numbers() const {
        QStringList numbers;
        for (int r = 0; r < list.model()->rowCount(); ++r) {
            numbers << Cell(r, 0);
        }
        return numbers;
    }
    void Run(int id) { list.CommandAction(id)->trigger(); }

    // Declared first, so it is built before the document and the two views and destroyed after
    // them. doc in turn has to precede list and view, which take it in their constructors.
    uitest::CleanState clean;
    CQuorlaxDoc doc;
    CMyListView list;
    CQuorlaxView view;
};

}  // namespace

class MyListViewTest : public QObject {
    Q_OBJECT
  private slots:
    void showsFourCentredColumnsInBlueOnWhite() {
        ListFixture f(1);
        {
            CQuorlaxDoc::PageEdit page = f.doc.EditPage(0);
            page->Name = "a.plt";
            page->PageNumber = 7;
            page->MaxX = 250 * 40;
            page->MaxY = 100 * 40;
            page.Discard();  // bounds set by hand stay as set
        }
        f.list.RefreshList();
        // This column counts rows, padded to three digits. The page's own number 7 appears only in
        // the last column.
        QCOMPARE(f.Cell(0, 0), QStringLiteral("001"));
        QCOMPARE(f.Cell(0, 1), QStringLiteral("1"));
        QCOMPARE(f.Cell(0, 2), QStringLiteral("250*100"));
        QCOMPARE(f.Cell(0, 3), QStringLiteral("a.plt---第007页"));
        const QStringList headers = {QStringLiteral("序号"), QStringLiteral("份数"),
                                     QStringLiteral("幅面(Xmm*Ymm)"),
                                     QStringLiteral("原始文件名---页号")};
        const int widths[] = {80, 220, 220, 600};
        for (int c = 0; c < 4; ++c) {
            QCOMPARE(f.list.model()->headerData(c, Qt::Horizontal).toString(), headers.at(c));
            QCOMPARE(f.list.columnWidth(c), widths[c]);
            const QModelIndex cell = f.list.model()->index(0, c);
            QCOMPARE(cell.data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
            QCOMPARE(cell.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 0, 255));
            QCOMPARE(cell.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::white));
        }
        QVERIFY(f.list.showGrid());
        QCOMPARE(f.list.selectionBehavior(), QAbstractItemView::SelectRows);
    }

    void clickAndArrowKeysShowThePickedPage() {
        ListFixture f(3);
        // visualRect answers in viewport coordinates, so the click goes to the viewport; the key
        // further down goes to the list itself.
        const QRect row2 = f.list.visualRect(f.list.model()->index(2, 1));
        QTest::mouseClick(f.list.viewport(), Qt::LeftButton, {}, row2.center());
        QCOMPARE(f.view.CurrentPage(), 2);
        QTest::keyClick(&f.list, Qt::Key_Up);
        QCOMPARE(f.list.SelectedRow(), 1);
        QCOMPARE(f.view.CurrentPage(), 1);
    }

    void deletingTheLastRowSelectsTheNewLastRow() {
        ListFixture f(3);
        f.list.SelectRow(2);
        QTest::keyClick(&f.list, Qt::Key_Delete);
        QCOMPARE(f.Names(), (QStringList{"p1", "p2"}));
        // Row 2 no longer exists, so the selection falls back to row 1 and the view follows it.
        QCOMPARE(f.list.SelectedRow(), 1);
        QCOMPARE(f.view.CurrentPage(), 1);
        f.list.SelectRow(0);
        // The first delete leaves the remaining row selected, which is why the second needs no
        // SelectRow and empties the list.
        f.Run(kCmdListDelete);
        f.Run(kCmdListDelete);
        QCOMPARE(f.list.model()->rowCount(), 0);
        QVERIFY(f.doc.pages.empty());
        f.Run(kCmdListDelete);  // nothing selected: nothing happens
    }

    void whileAJobRunsTheWorkedPageStaysFirst() {
        ListFixture f(4);
        uitest::Messages messages(MsgResult::Ok);
        // From here row 0 counts as the page being worked: it can be neither deleted nor
        // displaced.
        SetJobThreadExists(true);
        f.list.SelectRow(0);
        f.Run(kCmdListDelete);
        QCOMPARE(messages.texts, std::vector<std::string>{"不能删除正在加工的页！"});
        f.list.SelectRow(2);
        f.Run(kCmdListDelete);
        QCOMPARE(f.Names(), (QStringList{"p1", "p2", "p4"}));
        // Messages answers Ok to whatever is asked, so the three remaining pages show that
        // clearing is refused and not just declined.
        f.Run(kCmdListClear);
        QCOMPARE(messages.texts.back(), std::string("正在工作,不能清空!"));
        QCOMPARE(f.doc.pages.size(), size_t{3});
        // The rows are now p1, p2, p4, so row 2 is p4. Front means directly behind the worked
        // page, giving p1, p4, p2.
        f.list.SelectRow(2);
        f.Run(kCmdListMoveToFront);
        QCOMPARE(f.Names(), (QStringList{"p1", "p4", "p2"}));
        // Numbers follow the row and not the page, so they still run from 001 after the move.
        QCOMPARE(f.Numbers(), (QStringList{"001", "002", "003"}));
        SetJobThreadExists(false);
    }

    void moveToFrontAndClear() {
        ListFixture f(4);
        uitest::Messages messages(MsgResult::Cancel);
        f.list.SelectRow(0);
        // Moving the row that is already first changes nothing.
        f.Run(kCmdListMoveToFront);
        QCOMPARE(f.Names(), (QStringList{"p1", "p2", "p3", "p4"}));
        f.list.SelectRow(3);
        // Without a job the selected page goes to row 0 and the others shift down by one.
        f.Run(kCmdListMoveToFront);
        QCOMPARE(f.Names(), (QStringList{"p4", "p1", "p2", "p3"}));
        f.Run(kCmdListClear);
        QCOMPARE(f.list.model()->rowCount(), 4);  // the operator said no
        messages.answer = MsgResult::Ok;
        f.Run(kCmdListClear);
        QCOMPARE(f.list.model()->rowCount(), 0);
        QCOMPARE(messages.texts.back(), std::string("是否清空列表?"));
    }

    void copiesAreTheEnteredNumberTruncated() {
        ListFixture f(2);
        std::optional<double> answer;
        QList<double> shown;
        f.list.SetCopiesAsker([&](QWidget*, double current) {
            // The asker notes the value it was offered and returns answer, captured by reference
            // so that each round can change it. An empty optional means the dialog was cancelled.
            shown << current;
            return answer;
        });
        // Truncation goes towards zero: 2.9 gives 2, and -3.5 gives -3 rather than -4. Zero and
        // negative numbers are taken as entered.
        const std::pair<double, const char*> cases[] = {{2.9, "2"}, {0, "0"}, {-3.5, "-3"}};
        for (const auto& [entered, text] : cases) {
            answer = entered;
            f.list.SelectRow(1);  // the rebuilt list keeps no selection
            f.Run(kCmdListCopies);
            QCOMPARE(f.Cell(1, 1), QString::fromLatin1(text));
        }
        QCOMPARE(shown, (QList<double>{1, 2, 0}));  // the dialog opens with the page's copies
        answer.reset();
        f.list.SelectRow(1);
        f.Run(kCmdListCopies);  // cancelled
        QCOMPARE(f.Cell(1, 1), QStringLiteral("-3"));
    }

    // The list's own commands change the document through its operations: each is heard once.
    void everyListEditReachesTheDocumentsChangeNotice() {
        ListFixture f(4);
        uitest::Messages messages(MsgResult::Ok);
        f.list.SetCopiesAsker([](QWidget*, double) { return 5.0; });
        const std::pair<int, JobListChange::Kind> commands[] = {
            {kCmdListCopies, JobListChange::Kind::CopiesChanged},
            {kCmdListMoveToFront, JobListChange::Kind::Moved},
            {kCmdListDelete, JobListChange::Kind::Removed},
            {kCmdListClear, JobListChange::Kind::Removed},
        };
        for (const auto& [id, kind] : commands) {
            // A new counter for each command, so that a notice from the previous one is not
            // counted again.
            test::ChangeCounter notices(f.doc);
            // Row 2 has to exist for each command. Copies and move keep four pages and delete
            // leaves three, so clear, which takes the rest, has to come last.
            f.list.SelectRow(2);
            f.Run(id);
            QCOMPARE(notices.count, 1);
            QCOMPARE(notices.last.kind, kind);
            QCOMPARE(f.list.model()->rowCount(), static_cast<int>(f.doc.pages.size()));
        }
    }

    void contextMenuHoldsTheFourCommandsInOrder() {
        ListFixture f(1);
        QList<int> ids;
        for (QAction* a : f.list.ContextMenu()->actions()) {
            ids << a->property("commandId").toInt();
        }
        // The ids are written out as numbers, so renumbering a command constant fails here.
        QCOMPARE(ids, (QList<int>{1105, 1102, 1103, 1104}));
        QCOMPARE(f.list.CommandAction(kCmdListCopies)->text(), QStringLiteral("修改份数"));
    }
};

QTEST_MAIN(MyListViewTest)
#include "my_list_view_test.moc"
