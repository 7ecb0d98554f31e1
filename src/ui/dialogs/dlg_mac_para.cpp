/*
 * Edits the machine parameters held in Settings(): LoadControls copies them into the controls, and
 * accept() checks the controls, stores the values and decides whether the machine gets them now,
 * later or not at all. MachineParamFields() drives both passes, and its ids must match those given
 * to AddEdit because the fields are found by number. An immediate write runs on queue_, and its
 * completion closes the dialog. The buttons for the data directory and the parameter files act at
 * once, without waiting for OK.
 */
#include "ui/dialogs/dlg_mac_para.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <vector>

#include "core/app/settings.h"
#include "core/frame/data_dir_choice.h"
#include "core/frame/machine_param_fields.h"
#include "core/frame/polling_pause.h"
#include "core/link/command_queue.h"
#include "core/link/link_state.h"
#include "core/link/machine_params.h"
#include "core/link/param_file.h"
#include "core/platform/message.h"
#include "ui/dialogs/field_check.h"
#include "ui/platform/thread_post.h"
#include "ui/widgets/control_id.h"
#include "ui/widgets/hyperlink.h"

namespace quorlax {
namespace {

constexpr int kEditWidth = 90;
constexpr int kOctetWidth = 40;

// The table names a setting by pointer to member, one for floating-point values and one for
// integers. Fifteen significant digits show 0.1 as "0.1" and 40.0 as "40", without the tail of the
// binary value. Choice, Check and Address fields have their own controls and do not come through
// here.
QString FieldText(const ParamField& f) {
    if (f.kind == ParamFieldKind::Number) {
        return QString::number((Settings().*f.numberField).load(), 'g', 15);
    }
    return QString::number((Settings().*f.intField).load());
}

// A value read from a control, stored only once every control has passed.
struct Reading {
    // Points at the table's entry and is used after the loop that read it, so the entries of
    // MachineParamFields() must outlive that loop.
    const ParamField* field;
    // Filled for Integer, Unsigned and Check fields; a Number field uses the next member, and the
    // field's kind tells which one counts.
    int64_t integer;
    double number;
};

}  // namespace

CDlgMacPara::CDlgMacPara(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("机器设置"));
    auto* column = new QVBoxLayout(this);

    // Basic parameters: two columns of label and field.
    auto* basic = new QGroupBox(tr("基本参数"), this);
    auto* basicGrid = new QGridLayout(basic);
    // 631 and 613 show 0~100 but accept up to 200 (core/frame/machine_param_fields.cpp) on
    // purpose: the labels keep the range operators know, the check the one the machine takes.
    const std::pair<int, QString> basicLeft[] = {
        {617, tr("全刀位置X(-2000~2000)(*0.1mm)：")}, {618, tr("全刀位置Y(-2000~2000)(*0.1mm)：")},
        {619, tr("半刀位置X(-2000~2000)(*0.1mm)：")}, {620, tr("半刀位置Y(-2000~2000)(*0.1mm)：")},
        {631, tr("Y向边距调整(0~100mm)：")},          {613, tr("转角补偿(0~100)：")},
        {612, tr("垂直度校正(50~150)(100)：")},       {703, tr("机器X向实际长度(200~8000mm)")},
        {704, tr("机器Y向实际长度(200~5000mm)")}};
    const std::pair<int, QString> basicRight[] = {
        {614, tr("X向1米实际输出(*0.1mm)：")}, {615, tr("Y向1米实际输出(*0.1mm)：")},
        {626, tr("笔压(10~100)：")},           {627, tr("全刀刀压(10~100)：")},
        {628, tr("半刀刀压(10~100)：")},       {621, tr("裁纸起点Y值(mm)：")},
        {622, tr("裁纸终点Y值(mm)：")}};
    // Left and right pairs share the grid's rows: labels go in columns 0 and 2, fields in 1 and 3.
    // The nine left fields take rows 0 to 8 and the seven right ones rows 0 to 6, which leaves
    // rows 7 and 8 for the stop mode and its coordinates.
    int row = 0;
    for (const auto& [id, label] : basicLeft) {
        basicGrid->addWidget(new QLabel(label, basic), row, 0);
        basicGrid->addWidget(AddEdit(id), row, 1);
        ++row;
    }
    row = 0;
    for (const auto& [id, label] : basicRight) {
        basicGrid->addWidget(new QLabel(label, basic), row, 2);
        basicGrid->addWidget(AddEdit(id), row, 3);
        ++row;
    }
    stopMode_ = new QComboBox(basic);
    // The box is editable so that it can show a mode that has no entry. NoInsert keeps typed text
    // from becoming an entry, which would break the rule that an entry's index is the mode's
    // value.
    stopMode_->setEditable(true);
    stopMode_->setInsertPolicy(QComboBox::NoInsert);
    stopMode_->setMinimumContentsLength(14);
    TagControl(stopMode_, kIdStopModeBox, QStringLiteral("combo"));
    basicGrid->addWidget(new QLabel(tr("工作完成后，机头停止位置："), basic), row, 2);
    basicGrid->addWidget(stopMode_, row, 3);
    ++row;
    auto* stopLine = new QHBoxLayout();
    stopLine->addWidget(new QLabel(tr("坐标："), basic));
    stopLine->addWidget(new QLabel(QStringLiteral("X="), basic));
    stopLine->addWidget(AddEdit(602));
    stopLine->addWidget(new QLabel(QStringLiteral("Y="), basic));
    stopLine->addWidget(AddEdit(603));
    stopLine->addWidget(new QLabel(QStringLiteral("mm"), basic));
    basicGrid->addLayout(stopLine, row, 2, 1, 2);
    column->addWidget(basic);

    // Other parameters.
    auto* other = new QGroupBox(tr("其他参数"), this);
    auto* otherGrid = new QGridLayout(other);
    const std::pair<int, QString> otherLeft[] = {{701, tr("X轴每mm的脉冲数")},
                                                 {702, tr("Y轴每mm的脉冲数")},
                                                 {709, tr("数据分段长度(20~250)")},
                                                 {624, tr("液晶面板语言(0-中文,1-英文)")}};
    const std::pair<int, QString> otherRight[] = {{705, tr("绘图速度(1~5)")},
                                                  {706, tr("全刀切割速度(1~5)")},
                                                  {707, tr("半刀切割速度(1~5)")},
                                                  {708, tr("空程速度(1~5)")},
                                                  {710, tr("曲线速度(5~50，默认8)")}};
    row = 0;
    for (const auto& [id, label] : otherLeft) {
        otherGrid->addWidget(new QLabel(label, other), row, 0);
        otherGrid->addWidget(AddEdit(id), row, 1);
        ++row;
    }
    // The address follows the four left fields in row 4, so it has to be placed before row is
    // reset for the right column.
    auto* address = new QWidget(other);
    TagControl(address, kIdMachineIPControl, QStringLiteral("address"));
    auto* addressLine = new QHBoxLayout(address);
    addressLine->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 4; ++i) {
        octets_[i] = new QLineEdit(address);
        octets_[i]->setObjectName(QStringLiteral("octet%1").arg(i));
        octets_[i]->setMaxLength(3);
        // The validator limits typing but lets a field be left empty, so accept() checks each
        // octet again.
        octets_[i]->setValidator(new QIntValidator(0, 255, octets_[i]));
        octets_[i]->setAlignment(Qt::AlignCenter);
        octets_[i]->setMaximumWidth(kOctetWidth);
        addressLine->addWidget(octets_[i]);
        if (i < 3) {
            addressLine->addWidget(new QLabel(QStringLiteral("."), address));
        }
    }
    otherGrid->addWidget(new QLabel(tr("机器仪IP(重启生效)"), other), row, 0);
    otherGrid->addWidget(address, row, 1);
    row = 0;
    for (const auto& [id, label] : otherRight) {
        otherGrid->addWidget(new QLabel(label, other), row, 2);
        otherGrid->addWidget(AddEdit(id), row, 3);
        ++row;
    }
    column->addWidget(other);

    // Automatic plotting.
    auto* automatic = new QGroupBox(tr("自动绘图"), this);
    auto* autoLine = new QHBoxLayout(automatic);
    autoStart_ = new QCheckBox(tr("数据目录下有文件时自动工作"), automatic);
    TagControl(autoStart_, kIdAutoStartWork, QStringLiteral("check"));
    auto* dataDirButton = new QPushButton(tr("数据目录"), automatic);
    TagControl(dataDirButton, kIdDataDirButton, QStringLiteral("button"));
    dataDirButton->setAutoDefault(false);
    dataDirLink_ = new CHyperLink(QString(), QUrl(), automatic);
    TagControl(dataDirLink_, kIdDataDirLink, QStringLiteral("link"));
    autoLine->addWidget(autoStart_);
    autoLine->addWidget(dataDirButton);
    autoLine->addWidget(dataDirLink_, 1);
    column->addWidget(automatic);
    connect(dataDirButton, &QPushButton::clicked, this, &CDlgMacPara::ChooseDataDir);

    // Bottom row.
    auto* buttons = new QHBoxLayout();
    saveButton_ = new QPushButton(tr("保存参数到文件"), this);
    TagControl(saveButton_, kIdSaveParamFile, QStringLiteral("button"));
    auto* restore = new QPushButton(tr("从文件中恢复参数"), this);
    TagControl(restore, kIdRestoreParamFile, QStringLiteral("button"));
    auto* ok = new QPushButton(tr("确定"), this);
    TagControl(ok, kIdOk, QStringLiteral("button"));
    auto* cancel = new QPushButton(tr("取消"), this);
    TagControl(cancel, kIdCancel, QStringLiteral("button"));
    // Push buttons in a dialog are auto-default and would take Enter while focused; with that off
    // here, Enter stays with the OK button.
    for (QPushButton* b : {saveButton_, restore, cancel}) {
        b->setAutoDefault(false);
    }
    ok->setDefault(true);
    buttons->addWidget(saveButton_);
    buttons->addWidget(restore);
    buttons->addStretch(1);
    writingText_ = new QLabel(tr("正在写入机器参数…"), this);
    writingText_->setObjectName(QStringLiteral("paramWriting"));
    writingText_->hide();
    buttons->addWidget(writingText_);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    connect(saveButton_, &QPushButton::clicked, this, &CDlgMacPara::SaveToFile);
    connect(restore, &QPushButton::clicked, this, &CDlgMacPara::RestoreFromFile);
    connect(ok, &QPushButton::clicked, this, &CDlgMacPara::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgMacPara::reject);

    // The entries follow the language at the moment the dialog opens.
    stopMode_->addItem(QString::fromUtf8(PickText("图形右下角", "Xmax Ymin of page")));
    stopMode_->addItem(QString::fromUtf8(PickText("指定坐标", "Specified coord")));
    // Needs the controls and both stop mode entries in place, since it finds fields by number and
    // selects an entry by index.
    LoadControls();
    if (LinkUp.load() == 0) {
        for (QWidget* w : findChildren<QWidget*>()) {
            // A widget without the property yields an invalid variant, which reads as 0, so plain
            // labels and group boxes are asked about under the number 0.
            if (DisabledWhileOffline(w->property(kCommandIdProperty).toInt())) {
                w->setEnabled(false);
            }
        }
    }
    ShowDataDir();
    // The queue hands its result calls to this object, which passes them to the dialog's thread;
    // they touch widgets and may not run on the queue's own.
    auto* post = new CThreadPost(this);
    queue_ = std::make_unique<CCommandQueue>(
        [post](std::function<void()> call) { post->Post(std::move(call)); });
}

// The queue goes first: a write under way runs to its end, and its result is not handed back.
CDlgMacPara::~CDlgMacPara() = default;

bool CDlgMacPara::Writing() const {
    return writing_;
}

void CDlgMacPara::reject() {
    // The block is on its way: the dialog closes once the machine has answered.
    if (!writing_) {
        QDialog::reject();
    }
}

// The machine answers the write after hundreds of milliseconds: the exchange runs on the queue's
// thread while the dialog stays open, says that it writes and takes no button; the result is told
// and the dialog closes once the answer is in. Polling stays paused as for the dialog itself.
void CDlgMacPara::WriteBeside() {
    writing_ = true;
    // With the default button disabled, Enter cannot start a second write, and reject() holds off
    // Escape. The buttons are not enabled again because the dialog closes when the result arrives.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setEnabled(false);
    }
    writingText_->show();
    // Packed here and captured by value, so the queue's thread reads neither the settings nor the
    // dialog, and later changes do not alter the block being sent.
    const MachineParamBlock wire = PackedParamBlock();
    queue_->Push(
        [wire] {
            // Its scope is the whole exchange: it ends only after SendParamBlock has its result.
            PollingPause pause;
            return SendParamBlock(wire);
        },
        [this](int result) {
            // Cleared before the report, so that the dialog no longer counts as writing while the
            // operator is told the result.
            writing_ = false;
            writingText_->hide();
            ReportParamWrite(result);
            // The base class's accept is called because this class's own would read the controls
            // and send the block again. The dialog closes whether the write succeeded or not.
            QDialog::accept();
        });
}

// The number attached here is the only link between a field and its table entry. Adding the edit
// to a layout moves it under a group box, and Control still finds it because the search covers
// nested children.
QLineEdit* CDlgMacPara::AddEdit(int id) {
    auto* edit = new QLineEdit(this);
    TagControl(edit, id, QStringLiteral("edit"));
    edit->setMaximumWidth(kEditWidth);
    return edit;
}

// Gives nullptr for a number that no control carries. The callers cast and use the result
// unchecked, so each Integer, Unsigned or Number entry in the table needs an AddEdit with its id.
QWidget* CDlgMacPara::Control(int id) const {
    return FindControl(this, id);
}

QLineEdit* CDlgMacPara::AddressOctet(int index) const {
    return octets_[index];
}

// Runs when the dialog opens and again after a restore; it overwrites whatever is typed in the
// fields.
void CDlgMacPara::LoadControls() {
    const CSettings& s = Settings();
    for (const ParamField& f : MachineParamFields()) {
        switch (f.kind) {
            case ParamFieldKind::Integer:
            case ParamFieldKind::Unsigned:
            case ParamFieldKind::Number:
                static_cast<QLineEdit*>(Control(f.id))->setText(FieldText(f));
                break;
            case ParamFieldKind::Choice: {
                const int mode = s.StopMode.load();
                if (mode == 0 || mode == 1) {
                    stopMode_->setCurrentIndex(mode);
                } else {
                    // The selection is cleared first because that also empties the text. A mode of
                    // 5 then shows as "5" with no entry selected, and accept() leaves it
                    // unchanged.
                    stopMode_->setCurrentIndex(-1);
                    stopMode_->setEditText(QString::number(mode));
                }
                break;
            }
            case ParamFieldKind::Check:
                autoStart_->setChecked(s.AutoStartWork.load() != 0);
                break;
            case ParamFieldKind::Address: {
                const uint32_t ip = s.MachineIP.load();
                for (int i = 0; i < 4; ++i) {
                    // The lowest byte is the leftmost octet: 0x04030201 is shown as 1, 2, 3, 4.
                    octets_[i]->setText(QString::number((ip >> (8 * i)) & 0xFF));
                }
                break;
            }
        }
    }
}

// Works in two passes: the first reads and checks the controls into local variables, the second
// stores them. A failed check returns from the first, so the settings are not left half changed.
void CDlgMacPara::accept() {
    std::vector<Reading> readings;
    // Stays -1 when the text of the box matches no entry.
    int stopMode = -1;
    uint32_t ip = 0;
    for (const ParamField& f : MachineParamFields()) {
        Reading r{&f, 0, 0};
        switch (f.kind) {
            case ParamFieldKind::Integer:
            case ParamFieldKind::Unsigned: {
                qint64 v = 0;
                // The flag tells the check whether the field is unsigned; the limits come from the
                // table, not from the ranges printed in the labels.
                if (!CheckIntegerField(static_cast<QLineEdit*>(Control(f.id)),
                                       f.kind == ParamFieldKind::Unsigned, f.min, f.max, &v)) {
                    return;
                }
                r.integer = v;
                readings.push_back(r);
                break;
            }
            case ParamFieldKind::Number:
                if (!CheckNumberField(static_cast<QLineEdit*>(Control(f.id)), &r.number)) {
                    return;
                }
                readings.push_back(r);
                break;
            case ParamFieldKind::Choice:
                // Only an entry the operator picked sets the mode; text typed into the box or an
                // unknown mode from the machine keeps the value held.
                for (int i = 0; i < stopMode_->count(); ++i) {
                    // Compared by text because typing into an editable box can leave its current
                    // index on the entry chosen before.
                    if (stopMode_->currentText() == stopMode_->itemText(i)) {
                        stopMode = i;
                    }
                }
                break;
            case ParamFieldKind::Check:
                r.integer = autoStart_->isChecked() ? 1 : 0;
                readings.push_back(r);
                break;
            case ParamFieldKind::Address:
                for (int i = 0; i < 4; ++i) {
                    qint64 octet = 0;
                    if (!CheckIntegerField(octets_[i], true, 0, 255, &octet)) {
                        return;
                    }
                    // The inverse of LoadControls: 1, 2, 3, 4 become 0x04030201. The limit of 255
                    // keeps an octet from spilling into its neighbour's byte.
                    ip |= static_cast<uint32_t>(octet) << (8 * i);
                }
                break;
        }
    }

    CSettings& s = Settings();
    // Nothing can fail from here on. Check fields are stored through intField as 0 or 1, like the
    // integers.
    for (const Reading& r : readings) {
        if (r.field->kind == ParamFieldKind::Number) {
            (s.*r.field->numberField).store(r.number);
        } else {
            (s.*r.field->intField).store(static_cast<int>(r.integer));
        }
    }
    if (stopMode >= 0) {
        s.StopMode.store(stopMode);
    }
    s.MachineIP.store(ip);

    // Decided after the values are stored, so that the block packed in WriteBeside is built from
    // the new settings.
    switch (DecideParamWrite(LinkUp.load(), MachineState.load(), JobThreadExists())) {
        case ParamWriteAction::SendNow:
            WriteBeside();
            // Returns with the dialog still open; the completion in WriteBeside closes it.
            return;
        case ParamWriteAction::SendLater:
            // The control panel sends them once the job has ended.
            SetParamWritePending(true);
            break;
        // Nothing is sent; the values stay in the settings and the dialog closes.
        case ParamWriteAction::Keep:
            break;
    }
    QDialog::accept();
}

// Like the two file choosers below, it returns an empty string when the operator cancels, and the
// callers take that as nothing to do.
QString CDlgMacPara::ChooseDataFolder() {
    return QFileDialog::getExistingDirectory(this, tr("选择绘图文件目录"));
}

QString CDlgMacPara::ChooseSaveFile() {
    return QFileDialog::getSaveFileName(this, QString(), QString(), tr("喷切参数文件(*.v6scp)"));
}

QString CDlgMacPara::ChooseOpenFile() {
    return QFileDialog::getOpenFileName(this, QString(), QString(), tr("喷切参数文件(*.v6scp)"));
}

void CDlgMacPara::ChooseDataDir() {
    const QString folder = ChooseDataFolder();
    if (folder.isEmpty()) {
        return;
    }
    CSettings& s = Settings();
    const std::string dir = DataDirFromFolder(folder.toStdString());
    // DataDir changes only for an empty folder or after an explicit OK for one with files; an
    // illegal folder leaves it alone. The change takes effect here, before the dialog itself is
    // confirmed.
    switch (CheckDataDirChoice(dir, s.AppDir)) {
        case DataDirChoice::Illegal:
            ShowMessage(PickText("非法的临时文件目录", "Illegal data directory"), "Quorlax",
                        MsgIcon::Warning);
            break;
        case DataDirChoice::Empty:
            s.DataDir = dir;
            break;
        case DataDirChoice::HasFiles:
            // Going on deletes the folder's files, so only a deliberate choice does.
            MessageRequest warning{
                PickText("当前设置的目录非空，\n如果设置成自动绘图目录，\n当前目录下的文件将被删"
                         "除。\n是否继续？",
                         "The chosen folder is not empty:\nas the data directory, the files in it "
                         "will be deleted.\nContinue?"),
                PickText("警告！！！", "Warning!!!"), MsgIcon::Warning, MsgButtons::OkCancel};
            // Pressing Enter on the warning therefore answers Cancel and keeps the old directory.
            warning.cancelIsDefault = true;
            if (ShowMessage(warning) == MsgResult::Ok) {
                s.DataDir = dir;
            }
            break;
    }
    // Reached after every outcome, so the link shows the directory in force even when the chosen
    // one was refused.
    ShowDataDir();
    update();
}

void CDlgMacPara::ShowDataDir() {
    const QString dir = QString::fromStdString(Settings().DataDir);
    // The label is rich text, so a folder name with & or < must be escaped to show as written. The
    // href is only a placeholder; the real target is set separately as a file URL, so the path
    // needs no encoding inside the markup.
    dataDirLink_->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(dir.toHtmlEscaped()));
    dataDirLink_->SetTarget(QUrl::fromLocalFile(dir));
}

void CDlgMacPara::SaveToFile() {
    const QString chosen = ChooseSaveFile();
    if (chosen.isEmpty()) {
        return;
    }
    // No control is read here, so edits not yet confirmed with OK are not in the file.
    if (SaveParamFile(ParamFileName(chosen.toStdString()), GetParamBlock()) != 0) {
        ShowMessage(PickText("打开文件失败", "Failed To Open File"));
    }
}

void CDlgMacPara::RestoreFromFile() {
    const QString chosen = ChooseOpenFile();
    if (chosen.isEmpty()) {
        return;
    }
    // A non-zero result leaves the fields as they are, including what was typed.
    if (RestoreParamFile(chosen.toStdString()) != 0) {
        ShowMessage(PickText("打开文件失败", "Failed To Open File"));
        return;
    }
    // The fields are filled again from the settings, so a later OK does not write the values shown
    // before the restore back over them.
    LoadControls();
}

}  // namespace quorlax
