#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace quorlax {

// Measures how long the window thread's event loop went without handling a short timer: the
// longest stall an operator would have felt. Enabled by QUORLAX_STALL_PROBE; the figure is
// printed on standard error when the probe ends.
class CStallProbe : public QObject {
    Q_OBJECT
  public:
    explicit CStallProbe(QObject* parent = nullptr);
    ~CStallProbe() override;

    static bool Enabled();
    qint64 LongestStallMs() const { return longest_; }

  private:
    void Tick();

    static constexpr int kIntervalMs = 10;
    QTimer timer_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
};

}  // namespace quorlax
