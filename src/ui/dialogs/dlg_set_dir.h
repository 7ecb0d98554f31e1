#pragma once

#include <QDialog>
#include <atomic>
#include <vector>

class QCheckBox;
class QLineEdit;

namespace quorlax {

// The software settings dialog, opened modally by the main window.
class CDlgSetDir : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kTemplateId = 135;
    static constexpr int kIdPltScale = 606;
    static constexpr int kIdPageLen = 625;
    static constexpr int kIdFcPen = 633;
    static constexpr int kIdHcPen = 632;
    static constexpr int kIdAnalysePens = 1014;
    static constexpr int kIdColourPens = 1015;
    static constexpr int kIdMoveToLeft = 214;
    static constexpr int kIdMoveToBottom = 215;
    static constexpr int kIdFindOutline = 216;
    static constexpr int kIdAutoDelPlt = 207;
    static constexpr int kIdFirstPageConfirm = 206;
    static constexpr int kIdXExportScale = 629;
    static constexpr int kIdYExportScale = 630;

    explicit CDlgSetDir(QWidget* parent = nullptr);
    ~CDlgSetDir() override;

    // Validates the fields in the dialog's order and stores all of them; stays open on a refused
    // field.
    void accept() override;

    // The pen-number analysis of one file (the file chooser of button 1014 ends here).
    static void AnalysePens(const QString& path);

  private:
    struct NumberField {
        QLineEdit* edit;
        bool isUnsigned;
        int min;
        int max;
        std::atomic<int>* field;
    };
    struct Option {
        QCheckBox* box;
        std::atomic<int>* field;
    };

    void ChooseAndAnalyse();

    std::vector<NumberField> numbers_;  // in validation order
    std::vector<Option> options_;
};

}  // namespace quorlax
