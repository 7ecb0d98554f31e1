/*
 * Edits the list of watched folders in a table with one row per folder. The table itself is the
 * working state: the constructor fills it through AddRow, the buttons add and remove rows, and
 * Folders() rebuilds the list from the cells. accept() turns that list into the file's text,
 * parses it with the folder rules, and saves when nothing is refused. Problems appear in the
 * status label and leave the dialog open with the edits intact.
 */
#include "ui/dialogs/dlg_watched_folders.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/app/data_dir_rule.h"
#include "core/app/settings.h"
#include "ui/dialogs/ok_cancel_row.h"
#include "ui/widgets/control_id.h"

namespace quorlax {
namespace {

// Counterpart of toStdString, which produces UTF-8, so Chinese folder and preset names survive the
// trip into the table and back.
QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The value is clamped to the range, so a preset with 0 copies appears as 1 in the copies column
// and is read back as 1.
QSpinBox* NumberBox(int low, int high, int value) {
    auto* box = new QSpinBox;
    box->setRange(low, high);
    box->setValue(value);
    return box;
}

// The flags leave out editing, so a double click opens no text field. The state is set even when
// off, because an item without a check state shows no box at all.
QTableWidgetItem* CheckItem(bool on) {
    auto* item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    return item;
}

}  // namespace

// The table and the label start without a parent; the layout installed further down gives them to
// the dialog, which then deletes them.
CDlgWatchedFolders::CDlgWatchedFolders(std::vector<WatchedFolder> folders, QWidget* parent)
    : QDialog(parent), table_(new QTableWidget(0, kColumns)), status_(new QLabel) {
    setWindowTitle(tr("监视文件夹"));
    TagControl(table_, kIdTable, QStringLiteral("table"));
    table_->setHorizontalHeaderLabels({tr("文件夹"), tr("预设名称"), tr("份数"), tr("颜色表文件"),
                                       tr("全断笔号"), tr("半断笔号"), tr("规划切割顺序"),
                                       tr("自动开始")});
    // Has to follow the labels: setting them creates the header items, and before that this lookup
    // returns null.
    table_->horizontalHeaderItem(kAutoStart)
        ->setToolTip(tr("选中：该文件夹的页在机器就绪时自动开始（即使未开启自动工作）；"
                        "未选中：该文件夹的页从不自动开始，等待操作员检查后开始"));
    // This call sets the mode of all columns, so the two stretch exceptions must come after it.
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(kPath, QHeaderView::Stretch);
    table_->horizontalHeader()->setSectionResizeMode(kColourTable, QHeaderView::Stretch);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const WatchedFolder& folder : folders) {
        AddRow(folder);
    }

    auto* note =
        new QLabel(tr("每个文件夹与数据目录遵循同样的规则：文件稳定后才接收，读取后删除，无法读取的"
                      "文件移到该文件夹的 "
                      "rejected/ 中。笔号 0 表示使用软件设置中的笔号。"));
    note->setWordWrap(true);
    status_->setWordWrap(true);
    TagControl(status_, kIdStatus, QStringLiteral("label"));
    status_->setStyleSheet(QStringLiteral("color: #b00000"));

    auto* add = new QPushButton(tr("添加文件夹..."));
    auto* remove = new QPushButton(tr("删除"));
    TagControl(add, kIdAdd, QStringLiteral("button"));
    TagControl(remove, kIdRemove, QStringLiteral("button"));
    // Keeps Enter from opening the folder chooser or deleting a row when the user means to
    // confirm.
    add->setAutoDefault(false);
    remove->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, &CDlgWatchedFolders::ChooseFolder);
    connect(remove, &QPushButton::clicked, this, &CDlgWatchedFolders::RemoveRow);
    auto* rowButtons = new QHBoxLayout;
    rowButtons->addWidget(add);
    rowButtons->addWidget(remove);
    rowButtons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(table_);
    layout->addLayout(rowButtons);
    layout->addWidget(status_);
    layout->addLayout(MakeOkCancelRow(this).layout);
    resize(920, 360);
}

// Appends one row. Text and check columns hold table items, while the numbers sit in spin box
// widgets; Folders() reads each column by the same kind, so changing a column here means changing
// it there. The table takes ownership of both.
void CDlgWatchedFolders::AddRow(const WatchedFolder& folder) {
    const int row = table_->rowCount();
    table_->insertRow(row);
    const FolderPreset& p = folder.preset;
    table_->setItem(row, kPath, new QTableWidgetItem(FromUtf8(folder.path)));
    table_->setItem(row, kPreset, new QTableWidgetItem(FromUtf8(p.name)));
    table_->setCellWidget(row, kCopies, NumberBox(1, kMaxFolderCopies, p.copies));
    table_->setItem(row, kColourTable, new QTableWidgetItem(FromUtf8(p.colourTable)));
    table_->setCellWidget(row, kFullCutPen, NumberBox(0, kMaxFolderPen, p.fullCutPen));
    table_->setCellWidget(row, kHalfCutPen, NumberBox(0, kMaxFolderPen, p.halfCutPen));
    table_->setItem(row, kPlan, CheckItem(p.planCutOrder));
    table_->setItem(row, kAutoStart, CheckItem(p.autoStart));
}

// Reads the rows from top to bottom and judges nothing: a row whose path was cleared is returned
// with an empty path. A missing item counts as empty text or unticked, and a missing spin box as
// 0. Text is trimmed, so " jobs " becomes "jobs".
std::vector<WatchedFolder> CDlgWatchedFolders::Folders() const {
    std::vector<WatchedFolder> folders;
    const auto text = [this](int row, int column) {
        const QTableWidgetItem* item = table_->item(row, column);
        return item == nullptr ? std::string() : item->text().trimmed().toStdString();
    };
    const auto number = [this](int row, int column) {
        const auto* box = qobject_cast<const QSpinBox*>(table_->cellWidget(row, column));
        return box == nullptr ? 0 : box->value();
    };
    const auto checked = [this](int row, int column) {
        const QTableWidgetItem* item = table_->item(row, column);
        return item != nullptr && item->checkState() == Qt::Checked;
    };
    for (int row = 0; row < table_->rowCount(); ++row) {
        WatchedFolder f;
        f.path = text(row, kPath);
        f.preset.name = text(row, kPreset);
        f.preset.copies = number(row, kCopies);
        f.preset.colourTable = text(row, kColourTable);
        f.preset.fullCutPen = number(row, kFullCutPen);
        f.preset.halfCutPen = number(row, kHalfCutPen);
        f.preset.planCutOrder = checked(row, kPlan);
        f.preset.autoStart = checked(row, kAutoStart);
        folders.push_back(std::move(f));
    }
    return folders;
}

void CDlgWatchedFolders::accept() {
    const std::vector<WatchedFolder> rows = Folders();
    // Checked before parsing, so that too many rows get a message stating the limit.
    if (rows.size() > static_cast<size_t>(kMaxWatchedFolders)) {
        status_->setText(tr("最多 %1 个监视文件夹。").arg(kMaxWatchedFolders));
        return;
    }
    // The rows pass the rule that reads the file, so that what is written is read back whole.
    const std::string text = WatchedFoldersText(rows);
    const WatchedFolders checked =
        ParseWatchedFolders(text, Settings().AppDir, Settings().DataDir, UserHomeDirectory());
    // One refused row blocks the whole save, so the user can correct it instead of losing it
    // silently.
    if (!checked.refused.empty()) {
        status_->setText(FromUtf8(FolderRefusalsText(checked.refused)));
        return;
    }
    // Saves the parser's list rather than the raw rows. If writing fails, the dialog stays open
    // and the message names the file.
    if (!SaveWatchedFolders(Settings().AppDir, checked.folders)) {
        status_->setText(tr("无法写入 %1").arg(FromUtf8(Settings().AppDir + kWatchedFoldersFile)));
        return;
    }
    QDialog::accept();
}

// Adds a row for the chosen folder, with its last path component as the preset name, so /data/jobs
// gives "jobs"; the other preset fields keep their defaults. The folder rules are not applied
// until accept().
void CDlgWatchedFolders::ChooseFolder() {
    const QString dir = QFileDialog::getExistingDirectory(this, tr("选择要监视的文件夹"));
    if (dir.isEmpty()) {
        return;
    }
    WatchedFolder folder;
    folder.path = dir.toStdString();
    folder.preset.name = QDir(dir).dirName().toStdString();
    AddRow(folder);
}

void CDlgWatchedFolders::RemoveRow() {
    const int row = table_->currentRow();
    // The current row is -1 when no cell is current, for instance in an empty table. Removing a
    // row also deletes its items and spin boxes.
    if (row >= 0) {
        table_->removeRow(row);
    }
}

}  // namespace quorlax
