#pragma once

#include <QDialog>

namespace quorlax {

// The software settings dialog, opened modally by the main window.
class CDlgSetDir : public QDialog {
    Q_OBJECT
  public:
    explicit CDlgSetDir(QWidget* parent = nullptr);
    ~CDlgSetDir() override;
};

}  // namespace quorlax
