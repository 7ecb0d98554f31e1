#pragma once

#include <QDialog>

namespace quorlax {

// The display settings (colours, options, display size) dialog, opened modally by the main window.
class CDlgSetClr : public QDialog {
    Q_OBJECT
  public:
    explicit CDlgSetClr(QWidget* parent = nullptr);
    ~CDlgSetClr() override;
};

}  // namespace quorlax
