/*
 * Connects the core's messages and main window events to Qt. A message request becomes a modal box
 * on the GUI thread, whichever thread asks, and a worker blocks until the answer is there.
 * Workers' events become signals emitted on the window thread through a CThreadPost, while the
 * sender waits until they have been emitted. After Detach they are dropped instead.
 */
#include "ui/platform/qt_platform.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>

#include <memory>

#include "ui/platform/thread_post.h"

namespace quorlax {
namespace {

// What a window manager's title bar takes beside the title: icon, close button, margins.
constexpr int kTitleBarButtonsWidth = 120;

// Error and Stop look alike in Qt; None yields NoIcon, which MakeMessageBox takes as a request to
// choose by the buttons.
QMessageBox::Icon ToQtIcon(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Information:
            return QMessageBox::Information;
        case MsgIcon::Warning:
            return QMessageBox::Warning;
        case MsgIcon::Error:
        case MsgIcon::Stop:
            return QMessageBox::Critical;
        case MsgIcon::Question:
            return QMessageBox::Question;
        case MsgIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

int TitleBarWidth(const QWidget& window) {
    // The title bar shows the title followed by the application's name ("注意 — Quorlax"), in
    // a font that is often bolder and larger than the window's own.
    QString title = window.windowTitle();
    const QString app = QGuiApplication::applicationDisplayName();
    // Not added twice when the title ends with the name already.
    if (!app.isEmpty() && !title.endsWith(app)) {
        title += QStringLiteral(" \u2014 ") + app;
    }
    QFont font = window.font();
    font.setBold(true);
    const int text = QFontMetrics(font).horizontalAdvance(title);
    // A fifth more allows for the larger font: a text of 200 pixels asks for 200 + 40 + 120 = 360.
    return text + text / 5 + kTitleBarButtonsWidth;
}

namespace {

MsgResult ShowOnGuiThread(const MessageRequest& r) {
    // Owned here, since a parent would otherwise keep the box until it is destroyed itself, long
    // after the answer.
    std::unique_ptr<QMessageBox> owned(MakeMessageBox(r, QApplication::activeWindow()));
    QMessageBox& box = *owned;
    switch (box.exec()) {
        case QMessageBox::Ok:
            return MsgResult::Ok;
        case QMessageBox::Yes:
            return MsgResult::Yes;
        case QMessageBox::No:
            return MsgResult::No;
        // Whatever else ends the box counts as Cancel.
        default:
            return MsgResult::Cancel;
    }
}

}  // namespace

QMessageBox* MakeMessageBox(const MessageRequest& r, QWidget* parent) {
    QMessageBox::Icon icon = ToQtIcon(r.icon);
    if (icon == QMessageBox::NoIcon) {
        icon = r.buttons == MsgButtons::Ok ? QMessageBox::Information : QMessageBox::Question;
    }
    auto* box = new QMessageBox(icon, QString::fromStdString(r.caption),
                                QString::fromStdString(r.text), QMessageBox::NoButton, parent);
    if (!r.detail.empty()) {
        box->setInformativeText(QString::fromStdString(r.detail));
    }
    switch (r.buttons) {
        case MsgButtons::Ok:
            box->setStandardButtons(QMessageBox::Ok);
            break;
        case MsgButtons::OkCancel:
            box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case MsgButtons::YesNo:
            box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case MsgButtons::YesNoCancel:
            box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
    }
    // After the standard buttons, as the default can only be one the box already has.
    switch (DefaultButton(r)) {
        case MsgResult::Ok:
            box->setDefaultButton(QMessageBox::Ok);
            break;
        case MsgResult::Yes:
            box->setDefaultButton(QMessageBox::Yes);
            break;
        case MsgResult::No:
            box->setDefaultButton(QMessageBox::No);
            break;
        case MsgResult::Cancel:
            box->setDefaultButton(QMessageBox::Cancel);
            box->setEscapeButton(QMessageBox::Cancel);
            break;
    }
    // A box sizes itself by its text alone, so a short text under a long title would cut the
    // title off; room for the title and the frame's buttons beside it.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        const int titleWidth = TitleBarWidth(*box);
        // A spacer without height, in a row of its own across all columns, widens the box and
        // leaves its contents in their cells.
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    return box;
}

void InstallQtMessageHandler() {
    SetMessageHandler([](const MessageRequest& r) {
        QCoreApplication* app = QCoreApplication::instance();
        // Before the application object exists, or after it is gone, no box can be shown.
        if (app == nullptr) {
            return StderrMessageHandler(r);
        }
        // Called directly, as a blocking queued call to one's own thread would wait for itself
        // forever.
        if (QThread::currentThread() == app->thread()) {
            return ShowOnGuiThread(r);
        }
        // Stays the answer if the call cannot be made. The lambda can take r and result by
        // reference because this thread waits until it has run.
        MsgResult result = DefaultButton(r);
        QMetaObject::invokeMethod(
            app, [&] { result = ShowOnGuiThread(r); }, Qt::BlockingQueuedConnection);
        return result;
    });
}

QtMainWindowEvents::QtMainWindowEvents(QObject* parent)
    : QObject(parent), post_(new CThreadPost(this)) {
    SetMainWindowEvents(this);
}

QtMainWindowEvents::~QtMainWindowEvents() {
    // The setter hands back what was installed, so the place is cleared first and looked at
    // afterwards.
    MainWindowEvents* current = SetMainWindowEvents(nullptr);
    if (current != this) {
        SetMainWindowEvents(current);  // someone else was installed meanwhile
    }
}

void QtMainWindowEvents::Deliver(const std::function<void()>& emitter) {
    if (detached_) {
        return;
    }
    // PostAndWait is for other threads; the window thread would block on its own queue.
    if (QThread::currentThread() == thread()) {
        emitter();
        return;
    }
    post_->PostAndWait([this, emitter] {
        // Asked again, as Detach may have come while the call was queued.
        if (!detached_) {
            emitter();
        }
    });
}

void QtMainWindowEvents::JobDone(int result) {
    Deliver([this, result] { emit jobDone(result); });
}

void QtMainWindowEvents::ScanDataDir() {
    Deliver([this] { emit scanDataDir(); });
}

void QtMainWindowEvents::MachineReady() {
    Deliver([this] { emit machineReady(); });
}

}  // namespace quorlax
