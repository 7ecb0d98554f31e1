#include "ui/frame/command_keys.h"

#include "core/frame/command_ids.h"

namespace quorlax {

QList<QKeySequence> CommandKeys(int commandId) {
    switch (commandId) {
        case kCmdAddPlotFile:
            return {QKeySequence(Qt::CTRL | Qt::Key_I)};
        case kCmdStartWork:
            return {QKeySequence(Qt::Key_F5)};
        case kCmdPauseWork:
            return {QKeySequence(Qt::Key_F6)};
        case kCmdCancelWork:
            return {QKeySequence(Qt::Key_F7)};
        case kCmdFitToView:
            return {QKeySequence(Qt::CTRL | Qt::Key_0)};
        case kCmdZoomToPage:
            return {QKeySequence(Qt::CTRL | Qt::Key_9)};
        case kCmdNextPage:
            return {QKeySequence(Qt::Key_PageDown)};
        case kCmdPreviousPage:
            return {QKeySequence(Qt::Key_PageUp)};
        case kCmdUndo:
            return {QKeySequence(Qt::CTRL | Qt::Key_Z)};
        case kCmdRedo:
            return {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                    QKeySequence(Qt::CTRL | Qt::Key_Y)};
        case kCmdListDelete:
            // The job list's own key (released in the list), shown in its menu.
            return {QKeySequence(Qt::Key_Delete)};
        default:
            return {};
    }
}

QString WithKeyHint(const QString& tip, int commandId) {
    const QList<QKeySequence> keys = CommandKeys(commandId);
    if (keys.isEmpty()) {
        return tip;
    }
    return tip + QStringLiteral(" (") + keys.first().toString(QKeySequence::NativeText) +
           QLatin1Char(')');
}

}  // namespace quorlax
