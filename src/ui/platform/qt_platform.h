#pragma once

#include <QObject>

#include <atomic>
#include <functional>

#include "core/platform/events.h"
#include "core/platform/message.h"

class QMessageBox;
class QWidget;

namespace quorlax {

class CThreadPost;

// Shows operator messages as message boxes on the GUI thread. A worker thread that asks waits
// for the operator's answer.
void InstallQtMessageHandler();
// The box for a message: the icon asked for (a question's when none is and it asks, an
// information's otherwise), its default button, and wide enough to show its whole title.
QMessageBox* MakeMessageBox(const MessageRequest& request, QWidget* parent);
// The width a window needs for its whole title in the title bar (the window manager adds the
// application's name, its icon and buttons).
int TitleBarWidth(const QWidget& window);

// Delivers the worker threads' events on the GUI thread, blocking the sender until the handler
// has run. The main window connects to the signals.
class QtMainWindowEvents : public QObject, public MainWindowEvents {
    Q_OBJECT
  public:
    explicit QtMainWindowEvents(QObject* parent = nullptr);
    ~QtMainWindowEvents() override;

    void JobDone(int result) override;
    void ScanDataDir() override;
    void MachineReady() override;

    // From now on events are answered at once without a handler (shutdown), also those already
    // waiting in the window thread's queue.
    void Detach() { detached_ = true; }

  signals:
    void jobDone(int result);
    void scanDataDir();
    void machineReady();

  private:
    // Runs the emitter on the window thread and returns once it has run there (or was dropped).
    void Deliver(const std::function<void()>& emitter);

    std::atomic<bool> detached_{false};
    CThreadPost* post_;
};

}  // namespace quorlax
