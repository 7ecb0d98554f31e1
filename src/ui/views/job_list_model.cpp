/*
 * Presents the document's pages as a read-only table for a Qt view, working out text, colours,
 * font and tooltip on request. The row count is fixed at construction and at each rebuild, while
 * cell contents are read live from the document, so a change to the page list needs a rebuild
 * before the view has the right rows.
 */
#include "ui/views/job_list_model.h"

#include <QBrush>
#include <QFont>

#include "core/document/quorlax_doc.h"
#include "core/frame/job_list_rules.h"

namespace quorlax {

JobListModel::JobListModel(CQuorlaxDoc& doc, QObject* parent)
    : QAbstractTableModel(parent), doc_(doc) {
    rows_ = static_cast<int>(doc_.pages.size());
    for (int c = 0; c < kJobListColumns; ++c) {
        headers_ << QString::fromUtf8(JobListHeader(c));
    }
}

void JobListModel::Rebuild() {
    beginResetModel();
    // The row count is taken now: the document may change before the next rebuild, and the
    // rows must never point past its end meanwhile.
    rows_ = static_cast<int>(doc_.pages.size());
    endResetModel();
}

void JobListModel::MarksChanged() {
    // With no rows both corner indexes would be invalid, so an empty list emits nothing. With 3
    // rows the corners lie in rows 0 and 2.
    if (rows_ > 0) {
        emit dataChanged(index(0, 0), index(rows_ - 1, kJobListColumns - 1));
    }
}

int JobListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int JobListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kJobListColumns;
}

QVariant JobListModel::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    // The view asks by the count it was told, which the document may have fallen below: with rows_
    // at 5 and 3 pages left, rows 3 and 4 come out blank until the next rebuild.
    if (!index.isValid() || row >= rows_ || static_cast<size_t>(row) >= doc_.pages.size()) {
        return {};
    }
    const COnePage& page = *doc_.pages[row];
    const bool worked = doc_.Worked().Is(&page);
    switch (role) {
        case Qt::DisplayRole: {
            // The callback may be unset, and it is asked for the worked page only; other rows get
            // a default CopyOf.
            const CopyOf copy = worked && workedCopy_ ? workedCopy_() : CopyOf{};
            const auto texts = JobListRowTexts(page, row, worked, copy);
            return QString::fromStdString(texts[index.column()]);
        }
        case Qt::TextAlignmentRole:
            return int(Qt::AlignCenter);
        case Qt::ForegroundRole:
            return QBrush(worked ? QColor(160, 0, 0) : QColor(0, 0, 255));
        case Qt::BackgroundRole:
            return QBrush(worked ? QColor(255, 236, 150) : QColor(Qt::white));
        case Qt::FontRole: {
            if (!worked) {
                return {};
            }
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        case Qt::ToolTipRole:
            return toolTips_ ? QVariant(toolTips_(row)) : QVariant();
        default:
            return {};
    }
}

QVariant JobListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kJobListColumns) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (role == Qt::DisplayRole) {
        return headers_.at(section);
    }
    if (role == Qt::TextAlignmentRole) {
        return int(Qt::AlignCenter);
    }
    return {};
}

}  // namespace quorlax
