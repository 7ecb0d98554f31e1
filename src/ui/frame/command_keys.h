#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

namespace quorlax {

// Keys of the common commands, added beside the window's accelerators (Ctrl+O, F, O, Ctrl+F,
// Ctrl+H and the view's Delete), none of which they take.
QList<QKeySequence> CommandKeys(int commandId);
// A tooltip with the command's first key after it, as "开始工作 (F5)"; the tip alone without one.
QString WithKeyHint(const QString& tip, int commandId);

}  // namespace quorlax
