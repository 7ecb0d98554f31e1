/*
 * Presents the document's pages as a read-only table, one row a page. Cell texts are made from the
 * document when the view asks, but the row count is a snapshot that only Rebuild renews. Whoever
 * changes the list must therefore call Rebuild before the view shows added or removed rows.
 */
#include "ui/views/job_list_model.h"

#include <QBrush>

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

int JobListModel::rowCount(const QModelIndex& parent) const {
    // Cells have no children in a flat table, so a valid parent has no rows.
    return parent.isValid() ? 0 : rows_;
}

int JobListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kJobListColumns;
}

QVariant JobListModel::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    // The document may have shrunk since the snapshot: with 5 rows noted and 3 pages left, rows 3
    // and 4 come out empty instead of reading past the end.
    if (!index.isValid() || row >= rows_ || static_cast<size_t>(row) >= doc_.pages.size()) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole: {
            // The texts of the whole row are made for each cell asked for, and one is picked by
            // its column.
            const auto texts = JobListRowTexts(*doc_.pages[row], row);
            return QString::fromStdString(texts[index.column()]);
        }
        case Qt::TextAlignmentRole:
            return int(Qt::AlignCenter);
        case Qt::ForegroundRole:
            return QBrush(QColor(0, 0, 255));
        case Qt::BackgroundRole:
            return QBrush(Qt::white);
        case Qt::ToolTipRole:
            // The tooltip callback is optional; without one the view shows no tip.
            return toolTips_ ? QVariant(toolTips_(row)) : QVariant();
        default:
            return {};
    }
}

QVariant JobListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Row headers and sections out of range go to the base class, so headers_ is indexed only
    // within its bounds.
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
