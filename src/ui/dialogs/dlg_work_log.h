#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <vector>

#include "core/platform/work_log_lines.h"

class QComboBox;
class QFileSystemWatcher;
class QLabel;
class QLineEdit;

namespace quorlax {

// The work log's lines as rows (time, event, file, page), newest first, those of the chosen
// kind holding the search text only.
class WorkLogModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { kTime, kEvent, kFile, kPage, kColumns };
    // At most this many lines are kept; the oldest quarter goes when more come.
    static constexpr size_t kMaxEntries = WorkLogRows::kMaxEntries;

    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void Append(const std::vector<std::string>& lines);
    void SetFilter(WorkLogKind kind, const QString& search);
    const WorkLogEntry& EntryAt(int row) const;

  private:
    WorkLogRows rows_;
};

// The work log in a window of the program, following the file as lines are added, with a
// filter by kind, a search and a button that opens the log's folder.
class CDlgWorkLog : public QDialog {
    Q_OBJECT
  public:
    // How often the file is looked at besides the change notices (some file systems give none).
    static constexpr int kPollMs = 1000;

    explicit CDlgWorkLog(const QString& path, QWidget* parent = nullptr);

    const QString& Path() const { return path_; }
    WorkLogModel& Model() { return *model_; }
    // Reads what was added to the file since the last look.
    void ReadNew();

  private:
    void ApplyFilter();
    void Watch();
    void OpenFolder();

    QString path_;
    CWorkLogTail tail_;
    WorkLogModel* model_;
    QComboBox* kind_;
    QLineEdit* search_;
    QLabel* status_;
    QFileSystemWatcher* watcher_;
};

}  // namespace quorlax
