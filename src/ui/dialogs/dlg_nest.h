#pragma once

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;

namespace quorlax {

// What the nest command is asked for: the sheet (the machine's table, or a size given; a
// length of 0 is one strip), the gap, the allowed turns and the search's time.
struct NestChoice {
    bool machineSheet = true;
    double widthMm = 900.0;
    double lengthMm = 1200.0;
    double gapMm = 2.0;
    int turns = 0;  // see NestTurns
    double seconds = 10.0;
};

// The turns of the dialog's choice (its list's order): 0/180, every 90 degrees, every 15, none.
std::vector<double> NestTurns(int choice);

class CDlgNest : public QDialog {
    Q_OBJECT
  public:
    CDlgNest(const NestChoice& choice, QWidget* parent = nullptr);
    ~CDlgNest() override;

    const NestChoice& Choice() const { return choice_; }
    void accept() override;

  private:
    QDoubleSpinBox* Number(double value, double low, double high);

    NestChoice choice_;
    QCheckBox* machine_ = nullptr;
    QDoubleSpinBox* width_ = nullptr;
    QDoubleSpinBox* length_ = nullptr;
    QDoubleSpinBox* gap_ = nullptr;
    QComboBox* turns_ = nullptr;
    QDoubleSpinBox* seconds_ = nullptr;
};

}  // namespace quorlax
