#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>

namespace quorlax {

// The patterns a filter text holds in its last parentheses ("HP-GL(*.plt)" holds "*.plt"),
// with "*.*" read as every file: on Linux a name need not have a dot.
QStringList FilterPatterns(const QString& filter);

// Gives the dialog the filter texts as they stand, each shown once (the patterns come from the
// texts' own parentheses), with `selected` in force; "All file(*.*)" then lists every file. The
// dialog is Qt's own, so that the mapping holds whatever the desktop offers.
void SetFileFilters(QFileDialog& dialog, const QStringList& filters, int selected = 0);

// Asks for files to open (several when `many`) or a file to save with these filters; an empty
// list when cancelled.
QStringList AskForFiles(QWidget* parent, const QString& caption, const QString& dir,
                        const QStringList& filters, bool many);
QString AskForSaveFile(QWidget* parent, const QString& caption, const QString& dir,
                       const QStringList& filters);

}  // namespace quorlax
