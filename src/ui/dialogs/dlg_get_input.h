#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace quorlax {

// One label and one number: the job list edits a page's copies with it.
class CDlgGetInput : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kTemplateId = 200;
    static constexpr int kIdLabel = 1224;
    static constexpr int kIdValue = 1130;

    explicit CDlgGetInput(QWidget* parent = nullptr);
    ~CDlgGetInput() override;

    void SetLabel(const QString& text);
    // Shown in the shortest form with up to 15 significant digits (3 as "3", 2.5 as "2.5").
    void SetValue(double value);
    // The number after OK.
    double Value() const { return value_; }

    // Takes the number from the field; stays open when it is not a number.
    void accept() override;

  private:
    QLabel* label_ = nullptr;
    QLineEdit* edit_ = nullptr;
    double value_ = 0.0;
};

}  // namespace quorlax
