#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

namespace quorlax {

// The options of a layout command, in millimetres: the panels (kCmdSplitPanels) or the copies
// on sheets (kCmdStepRepeat).
struct LayoutChoice {
    double panelWidthMm = 0.0;
    double panelLengthMm = 0.0;
    double overlapMm = 10.0;
    bool marks = true;
    double sheetWidthMm = 0.0;
    double sheetLengthMm = 0.0;
    double gapMm = 2.0;
    int copies = 2;
    // Step and repeat: the copies nested (turned half round where that fits more), not a grid.
    bool nested = false;
};

// Asks for the options of the command, shown with the choice's values; after OK the choice holds
// the new ones.
class CDlgLayout : public QDialog {
    Q_OBJECT
  public:
    CDlgLayout(int commandId, const LayoutChoice& choice, QWidget* parent = nullptr);
    ~CDlgLayout() override;

    const LayoutChoice& Choice() const { return choice_; }
    // Takes the fields; stays open with the reason when the values cannot work.
    void accept() override;

  private:
    QDoubleSpinBox* Number(double value, double low, double high);

    int commandId_;
    LayoutChoice choice_;
    QDoubleSpinBox* width_ = nullptr;
    QDoubleSpinBox* length_ = nullptr;
    QDoubleSpinBox* spacing_ = nullptr;
    QCheckBox* marks_ = nullptr;
    QSpinBox* copies_ = nullptr;
    QComboBox* arrangement_ = nullptr;
};

}  // namespace quorlax
