#pragma once

#include <QString>

class QAction;
class QWidget;

namespace quorlax {

// Controls carry their number in the property "commandId" and an object name made of a kind and
// the number ("edit617", "button265"), so that code and tests find them by number.
inline constexpr const char* kCommandIdProperty = "commandId";

void TagControl(QWidget* control, int id, const QString& kind);

// Commands (QActions, whatever window holds them) carry their number in the same property and
// are named "cmd" and the number ("cmd1107").
QString CommandName(int id);
void TagCommand(QAction* action, int id);

// The first descendant of parent that carries the number, or nullptr.
QWidget* FindControl(const QWidget* parent, int id);

}  // namespace quorlax
