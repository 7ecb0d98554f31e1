#include <QDockWidget>
#include <QSplitter>
#include <QTableWidget>
#include <QtTest>

#include "app/settings.h"
#include "frame/main_frame.h"

using quorlax::CMainFrame;

class MainFrameTest : public QObject {
    Q_OBJECT
  private slots:
    void opensTitledWithTheTwoRowSplitter() {
        CMainFrame frame;
        frame.show();
        QCOMPARE(frame.windowTitle(), QStringLiteral("Quorlax"));
        QSplitter* splitter = frame.Splitter();
        QVERIFY(splitter != nullptr);
        QCOMPARE(splitter->orientation(), Qt::Vertical);
        QCOMPARE(splitter->count(), 2);
        QCOMPARE(splitter->widget(0), static_cast<QWidget*>(frame.JobList()));
        QCOMPARE(splitter->widget(1), frame.GraphicView());
        QCOMPARE(frame.JobList()->rowCount(), 0);
        QCOMPARE(splitter->sizes().at(0), CMainFrame::kJobListHeight);
        QCOMPARE(frame.GraphicView()->palette().color(QPalette::Window), QColor(Qt::black));
        QCOMPARE(frame.dockWidgetArea(frame.PanelDock()), Qt::RightDockWidgetArea);
    }

    void enablesPollingOnceCreated() {
        quorlax::ResetSettings();
        QCOMPARE(quorlax::Settings().PollEnabled.load(), 0);
        CMainFrame frame;
        QCOMPARE(quorlax::Settings().PollEnabled.load(), 1);
        quorlax::ResetSettings();
    }
};

QTEST_MAIN(MainFrameTest)
#include "main_frame_test.moc"
