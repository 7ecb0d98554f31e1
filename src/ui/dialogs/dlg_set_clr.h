#pragma once

#include <QDialog>
#include <cstdint>

class QCheckBox;
class QLineEdit;

namespace quorlax {

class CColourButton;

// The display settings (colours, options, display size) dialog, opened modally by the main window.
class CDlgSetClr : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kTemplateId = 131;
    static constexpr int kIdBackground = 253;
    static constexpr int kIdFrame = 254;
    static constexpr int kIdFullCut = 278;
    static constexpr int kIdHalfCut = 279;
    static constexpr int kIdPen = 251;
    static constexpr int kIdRestoreDefaults = 252;
    static constexpr int kIdShowStartAndDir = 204;
    static constexpr int kIdShowSequence = 205;
    static constexpr int kIdSizeX = 610;
    static constexpr int kIdSizeY = 611;

    static constexpr int kMinSize = 500;
    static constexpr int kMaxSize = 10000;

    // Colours of "恢复默认" (0x00BBGGRR); the frame green differs from a missing key's default.
    static constexpr uint32_t kDefaultBackground = 0x000000;
    static constexpr uint32_t kDefaultFrame = 0x00FF00;
    static constexpr uint32_t kDefaultPen = 0xFF0000;
    static constexpr uint32_t kDefaultFullCut = 0x0000FF;
    static constexpr uint32_t kDefaultHalfCut = 0x00FFFF;

    explicit CDlgSetClr(QWidget* parent = nullptr);
    ~CDlgSetClr() override;

    // Validates the sizes and stores everything; stays open on a refused field.
    void accept() override;

  private:
    void RestoreDefaults();

    CColourButton* background_ = nullptr;
    CColourButton* frame_ = nullptr;
    CColourButton* fullCut_ = nullptr;
    CColourButton* halfCut_ = nullptr;
    CColourButton* pen_ = nullptr;
    QCheckBox* showStartAndDir_ = nullptr;
    QCheckBox* showSequence_ = nullptr;
    QLineEdit* sizeX_ = nullptr;
    QLineEdit* sizeY_ = nullptr;
};

}  // namespace quorlax
