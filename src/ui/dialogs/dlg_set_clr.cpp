/*
 * Lets the user edit the display colours, two drawing options and the size of the display area.
 * The constructor copies the stored values into widgets, and accept() copies them back once both
 * sizes have passed their check. In between, the edits live in the widgets alone, so restoring the
 * default colours changes nothing stored until OK is accepted.
 */
#include "ui/dialogs/dlg_set_clr.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/app/settings.h"
#include "ui/dialogs/field_check.h"
#include "ui/dialogs/ok_cancel_row.h"
#include "ui/dialogs/tab_order.h"
#include "ui/widgets/colour_button.h"
#include "ui/widgets/control_id.h"

namespace quorlax {
namespace {

// The label and button are created without a parent. Adding them to the grid hands them to the
// group box the grid is installed on, which then owns them.
CColourButton* AddColourRow(QGridLayout* grid, int row, const QString& label, int id,
                            uint32_t colour) {
    auto* button = new CColourButton;
    TagControl(button, id, QStringLiteral("colour"));
    button->SetColour(colour);
    button->setMinimumWidth(90);
    grid->addWidget(new QLabel(label), row, 0, Qt::AlignRight);
    grid->addWidget(button, row, 1);
    return button;
}

QLineEdit* AddSizeRow(QGridLayout* grid, int row, const QString& label, int id, int value) {
    auto* edit = new QLineEdit(QString::number(value));
    TagControl(edit, id, QStringLiteral("edit"));
    edit->setMaximumWidth(90);
    grid->addWidget(new QLabel(label), row, 0, Qt::AlignRight);
    grid->addWidget(edit, row, 1);
    return edit;
}

}  // namespace

// The widgets start from the stored values as they are, without a range check. A stored width of
// 300 would be shown, and OK would then refuse it until it is retyped as at least 500.
CDlgSetClr::CDlgSetClr(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("显示设置"));
    TagControl(this, kTemplateId, QStringLiteral("dialog"));
    const CSetDisp& disp = SetDisp();
    const CSettings& settings = Settings();

    auto* colours = new QGroupBox(tr("颜色设置"));
    auto* colourGrid = new QGridLayout(colours);
    background_ = AddColourRow(colourGrid, 0, tr("背景："), kIdBackground, disp.BGColor);
    frame_ = AddColourRow(colourGrid, 1, tr("边框："), kIdFrame, disp.FRColor);
    fullCut_ = AddColourRow(colourGrid, 2, tr("全刀："), kIdFullCut, disp.FcColor);
    halfCut_ = AddColourRow(colourGrid, 3, tr("半刀："), kIdHalfCut, disp.HcColor);
    pen_ = AddColourRow(colourGrid, 4, tr("笔："), kIdPen, disp.PenColor);
    auto* restore = new QPushButton(tr("恢复默认"));
    // Push buttons in a dialog are auto-default, so Enter could otherwise trigger the restore
    // while a field is being edited.
    restore->setAutoDefault(false);
    TagControl(restore, kIdRestoreDefaults, QStringLiteral("button"));
    colourGrid->addWidget(restore, 5, 0, 1, 2, Qt::AlignHCenter);
    connect(restore, &QPushButton::clicked, this, &CDlgSetClr::RestoreDefaults);

    auto* options = new QGroupBox(tr("相关选项"));
    auto* optionBox = new QVBoxLayout(options);
    showStartAndDir_ = new QCheckBox(tr("显示切割起点和方向"));
    TagControl(showStartAndDir_, kIdShowStartAndDir, QStringLiteral("check"));
    showStartAndDir_->setChecked(settings.DisplayStartAndDir != 0);
    showSequence_ = new QCheckBox(tr("显示切割顺序"));
    TagControl(showSequence_, kIdShowSequence, QStringLiteral("check"));
    showSequence_->setChecked(settings.DisplaySequence != 0);
    optionBox->addWidget(showStartAndDir_);
    optionBox->addWidget(showSequence_);

    auto* size = new QGroupBox(tr("显示区大小"));
    auto* sizeGrid = new QGridLayout(size);
    sizeX_ = AddSizeRow(sizeGrid, 0, tr("X向(mm):"), kIdSizeX, disp.DispSizeX);
    sizeY_ = AddSizeRow(sizeGrid, 1, tr("Y向(mm):"), kIdSizeY, disp.DispSizeY);

    const OkCancelRow buttons = MakeOkCancelRow(this);

    auto* right = new QVBoxLayout;
    right->addWidget(options);
    right->addWidget(size);
    right->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addWidget(colours);
    columns->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(columns);
    layout->addLayout(buttons.layout);
    // Comes after the layouts are joined, because Qt links the tab order only between widgets of
    // one window, and the group boxes enter the dialog with addLayout(). A new control has to be
    // added to this list too.
    SetTabOrder({background_, frame_, fullCut_, halfCut_, pen_, restore, showStartAndDir_,
                 showSequence_, sizeX_, sizeY_, buttons.ok, buttons.cancel});
}

CDlgSetClr::~CDlgSetClr() = default;

// Resets the five colour buttons but neither the options nor the sizes. The constants are
// 0x00BBGGRR, so kDefaultPen 0xFF0000 is blue and kDefaultFullCut 0x0000FF is red.
void CDlgSetClr::RestoreDefaults() {
    background_->SetColour(kDefaultBackground);
    frame_->SetColour(kDefaultFrame);
    pen_->SetColour(kDefaultPen);
    fullCut_->SetColour(kDefaultFullCut);
    halfCut_->SetColour(kDefaultHalfCut);
}

void CDlgSetClr::accept() {
    qint64 sizeX = 0;
    qint64 sizeY = 0;
    // The || stops at the first refused field, so one message appears at a time and the focus
    // stays on the field it concerns. Both checks come before the first store, so a bad Y size
    // cannot leave half of the edits saved.
    if (!CheckIntegerField(sizeX_, true, kMinSize, kMaxSize, &sizeX) ||
        !CheckIntegerField(sizeY_, true, kMinSize, kMaxSize, &sizeY)) {
        return;
    }
    CSetDisp& disp = SetDisp();
    disp.BGColor = background_->Colour();
    disp.FRColor = frame_->Colour();
    disp.PenColor = pen_->Colour();
    disp.FcColor = fullCut_->Colour();
    disp.HcColor = halfCut_->Colour();
    // The narrowing loses nothing, since the accepted range of 500 to 10000 fits an int.
    disp.DispSizeX = static_cast<int>(sizeX);
    disp.DispSizeY = static_cast<int>(sizeY);
    CSettings& settings = Settings();
    settings.DisplayStartAndDir = showStartAndDir_->isChecked() ? 1 : 0;
    settings.DisplaySequence = showSequence_->isChecked() ? 1 : 0;
    QDialog::accept();
}

}  // namespace quorlax
