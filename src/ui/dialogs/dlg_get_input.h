#pragma once

#include <QDialog>

namespace quorlax {

// One label and one number: the job list edits a page's copies with it.
class CDlgGetInput : public QDialog {
    Q_OBJECT
  public:
    explicit CDlgGetInput(QWidget* parent = nullptr);
    ~CDlgGetInput() override;

    void SetLabel(const QString& text);
    void SetValue(double value);
    // The number after OK.
    double Value() const { return value_; }

  private:
    QString label_;
    double value_ = 0.0;
};

}  // namespace quorlax
