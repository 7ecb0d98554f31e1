#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include "core/app/window_memory.h"

class QMenu;

namespace quorlax {

class CMainFrame;

// The ways files reach the main window from the desktop besides its own commands: files named
// on the command line or handed over by a second start, files dropped onto the window, and the
// File menu's recently opened plot files. Plot files go through the add-file command's own
// sequence (261), one after another; job-list archives, told apart by their content, through
// the open-document command (57601).
class CFileIntake : public QObject {
    Q_OBJECT
  public:
    // Loads the window's memory from the application directory, adds the recent-files menu to
    // the frame's File menu and takes drops on the frame.
    explicit CFileIntake(CMainFrame& frame);

    // Adds the files in order; planned: the pages of the plot files are planned as they
    // arrive, whatever plan.ini says (a job-list archive is opened as it was kept). Returns
    // false when an archive could not be read.
    bool AddFiles(const QStringList& paths, bool planned = false);
    // A plot file the operator chose or dropped goes to the front of the recent files.
    void Remember(const QString& path);

    CWindowMemory& Memory() { return memory_; }
    QMenu* RecentMenu() const { return recentMenu_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Puts a file that is there at the front of the recent files, unsaved; false for none.
    bool Note(const QString& path);
    void FillRecentMenu();
    void OpenRecent(const QString& path);

    CMainFrame& frame_;
    CWindowMemory memory_;
    QMenu* recentMenu_ = nullptr;
};

// The local files among dropped or pasted URLs, in their order.
QStringList LocalFiles(const QList<QUrl>& urls);

}  // namespace quorlax
