#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorlax {

class CCommandQueue;
class CHyperLink;

// The machine parameters dialog, opened modally by the main window: edits the machine's
// parameter block and the program settings that belong to the machine's work, writes the block
// to a ready machine, saves it to and restores it from parameter files.
class CDlgMacPara : public QDialog {
    Q_OBJECT
  public:
    explicit CDlgMacPara(QWidget* parent = nullptr);
    ~CDlgMacPara() override;

    // The control with the given number.
    QWidget* Control(int id) const;
    // One of the four octet fields of the IP address control (0 is the first octet).
    QLineEdit* AddressOctet(int index) const;

    // Copies every edited field from the settings into the controls.
    void LoadControls();
    // Whether OK's parameter block is on its way to the machine (the dialog closes once it is in).
    bool Writing() const;

  public slots:
    void accept() override;
    void reject() override;

  protected:
    // The system dialogs, replaceable so that tests can answer them. An empty string: cancelled.
    virtual QString ChooseDataFolder();
    virtual QString ChooseSaveFile();
    virtual QString ChooseOpenFile();

  private:
    QLineEdit* AddEdit(int id);
    void ChooseDataDir();
    void ShowDataDir();
    void SaveToFile();
    void RestoreFromFile();
    void WriteBeside();

    QComboBox* stopMode_ = nullptr;
    QCheckBox* autoStart_ = nullptr;
    QLineEdit* octets_[4] = {};
    CHyperLink* dataDirLink_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QLabel* writingText_ = nullptr;
    bool writing_ = false;
    std::unique_ptr<CCommandQueue> queue_;
};

}  // namespace quorlax
