#include "frame/main_frame.h"

#include <QDockWidget>
#include <QHeaderView>
#include <QPalette>
#include <QSplitter>
#include <QTableWidget>

#include "app/qt_platform.h"
#include "app/settings.h"

namespace quorlax {

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Quorlax"));
    resize(800, 600);

    events_ = new QtMainWindowEvents(this);

    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setObjectName(QStringLiteral("mainSplitter"));

    jobList_ = new QTableWidget(0, 0, splitter_);
    jobList_->setObjectName(QStringLiteral("jobList"));
    jobList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    jobList_->setShowGrid(true);

    graphicView_ = new QWidget(splitter_);
    graphicView_->setObjectName(QStringLiteral("graphicView"));
    graphicView_->setAutoFillBackground(true);
    QPalette pal = graphicView_->palette();
    pal.setColor(QPalette::Window, Qt::black);
    graphicView_->setPalette(pal);

    splitter_->addWidget(jobList_);
    splitter_->addWidget(graphicView_);
    splitter_->setSizes({kJobListHeight, height() - kJobListHeight});
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    setCentralWidget(splitter_);

    panelDock_ = new QDockWidget(this);
    panelDock_->setObjectName(QStringLiteral("controlPanelDock"));
    panelDock_->setFeatures(QDockWidget::NoDockWidgetFeatures);
    auto* noTitle = new QWidget(panelDock_);
    panelDock_->setTitleBarWidget(noTitle);
    auto* panel = new QWidget(panelDock_);
    panel->setMinimumSize(kPanelMinWidth, 1);
    panelDock_->setWidget(panel);
    addDockWidget(Qt::RightDockWidgetArea, panelDock_);

    Settings().PollEnabled.store(1);
}

CMainFrame::~CMainFrame() = default;

}  // namespace quorlax
