// In English the main window shows no Chinese: every widget, menu, action and tooltip, the job
// list's cells, and the messages the window's commands give through the message layer.
#include <QAbstractButton>
#include <QAction>
#include <QDockWidget>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "core/frame/command_ids.h"
#include "core/link/link_state.h"
#include "core/link/machine_commands.h"
#include "ui/app/language.h"
#include "ui/frame/main_frame.h"
#include "ui/platform/qt_platform.h"
#include "ui/views/my_list_view.h"
#include "ui_test_support.h"

using namespace quorlax;

namespace {

// The ranges cover CJK punctuation, the ideographs with extension A and the compatibility forms,
// and full-width characters. A text with just a full-width comma (U+FF0C) therefore counts as
// Chinese, which finds translations that kept the original punctuation. Signs outside these
// ranges, such as the ellipsis U+2026, do not.
bool HasChinese(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x3000 && u <= 0x303F) || (u >= 0x3400 && u <= 0x4DBF) ||
            (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) ||
            (u >= 0xFF00 && u <= 0xFFEF)) {
            return true;
        }
    }
    return false;
}

// Every text a widget shows or tells, with where it was found.
void CollectWidgetTexts(QWidget* w, QStringList& out) {
    const QString where = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') +
                          w->objectName() + QStringLiteral(": ");
    for (const QString& t : {w->windowTitle(), w->toolTip(), w->statusTip(), w->whatsThis()}) {
        out << where + t;
    }
    if (auto* label = qobject_cast<QLabel*>(w)) {
        out << where + label->text();
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        out << where + button->text();
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        out << where + group->title();
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        out << where + edit->text() << where + edit->placeholderText();
    } else if (auto* menu = qobject_cast<QMenu*>(w)) {
        out << where + menu->title();
    } else if (auto* dock = qobject_cast<QDockWidget*>(w)) {
        out << where + dock->windowTitle();
    }
    // Stands apart from the chain above because a table has many texts: the header of each column
    // and the cells under it. The view must already have its model.
    if (auto* table = qobject_cast<QTableView*>(w)) {
        const QAbstractItemModel* m = table->model();
        for (int c = 0; c < m->columnCount(); ++c) {
            out << where + m->headerData(c, Qt::Horizontal).toString();
            for (int r = 0; r < m->rowCount(); ++r) {
                out << where + m->data(m->index(r, c)).toString();
            }
        }
    }
}

}  // namespace

// The English translator is installed once for the run, since tr() looks a text up at the moment
// it is called and the frames below are built inside the tests.
class EnglishTextsTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        SetDisp().Language = 1;
        // A missing or unreadable translation stops the run here, where the cause is plain,
        // instead of showing up as a long list of Chinese texts.
        QVERIFY(SelectLanguage(english_, QStringLiteral(QUORLAX_BIN_DIR)));
    }
    void cleanupTestCase() { QCoreApplication::removeTranslator(&english_); }

    void everyTextOfTheWindowIsEnglish() {
        uitest::CleanState clean;
        // Set after CleanState is made, so that nothing it resets can undo the choice of language.
        SetDisp().Language = 1;
        CMainFrame frame(CMainFrame::Options{false});
        // A page in the document gives the job list a row, without which no cell texts would be
        // checked.
        uitest::AddLinePage(frame.Doc(), 2, 4000);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QTest::qWait(400);  // the panel's state texts after a refresh

        QStringList texts;
        CollectWidgetTexts(&frame, texts);
        // findChildren goes through the whole tree but leaves out the frame itself, which is why
        // the frame was collected separately. Actions are not widgets and need their own loop.
        for (QWidget* w : frame.findChildren<QWidget*>()) {
            CollectWidgetTexts(w, texts);
        }
        for (QAction* a : frame.findChildren<QAction*>()) {
            // The language menu names each language in its own tongue.
            if (a->property("commandId").toInt() == kCmdLanguageChinese) {
                continue;
            }
            const QString where = QStringLiteral("action %1: ").arg(a->objectName());
            texts << where + a->text() << where + a->toolTip() << where + a->statusTip();
            if (a->menu() != nullptr) {
                texts << where + a->menu()->title();
            }
        }
        // Guards against passing for the wrong reason: with next to nothing collected, the list of
        // Chinese texts would be empty as well.
        QVERIFY(texts.size() > 100);
        QStringList chinese;
        for (const QString& t : texts) {
            if (HasChinese(t)) {
                chinese << t;
            }
        }
        // Reports the offending texts together, each with its widget or action, so one run shows
        // everything left to translate.
        QVERIFY2(chinese.isEmpty(), qPrintable(chinese.join(QLatin1Char('\n'))));
    }

    // The messages of the window's commands, caught where they are asked for.
    void theCommandsMessagesAreEnglish() {
        uitest::CleanState clean;
        SetDisp().Language = 1;
        // Each question is answered with Cancel, so the list is not cleared and the job is not
        // stopped while their messages are collected.
        uitest::Messages messages(MsgResult::Cancel);
        CMainFrame frame(CMainFrame::Options{false});
        uitest::AddLinePage(frame.Doc(), 1, 4000);
        QString chosen;
        // The chooser captures the variable by reference, so setting chosen before a command
        // decides which file that command gets.
        frame.SetFileChooser([&chosen](int) { return chosen; });

        frame.RunCommand(kCmdListClear);
        MachineState = kStateWorking;  // else cancel has nothing to ask about
        frame.RunCommand(kCmdCancelWork);
        MachineState = 0;
        chosen = QStringLiteral(QUORLAX_TEST_DATA_DIR "/missing.plt");
        frame.RunCommand(kCmdAddPlotFile);
        // Waiting here also fixes the order: the message about the missing file has to come before
        // the next command's question, which is looked up at index 3.
        QVERIFY(uitest::IntakeSettles(frame.Handlers()));  // the file is read beside the window
        chosen = QStringLiteral(QUORLAX_SOURCE_DIR "/resources/TestPlt/10x10.plt");
        frame.RunCommand(kCmdOpenArchive);
        // The four are, in order, clearing the list, cancelling the work, the missing file and the
        // plot file opened as a job list.
        QCOMPARE(messages.texts.size(), size_t{4});
        QCOMPARE(messages.texts[3],
                 std::string("This is a plot file, not a job list. Add it to the list?"));
        for (size_t i = 0; i < messages.texts.size(); ++i) {
            const QString text = QString::fromStdString(messages.texts[i]);
            const QString caption = QString::fromStdString(messages.captions[i]);
            QVERIFY2(!HasChinese(text) && !HasChinese(caption), qPrintable(caption + ": " + text));
        }
        QCOMPARE(frame.Doc().pages.size(), size_t{1});  // cancelled: nothing added
    }

    void ctrlOOnAPlotFileOffersToAddIt() {
        uitest::CleanState clean;
        uitest::Messages messages(MsgResult::Ok);
        CMainFrame frame(CMainFrame::Options{false});
        frame.SetFileChooser(
            [](int) { return QStringLiteral(QUORLAX_SOURCE_DIR "/resources/TestPlt/10x10.plt"); });
        frame.RunCommand(kCmdOpenArchive);
        // The same offer as in the test above, now answered with OK: the file is read beside the
        // window, so the page count means something only after the intake has settled.
        QVERIFY(uitest::IntakeSettles(frame.Handlers()));
        QCOMPARE(messages.texts.size(), size_t{1});
        QVERIFY(frame.Doc().pages.size() >= 1);
    }

    // Message boxes show their whole title, carry an icon that says what they are, and the data
    // directory's warning answers Cancel to Enter.
    void messageBoxesFitTheirTitleAndCarryTheRightIconAndDefault() {
        MessageRequest asked{"Clear?", "A title much longer than the text of the box itself",
                             MsgIcon::None, MsgButtons::OkCancel};
        // Made without a parent, so the test owns the box; each reset below deletes the one
        // before.
        std::unique_ptr<QMessageBox> box(MakeMessageBox(asked, nullptr));
        // With no icon given, the buttons decide: OK and Cancel make it a question, OK alone makes
        // it information. A given icon, as in the third box, is kept.
        QCOMPARE(box->icon(), QMessageBox::Question);
        // A message box is normally sized by its text and not by its title, so the short "Clear?"
        // under a long caption would cut the title off unless the box is widened.
        QVERIFY(box->sizeHint().width() >
                box->fontMetrics().horizontalAdvance(QString::fromStdString(asked.caption)));
        // The cast gives both sides the same pointer type, which QCOMPARE needs.
        QCOMPARE(static_cast<QAbstractButton*>(box->defaultButton()), box->button(QMessageBox::Ok));

        MessageRequest told{"Done", "Quorlax", MsgIcon::None, MsgButtons::Ok};
        box.reset(MakeMessageBox(told, nullptr));
        QCOMPARE(box->icon(), QMessageBox::Information);

        MessageRequest warning{"Files will be deleted", "Warning!!!", MsgIcon::Warning,
                               MsgButtons::OkCancel};
        warning.cancelIsDefault = true;
        box.reset(MakeMessageBox(warning, nullptr));
        QCOMPARE(box->icon(), QMessageBox::Warning);
        QCOMPARE(static_cast<QAbstractButton*>(box->defaultButton()),
                 box->button(QMessageBox::Cancel));
        QCOMPARE(DefaultButton(warning), MsgResult::Cancel);  // nobody there: nothing deleted
    }

    // A language chosen in the menu takes effect at the next start; until then the texts the
    // program picks at run time (the panel's state texts, messages) stay in the shown language.
    void runTimeTextsKeepTheShownLanguageAfterASwitch() {
        uitest::CleanState clean;
        uitest::Messages messages;
        SetDisp().Language = 1;
        // Has to follow the line above: it fixes the language in force at this moment, English, as
        // the one for texts picked at run time.
        KeepShownLanguage(true);
        CMainFrame frame(CMainFrame::Options{false});
        frame.RunCommand(kCmdLanguageChinese);
        QCOMPARE(SetDisp().Language.load(), 0);
        // The setting is already 0 for Chinese, but the picked text is still English, so PickText
        // is not reading the setting directly here.
        QCOMPARE(std::string(PickText("中文", "English")), std::string("English"));
        // Points PickText back at the setting, which stands for the next start: the same call now
        // gives Chinese. It also ends the fixed language, which is global state.
        SetLanguageSource(&SetDisp().Language);
        QCOMPARE(std::string(PickText("中文", "English")), std::string("中文"));
    }

  private:
    // Stays a member because Qt uses an installed translator by pointer and does not copy it, so
    // it must live until cleanupTestCase has removed it.
    CQuorlaxTranslator english_;
};

QTEST_MAIN(EnglishTextsTest)
#include "english_texts_test.moc"
