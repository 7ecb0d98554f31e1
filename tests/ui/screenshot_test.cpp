// Writes pictures of the main window with a test plot loaded, in Chinese and in English, to the
// build's test artefacts for a look by eye.
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTranslator>
#include <QtTest>

#include "core/frame/command_ids.h"
#include "ui/app/language.h"
#include "ui/frame/main_frame.h"
#include "ui/views/my_list_view.h"
#include "ui_test_support.h"

using namespace quorlax;

class ScreenshotTest : public QObject {
    Q_OBJECT
  private:
    // The language and its translator are set before the frame is built, so texts looked up during
    // construction already come out in the chosen language. The inner block destroys the frame
    // before the translator is removed.
    void Shoot(int language, const QString& name) {
        uitest::CleanState clean;
        SetDisp().Language = language;
        CQuorlaxTranslator english;
        if (language == 1) {
            QVERIFY(SelectLanguage(english, QStringLiteral(QUORLAX_BIN_DIR)));
        }
        {
            CMainFrame frame(CMainFrame::Options{false});
            frame.resize(1280, 800);
            frame.SetFileChooser([](int) {
                return QStringLiteral(QUORLAX_SOURCE_DIR "/resources/TestPlt/50x50.plt");
            });
            frame.show();
            frame.RunCommand(kCmdAddPlotFile);
            frame.RunCommand(kCmdAddPlotFile);
            QVERIFY(uitest::IntakeSettles(frame.Handlers()));
            frame.JobList()->SelectRow(1);
            QVERIFY(QTest::qWaitForWindowExposed(&frame));
            QTest::qWait(50);
            const QString dir = QStringLiteral(QUORLAX_ARTEFACTS_DIR);
            QDir().mkpath(dir);
            QVERIFY(frame.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
            // Leaves the list changed (row 0 gets 3 copies), so it has to come after the plain
            // window picture.
            ShootEditMenu(frame, dir + QLatin1Char('/') + name);
            // Each menu of the menu bar, opened.
            int index = 0;
            for (QAction* top : frame.menuBar()->actions()) {
                QMenu* menu = top->menu();
                menu->popup(QPoint(0, 0));
                QTest::qWait(20);
                // A popup menu is a window of its own and has to be grabbed by itself. The index
                // follows the menu bar's order from 0: the first picture for main_frame_zh is
                // main_frame_zh_menu0.png.
                QVERIFY(menu->grab().save(
                    QStringLiteral("%1/%2_menu%3.png").arg(dir, name).arg(index++)));
                menu->hide();
            }
        }
        // Does nothing in the Chinese run, where the translator was never installed.
        QCoreApplication::removeTranslator(&english);
    }

    // The window with its Edit menu open after one change of the list, undo offered.
    void ShootEditMenu(CMainFrame& frame, const QString& prefix) {
        frame.JobList()->SetCopiesAsker([](QWidget*, double) { return std::optional<double>(3); });
        frame.JobList()->SelectRow(0);
        frame.RunCommand(kCmdListCopies);
        QVERIFY(frame.CommandAction(kCmdUndo)->isEnabled());
        QMenu* edit = frame.menuBar()->findChild<QMenu*>(QStringLiteral("editMenu"));
        QVERIFY(edit != nullptr);
        const QRect item = frame.menuBar()->actionGeometry(edit->menuAction());
        // Kept in window coordinates, which is what drawing into the grabbed picture needs; popup
        // takes the same point in screen coordinates.
        const QPoint at = frame.menuBar()->mapTo(&frame, item.bottomLeft());
        edit->popup(frame.mapToGlobal(at));
        QTest::qWait(20);
        QPixmap shot = frame.grab();
        {
            // The frame's own grab lacks the open menu, so the menu is painted in where it would
            // appear. The block ends the painter before the picture is saved.
            QPainter painter(&shot);
            painter.drawPixmap(at, edit->grab());
        }
        edit->hide();
        QVERIFY(shot.save(prefix + QStringLiteral("_edit_menu.png")));
    }

  private slots:
    void mainWindowInChinese() { Shoot(0, QStringLiteral("main_frame_zh")); }
    void mainWindowInEnglish() { Shoot(1, QStringLiteral("main_frame_en")); }
};

QTEST_MAIN(ScreenshotTest)
#include "screenshot_test.moc"
