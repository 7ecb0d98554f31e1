/*
 * One dialog serves two layout commands, and commandId_ selects both the controls the constructor
 * builds and those accept() reads, so the two branches must stay matched. width_, length_ and
 * spacing_ are shared with a different meaning in each; marks_, copies_ and arrangement_ stay null
 * in the branch that does not build them. The fields go into a copy that replaces choice_ only
 * after its check passes.
 */
#include "ui/dialogs/dlg_layout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QMessageBox>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

#include "core/frame/command_ids.h"
#include "core/layout/layout_panels.h"
#include "core/layout/layout_step_repeat.h"
#include "ui/dialogs/ok_cancel_row.h"
#include "ui/platform/qt_platform.h"

namespace quorlax {

namespace {

constexpr double kMaxSideMm = 50000.0;

// There are 40 units to a millimetre, so 2.5 mm gives 100. Rounding removes the binary error of
// decimals such as 0.1, and the largest side, 50000 mm, gives 2000000, well within int32_t.
int32_t Units(double mm) {
    return static_cast<int32_t>(std::lround(mm * 40.0));
}

}  // namespace

CDlgLayout::CDlgLayout(int commandId, const LayoutChoice& choice, QWidget* parent)
    : QDialog(parent), commandId_(commandId), choice_(choice) {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    if (commandId == kCmdSplitPanels) {
        setWindowTitle(tr("分块"));
        width_ = Number(choice.panelWidthMm, 1, kMaxSideMm);
        form->addRow(tr("块宽 X(毫米)"), width_);
        length_ = Number(choice.panelLengthMm, 1, kMaxSideMm);
        form->addRow(tr("块长 Y(毫米)"), length_);
        // The overlap limits are kept in units and divided by 40.0 to show millimetres.
        spacing_ = Number(choice.overlapMm, kMinPanelOverlap / 40.0, kMaxPanelOverlap / 40.0);
        form->addRow(tr("重叠(毫米)"), spacing_);
        marks_ = new QCheckBox(tr("加对位标记"), this);
        marks_->setChecked(choice.marks);
        form->addRow(marks_);
    } else {
        setWindowTitle(tr("阵列复制"));
        width_ = Number(choice.sheetWidthMm, 1, kMaxSideMm);
        form->addRow(tr("材料宽 X(毫米)"), width_);
        length_ = Number(choice.sheetLengthMm, 1, kMaxSideMm);
        form->addRow(tr("材料长 Y(毫米)"), length_);
        spacing_ = Number(choice.gapMm, 0, kMaxStepRepeatGap / 40.0);
        form->addRow(tr("间距(毫米)"), spacing_);
        copies_ = new QSpinBox(this);
        copies_->setRange(2, kMaxStepRepeatCopies);
        copies_->setValue(choice.copies);
        form->addRow(tr("份数"), copies_);
        arrangement_ = new QComboBox(this);
        arrangement_->setObjectName(QStringLiteral("arrangement"));
        arrangement_->addItem(tr("网格"));
        arrangement_->addItem(tr("排版(按形状)"));
        // The index follows the order of the addItem calls, and accept() reads 1 as nested.
        arrangement_->setCurrentIndex(choice.nested ? 1 : 0);
        form->addRow(tr("排列"), arrangement_);
    }
    layout->addLayout(MakeOkCancelRow(this).layout);
    setMinimumWidth(TitleBarWidth(*this));
}

CDlgLayout::~CDlgLayout() = default;

QDoubleSpinBox* CDlgLayout::Number(double value, double low, double high) {
    auto* box = new QDoubleSpinBox(this);
    box->setDecimals(1);
    // The range has to be set before the value, which is clamped to it: under the spin box's
    // default maximum of 99.99, a width of 1200 would be lost. A stored width of 0 opens as the
    // lower limit, 1.
    box->setRange(low, high);
    box->setValue(value);
    return box;
}

void CDlgLayout::accept() {
    // Starting from the held choice preserves the options of the other command.
    LayoutChoice next = choice_;
    std::string error;
    if (commandId_ == kCmdSplitPanels) {
        next.panelWidthMm = width_->value();
        next.panelLengthMm = length_->value();
        next.overlapMm = spacing_->value();
        next.marks = marks_->isChecked();
        error = CheckPanelOptions(
            {Units(next.panelWidthMm), Units(next.panelLengthMm), Units(next.overlapMm), true});
    } else {
        next.sheetWidthMm = width_->value();
        next.sheetLengthMm = length_->value();
        next.gapMm = spacing_->value();
        next.copies = copies_->value();
        next.nested = arrangement_->currentIndex() == 1;
        error = CheckStepRepeatOptions(
            {Units(next.sheetWidthMm), Units(next.sheetLengthMm), Units(next.gapMm), next.copies});
    }
    // An empty text means the values can work; otherwise choice_ stays as it was.
    if (!error.empty()) {
        QMessageBox::warning(this, windowTitle(), QString::fromStdString(error));
        return;
    }
    choice_ = next;
    QDialog::accept();
}

}  // namespace quorlax
