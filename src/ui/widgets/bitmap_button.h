#pragma once

#include <QAbstractButton>
#include <QIcon>

namespace quorlax {

// An icon button, optionally captioned below its icon, that lights up under the mouse and sinks
// while pressed. Besides its click it reports the press and the release of the left button
// with its control number, so that a held button can drive the machine for as long as it is
// held. A press whose release cannot arrive (the button is disabled or hidden while held) is
// reported released then.
class CBitmapButton : public QAbstractButton {
    Q_OBJECT
  public:
    CBitmapButton(int id, const QIcon& icon, const QString& caption = QString(),
                  QWidget* parent = nullptr);

    int Id() const { return id_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int kIconSize = 48;

  signals:
    // The left button went down (pressed 1) or up (pressed 0) on this button.
    void PressReport(int id, int pressed);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void ReportRelease();

    int id_;
    QString caption_;
    bool hovered_ = false;
    bool held_ = false;
};

}  // namespace quorlax
