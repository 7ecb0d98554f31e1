#pragma once

#include <QObject>

class QSocketNotifier;

namespace quorlax {

// Catches SIGTERM and SIGINT from the first moment of the process; they wait until a
// CUnixSignals takes them up. Idempotent.
void CatchTerminationSignals();

// Turns SIGTERM and SIGINT into a signal on the window thread, so that the program ends through
// its normal close path and saves its settings.
class CUnixSignals : public QObject {
    Q_OBJECT
  public:
    explicit CUnixSignals(QObject* parent = nullptr);
    ~CUnixSignals() override;

  signals:
    void TerminationRequested(int signalNumber);

  private:
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace quorlax
