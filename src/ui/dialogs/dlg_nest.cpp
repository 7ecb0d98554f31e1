/*
 * Asks for the sheet, gap, turning and search time of a nesting run. The constructor copies the
 * caller's choice and fills the controls from it; OK writes the controls back into that copy,
 * which Choice() then hands out. After a cancel, Choice() still returns what was passed in. The
 * turning is kept as a list index, and NestTurns converts it to angles, so its cases and the combo
 * box entries must stay in the same order.
 */
#include "ui/dialogs/dlg_nest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include "core/app/settings.h"
#include "ui/dialogs/ok_cancel_row.h"
#include "ui/platform/qt_platform.h"

namespace quorlax {

// Choice 2 gives 24 angles from 0 to 345; 360 is left out because it repeats 0. Choice 0 and an
// unknown index, such as the -1 of a combo box with nothing selected, both give 0 and 180.
std::vector<double> NestTurns(int choice) {
    switch (choice) {
        case 1:
            return {0, 90, 180, 270};
        case 2: {
            std::vector<double> steps;
            for (int a = 0; a < 360; a += 15) {
                steps.push_back(a);
            }
            return steps;
        }
        case 3:
            return {0};
        default:
            return {0, 180};
    }
}

CDlgNest::CDlgNest(const NestChoice& choice, QWidget* parent) : QDialog(parent), choice_(choice) {
    setWindowTitle(tr("排版"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    machine_ = new QCheckBox(tr("材料为机器幅面"), this);
    machine_->setChecked(choice.machineSheet);
    form->addRow(machine_);
    width_ = Number(choice.widthMm, 1, 100000);
    form->addRow(tr("宽度(毫米)"), width_);
    length_ = Number(choice.lengthMm, 0, 1000000);
    length_->setSpecialValueText(tr("卷材(不限长)"));
    form->addRow(tr("长度(毫米)"), length_);
    // Ticking the box overwrites both sizes with the machine's; clearing it enables the fields but
    // leaves those numbers in them.
    auto machineSize = [this](bool machine) {
        width_->setEnabled(!machine);
        length_->setEnabled(!machine);
        if (machine) {
            width_->setValue(Settings().MachineLenY.load());
            length_->setValue(Settings().MachineLenX.load());
        }
    };
    connect(machine_, &QCheckBox::toggled, this, machineSize);
    // Called once by hand because the box was set before the connection was made, and toggled
    // fires on a change alone.
    machineSize(choice.machineSheet);
    gap_ = Number(choice.gapMm, 0, 100);
    form->addRow(tr("间距(毫米)"), gap_);
    turns_ = new QComboBox(this);
    turns_->addItems({tr("0/180度"), tr("每90度"), tr("每15度"), tr("不旋转")});
    turns_->setCurrentIndex(choice.turns);
    form->addRow(tr("旋转"), turns_);
    seconds_ = Number(choice.seconds, 0, 3600);
    form->addRow(tr("计算时间(秒)"), seconds_);
    layout->addLayout(MakeOkCancelRow(this).layout);
    setMinimumWidth(TitleBarWidth(*this));
}

CDlgNest::~CDlgNest() = default;

QDoubleSpinBox* CDlgNest::Number(double value, double low, double high) {
    // The range goes in before the value, since a spin box clamps a value to the range it has at
    // that moment.
    auto* box = new QDoubleSpinBox(this);
    box->setDecimals(1);
    box->setRange(low, high);
    box->setValue(value);
    return box;
}

void CDlgNest::accept() {
    choice_.machineSheet = machine_->isChecked();
    choice_.widthMm = width_->value();
    choice_.lengthMm = length_->value();
    choice_.gapMm = gap_->value();
    choice_.turns = turns_->currentIndex();
    choice_.seconds = seconds_->value();
    QDialog::accept();
}

}  // namespace quorlax
