#include "ui/frame/file_intake.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>

#include "core/app/launch_files.h"
#include "core/app/settings.h"
#include "core/frame/frame_handlers.h"
#include "ui/frame/main_frame.h"

namespace quorlax {

QStringList LocalFiles(const QList<QUrl>& urls) {
    QStringList files;
    for (const QUrl& url : urls) {
        if (url.isLocalFile()) {
            files << url.toLocalFile();
        }
    }
    return files;
}

CFileIntake::CFileIntake(CMainFrame& frame)
    : QObject(&frame), frame_(frame), memory_(Settings().AppDir) {
    // The File menu is the first of the menu bar; the recent files go above its separator.
    if (QAction* fileEntry = frame.menuBar()->actions().value(0); fileEntry && fileEntry->menu()) {
        QMenu* file = fileEntry->menu();
        recentMenu_ = new QMenu(tr("最近的文件"), file);
        recentMenu_->setObjectName(QStringLiteral("recentFilesMenu"));
        // With no separator in the menu this stays null, and insertMenu then appends at the end.
        QAction* before = nullptr;
        for (QAction* a : file->actions()) {
            if (a->isSeparator()) {
                before = a;
                break;
            }
        }
        file->insertMenu(before, recentMenu_);
        connect(recentMenu_, &QMenu::aboutToShow, this, &CFileIntake::FillRecentMenu);
        // A disabled submenu cannot be opened, so aboutToShow alone would never enable it again;
        // hence the fill here and after each change.
        FillRecentMenu();
    }
    frame.setAcceptDrops(true);
    frame.installEventFilter(this);
}

bool CFileIntake::AddFiles(const QStringList& paths, bool planned) {
    // Many files may come at once (a second start, a drop): the recent files are written once,
    // after all of them are on their way.
    bool remembered = false;
    bool opened = true;
    for (const QString& path : paths) {
        const std::string name = QFile::encodeName(path).toStdString();
        if (LaunchFileKindOf(name) == LaunchFileKind::JobListArchive) {
            if (!frame_.Handlers().OpenArchiveCommand(name)) {
                opened = false;
                break;
            }
            continue;
        }
        remembered = Note(path) || remembered;
        frame_.Handlers().AddPlotFileCommand(name, planned);
    }
    if (remembered) {
        memory_.Save();
        FillRecentMenu();
    }
    return opened;
}

void CFileIntake::Remember(const QString& path) {
    if (Note(path)) {
        memory_.Save();
        FillRecentMenu();
    }
}

bool CFileIntake::Note(const QString& path) {
    // Only files that are there: a name typed wrongly on a command line is not worth keeping.
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) {
        return false;
    }
    memory_.AddRecentFile(QFile::encodeName(info.absoluteFilePath()).toStdString());
    return true;
}

void CFileIntake::FillRecentMenu() {
    if (recentMenu_ == nullptr) {
        return;
    }
    recentMenu_->clear();
    int number = 0;
    for (const std::string& stored : memory_.RecentFiles()) {
        const QString path = QFile::decodeName(QByteArray::fromStdString(stored));
        ++number;
        // The ampersand makes the digit a menu key, so the third file answers to 3. The number is
        // put in first, so that a %1 inside a file name is not taken for a place marker.
        QAction* a = recentMenu_->addAction(
            QStringLiteral("&%1 %2").arg(number).arg(QFileInfo(path).fileName()));
        a->setToolTip(path);
        a->setStatusTip(path);
        a->setData(path);
        connect(a, &QAction::triggered, this, [this, path] { OpenRecent(path); });
    }
    recentMenu_->setEnabled(number > 0);
}

void CFileIntake::OpenRecent(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        // Gone since: the add-file command says so the usual way, and the entry goes.
        memory_.RemoveRecentFile(QFile::encodeName(path).toStdString());
        memory_.Save();
        frame_.Handlers().AddPlotFileCommand(QFile::encodeName(path).toStdString());
        FillRecentMenu();
        return;
    }
    AddFiles({path});
}

bool CFileIntake::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &frame_) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Both drag events derive from QDropEvent, so one cast serves for the two.
            auto* drag = static_cast<QDropEvent*>(event);
            if (drag->mimeData()->hasUrls() && !LocalFiles(drag->mimeData()->urls()).isEmpty()) {
                drag->acceptProposedAction();
                return true;
            }
            return false;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            // Copied out now, because the mime data belongs to the drop and may be gone when the
            // queued call runs.
            const QStringList files =
                drop->mimeData()->hasUrls() ? LocalFiles(drop->mimeData()->urls()) : QStringList();
            if (files.isEmpty()) {
                return false;
            }
            drop->acceptProposedAction();
            // After the drop has ended, so that the file manager is not held while the files
            // are read or a message waits for the operator.
            QMetaObject::invokeMethod(
                this, [this, files] { AddFiles(files); }, Qt::QueuedConnection);
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
    }
}

}  // namespace quorlax
