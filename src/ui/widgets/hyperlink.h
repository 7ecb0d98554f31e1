#pragma once

#include <QLabel>
#include <QUrl>

namespace quorlax {

// A text that looks and acts like a link: a click opens its target with the desktop's handler.
class CHyperLink : public QLabel {
    Q_OBJECT
  public:
    explicit CHyperLink(const QString& text, const QUrl& target = QUrl(),
                        QWidget* parent = nullptr);

    void SetTarget(const QUrl& target);
    QUrl Target() const { return target_; }

  signals:
    void Activated(const QUrl& target);

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QUrl target_;
};

}  // namespace quorlax
