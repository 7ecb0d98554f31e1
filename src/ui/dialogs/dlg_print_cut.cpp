/*
 * Builds one of three small option forms, chosen by the command id, and checks the entries before
 * taking them over. The constructor and accept() branch on the same id and must stay in step,
 * because controls belonging to another command remain null. first_ is shared: it holds the
 * contour offset, the weeding margin or the bridge gap. Choice() changes when accept() finds no
 * error; until then it returns the values passed in.
 */
#include "ui/dialogs/dlg_print_cut.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QMessageBox>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/frame/command_ids.h"
#include "ui/dialogs/ok_cancel_row.h"
#include "ui/platform/qt_platform.h"

namespace quorlax {

CDlgPrintCut::CDlgPrintCut(int commandId, const PrintCutChoice& choice, QWidget* parent)
    : QDialog(parent), commandId_(commandId), choice_(choice) {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    if (commandId == kCmdContourCut) {
        setWindowTitle(tr("轮廓切割线"));
        first_ = Number(choice.contour.offsetMm, kMinContourOffsetMm, kMaxContourOffsetMm);
        form->addRow(tr("偏移(毫米)"), first_);
        corners_ = new QComboBox(this);
        corners_->addItems({tr("圆角"), tr("尖角")});
        // Index 1 stands for Mitre and index 0 for any other style; accept() maps the index back
        // the same way, so the order of the two entries matters.
        corners_->setCurrentIndex(choice.contour.corners == CornerStyle::Mitre ? 1 : 0);
        form->addRow(tr("拐角"), corners_);
        tool_ = new QComboBox(this);
        tool_->addItems({tr("半刀(半切)"), tr("全刀(切穿)")});
        tool_->setCurrentIndex(choice.contour.tool == ToolFullCut ? 1 : 0);
        form->addRow(tr("刀具"), tool_);
    } else if (commandId == kCmdWeeding) {
        setWindowTitle(tr("排废框"));
        first_ = Number(choice.weeding.marginMm, kMinWeedingMarginMm, kMaxWeedingMarginMm);
        form->addRow(tr("边距(毫米)"), first_);
        lines_ = new QCheckBox(tr("加排废线"), this);
        lines_->setChecked(choice.weeding.lines);
        form->addRow(lines_);
    } else {
        // Any id other than the contour and weeding ones ends up here, and accept() falls through
        // in the same way.
        setWindowTitle(tr("连接点"));
        first_ = Number(choice.bridges.gapMm, kMinBridgeGapMm, kMaxBridgeGapMm);
        form->addRow(tr("连接点长度(毫米)"), first_);
        second_ = Number(choice.bridges.spacingMm, kMinBridgeSpacingMm, kMaxBridgeSpacingMm);
        form->addRow(tr("间距(毫米)"), second_);
        count_ = new QSpinBox(this);
        count_->setRange(0, kMaxBridgesPerCurve);
        count_->setValue(choice.bridges.perCurve);
        // The special text replaces the number at the minimum of the range, so a count of 0 reads
        // as spacing-driven.
        count_->setSpecialValueText(tr("按间距"));
        form->addRow(tr("每条曲线的个数"), count_);
    }
    layout->addLayout(MakeOkCancelRow(this).layout);
    // The fields alone would size the dialog below its title.
    setMinimumWidth(TitleBarWidth(*this));
}

CDlgPrintCut::~CDlgPrintCut() = default;

// The range must be set before the value: a new box ends at 99.99 and would cut a larger value
// down. Two decimals also round what is stored, so 1.234 comes back from accept() as 1.23.
QDoubleSpinBox* CDlgPrintCut::Number(double value, double low, double high) {
    auto* box = new QDoubleSpinBox(this);
    box->setDecimals(2);
    box->setRange(low, high);
    box->setValue(value);
    return box;
}

void CDlgPrintCut::accept() {
    // Works on a copy, so a refused entry leaves choice_ untouched, and the options of the other
    // two commands pass through unchanged.
    PrintCutChoice next = choice_;
    std::string error;
    if (commandId_ == kCmdContourCut) {
        next.contour.offsetMm = first_->value();
        next.contour.corners =
            corners_->currentIndex() == 1 ? CornerStyle::Mitre : CornerStyle::Round;
        next.contour.tool = tool_->currentIndex() == 1 ? ToolFullCut : ToolHalfCut;
        error = CheckContourOptions(next.contour);
    } else if (commandId_ == kCmdWeeding) {
        next.weeding.marginMm = first_->value();
        next.weeding.lines = lines_->isChecked();
        error = CheckWeedingOptions(next.weeding);
    } else {
        next.bridges.gapMm = first_->value();
        next.bridges.spacingMm = second_->value();
        next.bridges.perCurve = count_->value();
        error = CheckBridgeOptions(next.bridges);
    }
    // An empty string means the options were accepted; otherwise the text is shown and the dialog
    // stays open for a correction.
    if (!error.empty()) {
        QMessageBox::warning(this, windowTitle(), QString::fromStdString(error));
        return;
    }
    choice_ = next;
    QDialog::accept();
}

}  // namespace quorlax
