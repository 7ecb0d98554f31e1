#pragma once

#include <QMainWindow>

class QSplitter;
class QTableWidget;
class QDockWidget;

namespace quorlax {

class QtMainWindowEvents;

// The main window: the job list (200 px high) above the graphic view, the control panel docked
// on the right.
class CMainFrame : public QMainWindow {
    Q_OBJECT
  public:
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    QSplitter* Splitter() const { return splitter_; }
    QTableWidget* JobList() const { return jobList_; }
    QWidget* GraphicView() const { return graphicView_; }
    QDockWidget* PanelDock() const { return panelDock_; }

    static constexpr int kJobListHeight = 200;
    static constexpr int kPanelMinWidth = 220;

  private:
    QSplitter* splitter_ = nullptr;
    QTableWidget* jobList_ = nullptr;
    QWidget* graphicView_ = nullptr;
    QDockWidget* panelDock_ = nullptr;
    QtMainWindowEvents* events_ = nullptr;
};

}  // namespace quorlax
