#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "core/app/watched_folders.h"

class QLabel;
class QTableWidget;

namespace quorlax {

// The watched folders and their presets ("监视文件夹", Settings menu): one row a folder with its
// preset's name, copies, colour table, knife pens, cut-order planning and automatic start. OK
// checks the rows with the same rule that reads folders.ini (ParseWatchedFolders) and writes
// the file into the application directory; a refused row keeps the dialog open with the reason.
class CDlgWatchedFolders : public QDialog {
    Q_OBJECT
  public:
    enum Column {
        kPath,
        kPreset,
        kCopies,
        kColourTable,
        kFullCutPen,
        kHalfCutPen,
        kPlan,
        kAutoStart,
        kColumns
    };

    static constexpr int kIdTable = 1201;
    static constexpr int kIdAdd = 1202;
    static constexpr int kIdRemove = 1203;
    static constexpr int kIdStatus = 1204;

    CDlgWatchedFolders(std::vector<WatchedFolder> folders, QWidget* parent = nullptr);

    // The rows as folders (after OK: as written).
    std::vector<WatchedFolder> Folders() const;
    // Adds a row for path with the default preset.
    void AddRow(const WatchedFolder& folder);
    QTableWidget* Table() const { return table_; }

    void accept() override;

  private:
    void ChooseFolder();
    void RemoveRow();

    QTableWidget* table_;
    QLabel* status_;
};

}  // namespace quorlax
