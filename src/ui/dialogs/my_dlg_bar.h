#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/frame/polling_pause.h"

class QAction;
class QCheckBox;
class QLabel;
class QTimer;

namespace quorlax {

class CBitmapButton;
class CCommandQueue;
class CJobRunner;

// The control panel docked at the right of the main window: machine state and head position,
// start/pause/cancel, jogging, tool toggles. It shows what the status thread keeps and sends
// one-byte commands from a command queue of its own, in the order given, so that the window never
// waits for the machine's reply; start, pause and cancel go to the main window.
class CMyDlgBar : public QWidget {
    Q_OBJECT
  public:
    explicit CMyDlgBar(CJobRunner& runner, QWidget* parent = nullptr);
    ~CMyDlgBar() override;

    // The 300 ms tick: state and position texts from the link words.
    void RefreshStatus();
    // Enables every control by the machine state and the job thread, and sends parameters that
    // waited for a job to end.
    void RefreshEnabling();
    // A panel button was pressed (1) or released (0): jog buttons drive the head while held.
    void OnButtonMessage(int id, int pressed);

    // A line under the state for the operator (hidden when empty).
    void SetHint(const QString& text);
    QLabel* Hint() const { return hintText_; }

    // The control with the given number (buttons, check boxes, the two texts).
    QWidget* Control(int id) const;
    // The window's command of a work button (start, pause, cancel: its keys, menus and the tray's
    // menu) is enabled with the button, by the same rule at the same refresh.
    void EnableWithButton(QAction* action, int id);
    // Enables those commands by the machine's state now.
    void RefreshCommands();

    // Whether a command given is still waiting for the machine's answer.
    bool CommandsPending() const { return pending_ > 0; }

    static constexpr int kEnablingTimerMs = 100;

  signals:
    // Start (265), pause (266) or cancel (267) pressed; the main window runs the command.
    void CommandRequested(int id);
    // Every refresh: the head position shown (pulses) and whether the link is up.
    void PositionShown(bool linkUp, int32_t x, int32_t y);

  private:
    CBitmapButton* AddButton(int id, const QString& icon, const QString& caption = QString());
    QCheckBox* AddToolBox(int id, const QString& caption);
    // Whether the control may act now: what the panel shows may be one refresh old, and a job
    // started since then must get nothing between its begin command, its stream and its start.
    bool MayAct(int id) const;
    void EnableCommands(uint8_t state, bool jobThread);
    // A job is not started while a command of the panel waits: it would fall between the job's
    // begin command, its stream and its start.
    bool StartWaits(int id, bool jobThread) const;
    // Sends code from the queue. The control's rule is checked again when its turn comes (a job
    // may have started meanwhile), except for the jog's stop, which always goes. pausePolling:
    // status polling is suspended around it. answered gets the result on the window thread.
    void Send(int id, uint8_t code, bool pausePolling, std::function<void(int)> answered = {});
    void OnToolToggled(int id);
    void OnSetStartPoint();
    void OnGoOrigin();

    CJobRunner& runner_;
    QLabel* stateText_ = nullptr;
    QLabel* positionText_ = nullptr;
    QLabel* hintText_ = nullptr;
    // Pen down, full-cut knife, half-cut knife, air pump: what the operator last chose.
    int toolValues_[4] = {0, 0, 0, 0};
    std::vector<std::pair<int, QAction*>> commands_;
    QTimer* statusTimer_ = nullptr;
    QTimer* enablingTimer_ = nullptr;
    std::unique_ptr<CCommandQueue> queue_;
    // Commands given whose answer has not been handled yet; starts are held while there are any.
    int pending_ = 0;
    QueuedPollingPause pollingPause_;
};

}  // namespace quorlax
