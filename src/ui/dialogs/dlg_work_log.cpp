#include "ui/dialogs/dlg_work_log.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "core/platform/message.h"

namespace quorlax {

namespace {

QString FromLog(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

int WorkLogModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.Rows());
}

int WorkLogModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

const WorkLogEntry& WorkLogModel::EntryAt(int row) const {
    return rows_.Row(static_cast<size_t>(row));
}

QVariant WorkLogModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const WorkLogEntry& e = EntryAt(index.row());
    if (role == Qt::ToolTipRole && index.column() == kEvent) {
        return FromLog(e.text);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (index.column()) {
        case kTime:
            return FromLog(e.time);
        case kEvent:
            return FromLog(e.text);
        case kFile:
            return FromLog(e.file);
        case kPage:
            return FromLog(e.page);
        default:
            return {};
    }
}

QVariant WorkLogModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
        case kTime:
            return tr("时间");
        case kEvent:
            return tr("事件");
        case kFile:
            return tr("文件");
        case kPage:
            return tr("页");
        default:
            return {};
    }
}

void WorkLogModel::Append(const std::vector<std::string>& lines) {
    WorkLogRows::Batch batch = rows_.Read(lines);
    if (batch.reset) {
        beginResetModel();
        rows_.Add(std::move(batch));
        endResetModel();
    } else if (batch.added > 0) {
        // The new lines come at the top.
        beginInsertRows(QModelIndex(), 0, static_cast<int>(batch.added) - 1);
        rows_.Add(std::move(batch));
        endInsertRows();
    } else {
        rows_.Add(std::move(batch));
    }
}

void WorkLogModel::SetFilter(WorkLogKind kind, const QString& search) {
    beginResetModel();
    rows_.SetFilter(kind, search.toStdString());
    endResetModel();
}

CDlgWorkLog::CDlgWorkLog(const QString& path, QWidget* parent)
    : QDialog(parent), path_(path), tail_(path.toStdString()) {
    setObjectName(QStringLiteral("workLogWindow"));
    setWindowTitle(tr("工作日志"));
    // A window of its own beside the main one, not a dialog that holds the program.
    setWindowFlag(Qt::Window);
    setModal(false);

    kind_ = new QComboBox(this);
    kind_->setObjectName(QStringLiteral("workLogKind"));
    const std::pair<WorkLogKind, QString> kinds[] = {{WorkLogKind::All, tr("全部")},
                                                     {WorkLogKind::Files, tr("文件")},
                                                     {WorkLogKind::Jobs, tr("加工")},
                                                     {WorkLogKind::Link, tr("连接")},
                                                     {WorkLogKind::Problems, tr("问题")}};
    for (const auto& [kind, text] : kinds) {
        kind_->addItem(text, static_cast<int>(kind));
    }
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("workLogSearch"));
    search_->setPlaceholderText(tr("搜索"));
    search_->setClearButtonEnabled(true);
    auto* openFolder = new QPushButton(tr("打开文件夹"), this);
    openFolder->setObjectName(QStringLiteral("workLogOpenFolder"));
    openFolder->setAutoDefault(false);

    model_ = new WorkLogModel(this);
    auto* table = new QTableView(this);
    table->setObjectName(QStringLiteral("workLogTable"));
    table->setModel(model_);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    QHeaderView* header = table->horizontalHeader();
    header->setSectionResizeMode(WorkLogModel::kTime, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(WorkLogModel::kEvent, QHeaderView::Stretch);
    header->setSectionResizeMode(WorkLogModel::kFile, QHeaderView::Interactive);
    header->setSectionResizeMode(WorkLogModel::kPage, QHeaderView::ResizeToContents);
    header->resizeSection(WorkLogModel::kFile, 180);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("workLogStatus"));
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* top = new QHBoxLayout;
    top->addWidget(kind_);
    top->addWidget(search_, 1);
    top->addWidget(openFolder);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(table, 1);
    layout->addWidget(status_);
    resize(900, 500);

    connect(kind_, &QComboBox::currentIndexChanged, this, &CDlgWorkLog::ApplyFilter);
    connect(search_, &QLineEdit::textChanged, this, &CDlgWorkLog::ApplyFilter);
    connect(openFolder, &QPushButton::clicked, this, &CDlgWorkLog::OpenFolder);

    watcher_ = new QFileSystemWatcher(this);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &CDlgWorkLog::ReadNew);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &CDlgWorkLog::ReadNew);
    auto* poll = new QTimer(this);
    poll->setInterval(kPollMs);
    connect(poll, &QTimer::timeout, this, &CDlgWorkLog::ReadNew);
    poll->start();
    ReadNew();
}

void CDlgWorkLog::Watch() {
    // A rotated or new file is another file to watch; the folder tells when it appears.
    const QString dir = QFileInfo(path_).absolutePath();
    if (!watcher_->directories().contains(dir) && QFileInfo(dir).isDir()) {
        watcher_->addPath(dir);
    }
    if (!watcher_->files().contains(path_) && QFileInfo::exists(path_)) {
        watcher_->addPath(path_);
    }
}

void CDlgWorkLog::ReadNew() {
    model_->Append(tail_.ReadNew());
    Watch();
    const QString native = QDir::toNativeSeparators(path_);
    status_->setText(QFileInfo::exists(path_) ? native : tr("工作日志还不存在：") + native);
}

void CDlgWorkLog::ApplyFilter() {
    model_->SetFilter(static_cast<WorkLogKind>(kind_->currentData().toInt()), search_->text());
}

void CDlgWorkLog::OpenFolder() {
    const QString dir = QFileInfo(path_).absolutePath();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(dir))) {
        ShowMessage(tr("无法打开文件夹：").toStdString() +
                    QDir::toNativeSeparators(dir).toStdString());
    }
}

}  // namespace quorlax
