#include "ui/platform/qt_platform.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>

namespace quorlax {
namespace {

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

MsgResult ShowOnGuiThread(const MessageRequest& r) {
    QMessageBox box(ToQtIcon(r.icon), QString::fromStdString(r.caption),
                    QString::fromStdString(r.text), QMessageBox::NoButton,
                    QApplication::activeWindow());
    switch (r.buttons) {
        case MsgButtons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case MsgButtons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case MsgButtons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case MsgButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
    }
    switch (box.exec()) {
        case QMessageBox::Ok:
            return MsgResult::Ok;
        case QMessageBox::Yes:
            return MsgResult::Yes;
        case QMessageBox::No:
            return MsgResult::No;
        default:
            return MsgResult::Cancel;
    }
}

}  // namespace

void InstallQtMessageHandler() {
    SetMessageHandler([](const MessageRequest& r) {
        QCoreApplication* app = QCoreApplication::instance();
        if (app == nullptr) {
            return StderrMessageHandler(r);
        }
        if (QThread::currentThread() == app->thread()) {
            return ShowOnGuiThread(r);
        }
        MsgResult result = DefaultButton(r.buttons);
        QMetaObject::invokeMethod(
            app, [&] { result = ShowOnGuiThread(r); }, Qt::BlockingQueuedConnection);
        return result;
    });
}

QtMainWindowEvents::QtMainWindowEvents(QObject* parent) : QObject(parent) {
    SetMainWindowEvents(this);
}

QtMainWindowEvents::~QtMainWindowEvents() {
    MainWindowEvents* current = SetMainWindowEvents(nullptr);
    if (current != this) {
        SetMainWindowEvents(current);  // someone else was installed meanwhile
    }
}

void QtMainWindowEvents::Deliver(const std::function<void()>& emitter) {
    if (detached_) {
        return;
    }
    auto guarded = [this, emitter] {
        if (!detached_) {
            emitter();
        }
    };
    if (QThread::currentThread() == thread()) {
        guarded();
        return;
    }
    QMetaObject::invokeMethod(this, guarded, Qt::BlockingQueuedConnection);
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
