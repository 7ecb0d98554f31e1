#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>

class QLabel;
class QPushButton;
class QTimer;

namespace quorlax {

class SheetAlignment;

// Leads the operator through the marks of a sheet alignment ("对齐到标记"): for each mark it says
// which one and where it is drawn, the operator jogs the head over the printed mark (the control
// panel's jog buttons, or the arrow keys while the dialog has the focus) and confirms; after the
// last mark it shows the residual of each mark and the fit's verdict, and accepting keeps the
// fit. The dialog is not modal, so the panel stays usable; it only paints and forwards, the
// steps are SheetAlignment's.
class CDlgAlignMarks : public QDialog {
    Q_OBJECT
  public:
    // jog: a jog button (kIdJogUp...) pressed (1) or released (0), as the panel takes it.
    // readHead: the head's position now, in pulses; false when the machine does not answer.
    // mayMeasure: whether the head is the operator's now (no job moving it); while it is not,
    // no mark is confirmed and the arrow keys jog nothing.
    using JogFn = std::function<void(int id, int pressed)>;
    using ReadHeadFn = std::function<bool(int32_t& x, int32_t& y)>;
    using MayMeasureFn = std::function<bool()>;
    CDlgAlignMarks(SheetAlignment& alignment, JogFn jog, ReadHeadFn readHead,
                   MayMeasureFn mayMeasure, QWidget* parent);
    ~CDlgAlignMarks() override;

    // The operator confirms the head lies over the current mark.
    void ConfirmMark();
    void BackOne();

  signals:
    // The fit was accepted and the alignment keeps it.
    void Accepted();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void accept() override;
    void reject() override;

  private:
    void Refresh();
    void RefreshHead();
    // Whether marks may be measured now; the buttons follow when that changed.
    bool Measurable();
    void StopJog();

    SheetAlignment& alignment_;
    JogFn jog_;
    ReadHeadFn readHead_;
    MayMeasureFn mayMeasure_;
    bool measurable_ = true;
    int heldJog_ = 0;
    QLabel* markText_ = nullptr;
    QLabel* headText_ = nullptr;
    QLabel* resultText_ = nullptr;
    QPushButton* confirm_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* accept_ = nullptr;
    QTimer* headTimer_ = nullptr;
};

}  // namespace quorlax
