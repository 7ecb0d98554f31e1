#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>

#include "core/document/job_list_text.h"

namespace quorlax {

class CQuorlaxDoc;

// The document's pages as rows of the job list; reset whenever the list is rebuilt.
class JobListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit JobListModel(CQuorlaxDoc& doc, QObject* parent = nullptr);

    void Rebuild();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The tooltip of a row (a page), from whoever knows more about the page than the list.
    void SetToolTips(std::function<QString(int row)> toolTips) { toolTips_ = std::move(toolTips); }
    // The copy of the page being worked, from whoever counts them.
    void SetWorkedCopy(std::function<CopyOf()> copy) { workedCopy_ = std::move(copy); }
    // The page being worked or its copy changed: its row is marked anew, the rows stay.
    void MarksChanged();

  private:
    CQuorlaxDoc& doc_;
    int rows_ = 0;
    // Chosen once, in the language in force when the list was created.
    QStringList headers_;
    std::function<QString(int row)> toolTips_;
    std::function<CopyOf()> workedCopy_;
};

}  // namespace quorlax
