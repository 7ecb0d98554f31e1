/*
 * Edits plot and pen settings held as atomic integers in the shared settings object. The
 * constructor shows the current values and records, for each number edit and check box, the
 * setting it belongs to. accept() then works from these two lists, first checking the numbers and
 * afterwards writing everything, so a cancelled or refused dialog changes none of these settings.
 * The pen analysis and the SVG colour table open from their own buttons and do not wait for OK.
 */
#include "ui/dialogs/dlg_set_dir.h"

#include <QCheckBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/app/settings.h"
#include "core/frame/pen_analysis.h"
#include "ui/dialogs/dlg_colour_pens.h"
#include "ui/dialogs/field_check.h"
#include "ui/dialogs/ok_cancel_row.h"
#include "ui/dialogs/tab_order.h"
#include "ui/widgets/control_id.h"
#include "ui/widgets/file_dialog.h"

namespace quorlax {
namespace {

// The edit has no validator, so any text can be typed; limits are applied when accept() runs. It
// is created without a parent and gets one when its form is installed.
QLineEdit* NewNumberEdit(int id, int value) {
    auto* edit = new QLineEdit(QString::number(value));
    TagControl(edit, id, QStringLiteral("edit"));
    edit->setFixedWidth(90);
    return edit;
}

// Any nonzero setting shows as ticked, but accept() stores plain 1 or 0, so a stored 5 becomes 1
// after OK.
QCheckBox* NewOption(const QString& text, int id, int value) {
    auto* box = new QCheckBox(text);
    TagControl(box, id, QStringLiteral("check"));
    box->setChecked(value != 0);
    return box;
}

}  // namespace

CDlgSetDir::CDlgSetDir(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("软件设置"));
    TagControl(this, kTemplateId, QStringLiteral("dialog"));
    // Must be a reference to the shared object: the lists below keep pointers to its fields, and
    // accept() writes through them later.
    CSettings& s = Settings();

    QLineEdit* pltScale = NewNumberEdit(kIdPltScale, s.PLTSCALE);
    QLineEdit* pageLen = NewNumberEdit(kIdPageLen, s.PLTFilePageLen);
    QLineEdit* fcPen = NewNumberEdit(kIdFcPen, s.FCPenNumber);
    QLineEdit* hcPen = NewNumberEdit(kIdHcPen, s.HCPenNumber);
    QLineEdit* xScale = NewNumberEdit(kIdXExportScale, s.XPltExportScale);
    QLineEdit* yScale = NewNumberEdit(kIdYExportScale, s.YPltExportScale);
    QCheckBox* moveToLeft =
        NewOption(tr("自动忽略左侧空白(图形平移到左边)"), kIdMoveToLeft, s.AutoMoveToLeft);
    QCheckBox* moveToBottom =
        NewOption(tr("自动忽略下边空白(图形平移到下边)"), kIdMoveToBottom, s.AutoMoveToBottom);
    QCheckBox* findOutline =
        NewOption(tr("读取绘图文件时自动识别外轮廓"), kIdFindOutline, s.FindOutline);
    QCheckBox* autoDel = NewOption(tr("手动打开绘图文件后自动删除"), kIdAutoDelPlt, s.AutoDelPlt);
    QCheckBox* firstConfirm = NewOption(tr("自动工作时第一页也要按面板上的\"确定\"按钮"),
                                        kIdFirstPageConfirm, s.FirstPageConfirm);

    // The order in which OK checks the fields, and the limits each one has.
    numbers_ = {
        {pltScale, false, 900, 1100, &s.PLTSCALE},
        {pageLen, true, 0, 3000, &s.PLTFilePageLen},
        {fcPen, true, 0, 9, &s.FCPenNumber},
        {hcPen, true, 0, 9, &s.HCPenNumber},
        {yScale, true, 100, 10000, &s.YPltExportScale},
        {xScale, true, 100, 10000, &s.XPltExportScale},
    };
    // These need no check, so unlike the numbers their order has no effect on the user.
    options_ = {{autoDel, &s.AutoDelPlt},
                {firstConfirm, &s.FirstPageConfirm},
                {moveToLeft, &s.AutoMoveToLeft},
                {moveToBottom, &s.AutoMoveToBottom},
                {findOutline, &s.FindOutline}};

    auto* plot = new QGroupBox(tr("绘图设置"));
    auto* plotForm = new QFormLayout;
    plotForm->addRow(tr("PLT文件单位（公制请填1000，英制请填1016）"), pltScale);
    plotForm->addRow(tr("PLT文件分段长度(0~3000mm)(小于100mm不分段)"), pageLen);
    plotForm->addRow(tr("全刀笔号(0~9)"), fcPen);
    plotForm->addRow(tr("半刀笔号(0~9)"), hcPen);
    auto* analyse = new QPushButton(tr("plt文件笔号分析"));
    TagControl(analyse, kIdAnalysePens, QStringLiteral("button"));
    // Push buttons in a QDialog are auto-default; without this, Enter could start the analysis
    // instead of confirming the dialog.
    analyse->setAutoDefault(false);
    connect(analyse, &QPushButton::clicked, this, &CDlgSetDir::ChooseAndAnalyse);
    // SVG drawings take their pen numbers from a colour table of their own.
    auto* colourPens = new QPushButton(tr("SVG颜色笔号表"));
    TagControl(colourPens, kIdColourPens, QStringLiteral("button"));
    colourPens->setAutoDefault(false);
    // Runs modally on top of this dialog and is destroyed when it closes; its result is not used
    // here.
    connect(colourPens, &QPushButton::clicked, this, [this] { CDlgColourPens(this).exec(); });
    auto* noteRow = new QHBoxLayout;
    noteRow->addWidget(new QLabel(tr("(注:半刀，全刀之外的笔号全部识别为笔)")), 1);
    noteRow->addWidget(analyse);
    noteRow->addWidget(colourPens);
    auto* plotBox = new QVBoxLayout(plot);
    plotBox->addLayout(plotForm);
    plotBox->addLayout(noteRow);
    for (QCheckBox* box : {moveToLeft, moveToBottom, findOutline, autoDel, firstConfirm}) {
        plotBox->addWidget(box);
    }

    auto* other = new QGroupBox(tr("其它"));
    auto* otherForm = new QFormLayout(other);
    otherForm->addRow(tr("PLT文件保存X向缩放比例(100~10000 千分数)"), xScale);
    otherForm->addRow(tr("PLT文件保存Y向缩放比例(100~10000 千分数)"), yScale);

    const OkCancelRow buttons = MakeOkCancelRow(this);

    auto* layout = new QVBoxLayout(this);
    // Keeps the dialog at the size its contents ask for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(plot);
    layout->addWidget(other);
    layout->addLayout(buttons.layout);
    // Follows the screen from top to bottom, which differs from the order of creation: the two
    // scale edits were made before the check boxes but come after them here.
    SetTabOrder({pltScale, pageLen, fcPen, hcPen, analyse, colourPens, moveToLeft, moveToBottom,
                 findOutline, autoDel, firstConfirm, xScale, yScale, buttons.ok, buttons.cancel});
}

CDlgSetDir::~CDlgSetDir() = default;

// Checks all the numbers before storing the first one. With a scale of 950 and a page length of
// 5000, the scale passes, the page length is refused at its limit of 3000, and the old scale stays
// in the settings. The checked values wait in a list that runs parallel to numbers_.
void CDlgSetDir::accept() {
    std::vector<qint64> values(numbers_.size());
    for (size_t i = 0; i < numbers_.size(); ++i) {
        const NumberField& f = numbers_[i];
        if (!CheckIntegerField(f.edit, f.isUnsigned, f.min, f.max, &values[i])) {
            return;
        }
    }
    for (size_t i = 0; i < numbers_.size(); ++i) {
        *numbers_[i].field = static_cast<int>(values[i]);
    }
    for (const Option& o : options_) {
        *o.field = o.box->isChecked() ? 1 : 0;
    }
    QDialog::accept();
}

// Converts the path to the 8-bit encoding the platform uses for file names, because the analysis
// takes a byte string.
void CDlgSetDir::AnalysePens(const QString& path) {
    ShowPenAnalysis(QFile::encodeName(path).toStdString());
}

void CDlgSetDir::ChooseAndAnalyse() {
    // value(0) yields an empty string when the list is empty, so a chooser that returns no file
    // simply ends the action.
    const QString path =
        AskForFiles(this, QString(), QString(),
                    {QStringLiteral("HP-GL(*.plt)"), QStringLiteral("All file(*.*)")}, false)
            .value(0);
    if (!path.isEmpty()) {
        AnalysePens(path);
    }
}

}  // namespace quorlax
