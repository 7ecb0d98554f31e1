/*
 * Runs Qt's file dialogs with the patterns read from the filter texts by the core parser instead
 * of by Qt. SetFileFilters prepares a dialog, and both Ask functions call it before exec. The
 * patterns go straight into the dialog's file system model, once at set-up and again after each
 * filter choice.
 */
#include "ui/widgets/file_dialog.h"

#include <QFileSystemModel>

#include "core/platform/file_filter.h"

namespace quorlax {
namespace {

void ApplyPatterns(QFileDialog& dialog, const QString& filter) {
    if (auto* model = dialog.findChild<QFileSystemModel*>()) {
        model->setNameFilters(FilterPatterns(filter));
    }
}

}  // namespace

QStringList FilterPatterns(const QString& filter) {
    QStringList patterns;
    for (const std::string& p : FileFilterPatterns(filter.toStdString())) {
        patterns << QString::fromStdString(p);
    }
    return patterns;
}

void SetFileFilters(QFileDialog& dialog, const QStringList& filters, int selected) {
    // Qt's own dialog holds the QFileSystemModel that ApplyPatterns looks for; without that child
    // the patterns would not be applied.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(filters);
    // Must come before filters.first() below, which is evaluated even when selected is in range
    // and needs a non-empty list.
    if (filters.isEmpty()) {
        return;
    }
    const QString chosen = filters.value(selected, filters.first());
    dialog.selectNameFilter(chosen);
    // The connection below serves later choices only, so the initial filter's patterns are set
    // here.
    ApplyPatterns(dialog, chosen);
    // Queued: after the dialog has put the filter's own reading of the patterns in force.
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog,
        [&dialog](const QString& filter) { ApplyPatterns(dialog, filter); }, Qt::QueuedConnection);
}

QStringList AskForFiles(QWidget* parent, const QString& caption, const QString& dir,
                        const QStringList& filters, bool many) {
    QFileDialog dialog(parent, caption, dir);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(many ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    SetFileFilters(dialog, filters);
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    return dialog.selectedFiles();
}

QString AskForSaveFile(QWidget* parent, const QString& caption, const QString& dir,
                       const QStringList& filters) {
    QFileDialog dialog(parent, caption, dir);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Lets the operator name a file that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    SetFileFilters(dialog, filters);
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    // value(0) yields an empty string rather than failing if the list is empty.
    return dialog.selectedFiles().value(0);
}

}  // namespace quorlax
