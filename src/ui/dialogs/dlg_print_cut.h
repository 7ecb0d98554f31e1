#pragma once

#include <QDialog>

#include "core/printcut/print_cut.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

namespace quorlax {

// The options of one print-and-cut command: the contour cut, the weeding or the bridges.
struct PrintCutChoice {
    ContourOptions contour;
    WeedingOptions weeding;
    BridgeOptions bridges;
};

// Asks for the options of the command (kCmdContourCut, kCmdWeeding or kCmdBridges), shown with
// the choice's values; after OK the choice holds the new ones.
class CDlgPrintCut : public QDialog {
    Q_OBJECT
  public:
    CDlgPrintCut(int commandId, const PrintCutChoice& choice, QWidget* parent = nullptr);
    ~CDlgPrintCut() override;

    const PrintCutChoice& Choice() const { return choice_; }
    // Takes the fields; stays open with the reason when a value is out of range.
    void accept() override;

  private:
    QDoubleSpinBox* Number(double value, double low, double high);

    int commandId_;
    PrintCutChoice choice_;
    QDoubleSpinBox* first_ = nullptr;
    QDoubleSpinBox* second_ = nullptr;
    QSpinBox* count_ = nullptr;
    QComboBox* corners_ = nullptr;
    QComboBox* tool_ = nullptr;
    QCheckBox* lines_ = nullptr;
};

}  // namespace quorlax
