#pragma once

#include <QWidget>

namespace quorlax {

class CJobRunner;

// The control panel docked at the right of the main window: machine state and head position,
// start/pause/cancel, jogging, tool toggles.
class CMyDlgBar : public QWidget {
    Q_OBJECT
  public:
    explicit CMyDlgBar(CJobRunner& runner, QWidget* parent = nullptr);
    ~CMyDlgBar() override;

  signals:
    // Start (265), pause (266) or cancel (267) pressed; the main window runs the command.
    void CommandRequested(int id);

  private:
    CJobRunner& runner_;
};

}  // namespace quorlax
