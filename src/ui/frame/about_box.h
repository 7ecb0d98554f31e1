#pragma once

#include <QDialog>

namespace quorlax {

class CHyperLink;

// The about box: program icon, name, version and date, and a link to the parameter manual.
class CAboutBox : public QDialog {
    Q_OBJECT
  public:
    explicit CAboutBox(QWidget* parent = nullptr);

    CHyperLink* Link() const { return link_; }

  private:
    CHyperLink* link_;
};

}  // namespace quorlax
