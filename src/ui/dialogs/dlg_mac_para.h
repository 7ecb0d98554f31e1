#pragma once

#include <QDialog>

namespace quorlax {

// The machine parameters dialog, opened modally by the main window.
class CDlgMacPara : public QDialog {
    Q_OBJECT
  public:
    explicit CDlgMacPara(QWidget* parent = nullptr);
    ~CDlgMacPara() override;
};

}  // namespace quorlax
