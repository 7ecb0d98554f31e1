#pragma once

// Helpers shared by the dialog tests: message capture, controls by number, screenshots.

#include <QApplication>
#include <QDir>
#include <QWidget>
#include <QtTest>
#include <string>
#include <vector>

#include "core/platform/message.h"
#include "ui/widgets/control_id.h"

namespace quorlax::uitest {

// Records every operator message while it lives and answers OK.
class MessageCapture {
  public:
    explicit MessageCapture(MsgResult answer = MsgResult::Ok) {
        previous_ = SetMessageHandler([this, answer](const MessageRequest& r) {
            requests.push_back(r);
            return answer;
        });
    }
    ~MessageCapture() { SetMessageHandler(previous_); }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    QStringList Texts() const {
        QStringList texts;
        for (const MessageRequest& r : requests) {
            texts.push_back(QString::fromStdString(r.text));
        }
        return texts;
    }
    void Clear() { requests.clear(); }

    std::vector<MessageRequest> requests;

  private:
    MessageHandler previous_;
};

// The control of dialog numbered id, as the kind of widget it is (nullptr when it is not).
template <typename T>
T* Control(const QWidget* dialog, int id) {
    return qobject_cast<T*>(FindControl(dialog, id));
}

// Shows the dialog and waits until it is the active window, so focus changes are real.
inline bool ShowActive(QWidget* dialog) {
    dialog->show();
    dialog->activateWindow();
    return QTest::qWaitForWindowActive(dialog);
}

// The numbers of the controls that hold the focus first and after each of count Tab presses.
inline QList<int> TabWalk(QWidget* dialog, int count) {
    QList<int> ids;
    for (int i = 0; i <= count; ++i) {
        QWidget* focus = QApplication::focusWidget();
        ids.append(focus != nullptr ? focus->property(kCommandIdProperty).toInt() : -1);
        QTest::keyClick(focus != nullptr ? focus : dialog, Qt::Key_Tab);
    }
    return ids;
}

// Writes a picture of the widget into the build's test artefacts folder.
inline bool SaveScreenshot(QWidget* widget, const QString& name) {
    const QString dir =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../test-artefacts");
    QDir().mkpath(dir);
    return widget->grab().save(dir + QLatin1Char('/') + name);
}

}  // namespace quorlax::uitest
