#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

namespace quorlax {

// Edits the colour table that gives SVG drawings their pen numbers: one "RRGGBB=pen" line per
// colour and the pen of every other colour. OK writes the table's own file in the application
// directory (not setting.ini); a line that cannot be read is named and nothing is written.
class CDlgColourPens : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kIdLines = 1016;
    static constexpr int kIdOtherPen = 1017;

    explicit CDlgColourPens(QWidget* parent = nullptr);

    void accept() override;

  private:
    QPlainTextEdit* lines_;
    QLineEdit* otherPen_;
};

}  // namespace quorlax
