#pragma once

#include <QColor>
#include <QPushButton>
#include <cstdint>

namespace quorlax {

// A button that shows the colour it holds; a click lets the operator choose another one in the
// colour chooser. The colour is kept as the settings store it, 0x00BBGGRR.
class CColourButton : public QPushButton {
    Q_OBJECT
  public:
    explicit CColourButton(QWidget* parent = nullptr);

    void SetColour(uint32_t bgr);
    uint32_t Colour() const { return colour_; }

    static QColor ToQColor(uint32_t bgr);
    static uint32_t FromQColor(const QColor& colour);

  signals:
    void ColourChanged(uint32_t bgr);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void ChooseColour();

    uint32_t colour_ = 0;
};

}  // namespace quorlax
