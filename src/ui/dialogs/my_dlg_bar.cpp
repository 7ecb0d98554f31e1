#include "ui/dialogs/my_dlg_bar.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app/settings.h"
#include "core/frame/control_panel.h"
#include "core/frame/machine_param_fields.h"
#include "core/frame/polling_pause.h"
#include "core/job/job_runner.h"
#include "core/link/command_queue.h"
#include "core/link/link_state.h"
#include "core/link/machine_commands.h"
#include "core/link/my_commu.h"
#include "core/platform/message.h"
#include "ui/platform/thread_post.h"
#include "ui/widgets/bitmap_button.h"
#include "ui/widgets/control_id.h"

// The icons live in the static UI library, whose resources must be registered by hand.
static void InitPanelIcons() {
    // Has to be called from a function outside any namespace: the macro declares the resource's
    // initialiser, which would otherwise be looked up inside quorlax and fail to link.
    Q_INIT_RESOURCE(panel_icons);
}

namespace quorlax {
namespace {

constexpr int kToolIds[4] = {kIdPenDown, kIdFullKnife, kIdHalfKnife, kIdAirPump};
constexpr int kAllControls[] = {kIdStartWork, kIdPauseWork, kIdCancelJob, kIdSetStartPoint,
                                kIdGoOrigin,  kIdPenDown,   kIdFullKnife, kIdHalfKnife,
                                kIdAirPump,   kIdJogUp,     kIdJogDown,   kIdJogLeft,
                                kIdJogRight};
// The result of a command that the control's rule refused when its turn came.
constexpr int kNotSent = 1;

QIcon PanelIcon(const QString& name) {
    return QIcon(QStringLiteral(":/icons/panel/%1.svg").arg(name));
}

}  // namespace

CMyDlgBar::CMyDlgBar(CJobRunner& runner, QWidget* parent) : QWidget(parent), runner_(runner) {
    ::InitPanelIcons();
    auto* post = new CThreadPost(this);
    queue_ = std::make_unique<CCommandQueue>(
        [post](std::function<void()> call) { post->Post(std::move(call)); });
    setObjectName(QStringLiteral("controlPanel"));
    setMinimumSize(220, 1);

    auto* column = new QVBoxLayout(this);

    auto* stateGroup = new QGroupBox(tr("机器状态"), this);
    auto* stateLayout = new QVBoxLayout(stateGroup);
    stateText_ = new QLabel(tr("未连接"), stateGroup);
    positionText_ = new QLabel(tr("位置:"), stateGroup);
    TagControl(stateText_, kIdPanelStateText, QStringLiteral("text"));
    TagControl(positionText_, kIdPanelPositionText, QStringLiteral("text"));
    stateLayout->addWidget(stateText_);
    stateLayout->addWidget(positionText_);
    hintText_ = new QLabel(stateGroup);
    hintText_->setObjectName(QStringLiteral("panelHint"));
    hintText_->setWordWrap(true);
    hintText_->hide();
    stateLayout->addWidget(hintText_);
    column->addWidget(stateGroup);

    auto* controlGroup = new QGroupBox(tr("控制"), this);
    auto* controlLayout = new QGridLayout(controlGroup);
    struct {
        int id;
        const char* icon;
        QString tip;
    } const workButtons[] = {{kIdStartWork, "play", tr("开始工作")},
                             {kIdPauseWork, "pause", tr("暂停工作")},
                             {kIdCancelJob, "cancel", tr("取消任务")}};
    for (int i = 0; i < 3; ++i) {
        CBitmapButton* b = AddButton(workButtons[i].id, QString::fromLatin1(workButtons[i].icon));
        b->setToolTip(workButtons[i].tip);
        b->setParent(controlGroup);
        controlLayout->addWidget(b, 0, i, Qt::AlignCenter);
        const int id = workButtons[i].id;
        connect(b, &QAbstractButton::clicked, this, [this, id] { emit CommandRequested(id); });
    }
    CBitmapButton* setStart = AddButton(kIdSetStartPoint, QStringLiteral("target"), tr("设起点"));
    CBitmapButton* goOrigin = AddButton(kIdGoOrigin, QStringLiteral("target"), tr("回原点"));
    setStart->setParent(controlGroup);
    goOrigin->setParent(controlGroup);
    controlLayout->addWidget(setStart, 1, 0, Qt::AlignCenter);
    controlLayout->addWidget(goOrigin, 1, 1, Qt::AlignCenter);
    connect(setStart, &QAbstractButton::clicked, this, &CMyDlgBar::OnSetStartPoint);
    connect(goOrigin, &QAbstractButton::clicked, this, &CMyDlgBar::OnGoOrigin);

    const QString toolCaptions[4] = {tr("落笔"), tr("全刀"), tr("半刀"), tr("气泵")};
    auto* tools = new QGridLayout();
    for (int i = 0; i < 4; ++i) {
        QCheckBox* box = AddToolBox(kToolIds[i], toolCaptions[i]);
        box->setParent(controlGroup);
        tools->addWidget(box, i / 2, i % 2);
    }
    controlLayout->addLayout(tools, 2, 0, 1, 3);
    column->addWidget(controlGroup);

    auto* headGroup = new QGroupBox(tr("机头"), this);
    auto* headLayout = new QGridLayout(headGroup);
    struct {
        int id;
        const char* icon;
        int row;
        int col;
    } const jogButtons[] = {{kIdJogUp, "arrow_up", 0, 1},
                            {kIdJogDown, "arrow_down", 2, 1},
                            {kIdJogLeft, "arrow_left", 1, 0},
                            {kIdJogRight, "arrow_right", 1, 2}};
    for (const auto& j : jogButtons) {
        CBitmapButton* b = AddButton(j.id, QString::fromLatin1(j.icon));
        b->setParent(headGroup);
        headLayout->addWidget(b, j.row, j.col, Qt::AlignCenter);
    }
    column->addWidget(headGroup);
    column->addStretch(1);

    // Every button reports press and release; only the jog buttons act on it.
    for (CBitmapButton* b : findChildren<CBitmapButton*>()) {
        connect(b, &CBitmapButton::PressReport, this, &CMyDlgBar::OnButtonMessage);
    }

    statusTimer_ = new QTimer(this);
    statusTimer_->setInterval(kPanelTimerMs);
    connect(statusTimer_, &QTimer::timeout, this, &CMyDlgBar::RefreshStatus);
    statusTimer_->start();
    enablingTimer_ = new QTimer(this);
    enablingTimer_->setInterval(kEnablingTimerMs);
    connect(enablingTimer_, &QTimer::timeout, this, &CMyDlgBar::RefreshEnabling);
    enablingTimer_->start();
    RefreshEnabling();
}

CMyDlgBar::~CMyDlgBar() {
    // A jog's stop still goes out; the answers of what was under way are not waited for here.
    queue_->Stop();
    if (pending_ > 0) {
        runner_.ReleaseStarts();
    }
}

CBitmapButton* CMyDlgBar::AddButton(int id, const QString& icon, const QString& caption) {
    return new CBitmapButton(id, PanelIcon(icon), caption, this);
}

QCheckBox* CMyDlgBar::AddToolBox(int id, const QString& caption) {
    auto* box = new QCheckBox(caption, this);
    TagControl(box, id, QStringLiteral("check"));
    box->setChecked(false);
    // Uses clicked rather than toggled: setChecked() does not emit clicked, so OnToolToggled() can
    // put a box back without calling itself again.
    connect(box, &QCheckBox::clicked, this, [this, id] { OnToolToggled(id); });
    return box;
}

QWidget* CMyDlgBar::Control(int id) const {
    return FindControl(this, id);
}

void CMyDlgBar::RefreshStatus() {
    const CSettings& s = Settings();
    // Read once, so that the state text, the position text and the signal of one tick agree about
    // the link.
    const int linkUp = LinkUp.load();
    stateText_->setText(QString::fromStdString(
        PanelStateText(linkUp, MachineState.load(), runner_.AwaitingPanelConfirm())));
    const int32_t x = HeadPosX.load();
    const int32_t y = HeadPosY.load();
    positionText_->setText(QString::fromStdString(
        PanelPositionText(linkUp, x, y, s.XPulsePerMm.load(), s.YPulsePerMm.load())));
    emit PositionShown(linkUp != 0, x, y);
}

// An empty text hides the label, so it takes no room in the state group.
void CMyDlgBar::SetHint(const QString& text) {
    hintText_->setText(text);
    hintText_->setVisible(!text.isEmpty());
}

void CMyDlgBar::EnableWithButton(QAction* action, int id) {
    commands_.emplace_back(id, action);
    RefreshCommands();
}

void CMyDlgBar::RefreshCommands() {
    EnableCommands(MachineState.load(), runner_.JobThreadExists());
}

bool CMyDlgBar::StartWaits(int id, bool jobThread) const {
    return id == kIdStartWork && !jobThread && pending_ > 0;
}

void CMyDlgBar::EnableCommands(uint8_t state, bool jobThread) {
    for (const auto& [id, action] : commands_) {
        action->setEnabled(WorkCommandEnabled(id, state, jobThread) && !StartWaits(id, jobThread));
    }
}

void CMyDlgBar::RefreshEnabling() {
    const uint8_t state = MachineState.load();
    const bool jobThread = runner_.JobThreadExists();
    for (int id : kAllControls) {
        if (QWidget* w = Control(id)) {
            w->setEnabled(PanelControlEnabled(id, state, jobThread) && !StartWaits(id, jobThread));
        }
    }
    EnableCommands(state, jobThread);
    // A modal dialog (the machine parameters above all) owns the link while it is open.
    if (ParamWritePending() && QApplication::activeModalWidget() == nullptr) {
        SendPendingParams();
    }
}

// Applies the rule of RefreshEnabling() to the current state, since a control may still look
// enabled for up to one tick after the machine has changed.
bool CMyDlgBar::MayAct(int id) const {
    return PanelControlEnabled(id, MachineState.load(), runner_.JobThreadExists());
}

void CMyDlgBar::Send(int id, uint8_t code, bool pausePolling, std::function<void(int)> answered) {
    const bool stop = code == CMD_JOG_STOP;
    if (++pending_ == 1) {
        runner_.HoldStarts();
    }
    if (pausePolling) {
        pollingPause_.Given();
    }
    // Written by the queue's thread before the answer is handed back.
    auto wasPolling = std::make_shared<bool>(false);
    queue_->Push(
        [id, code, stop, pausePolling, wasPolling] {
            if (!stop && !PanelControlEnabled(id, MachineState.load(), JobThreadExists())) {
                return kNotSent;
            }
            if (pausePolling) {
                *wasPolling = QueuedPollingPause::Suspend();
            }
            return MyCommu().SendCommand(code);
        },
        [this, pausePolling, wasPolling, answered = std::move(answered)](int result) {
            if (pausePolling) {
                pollingPause_.Answered(*wasPolling, QApplication::activeModalWidget() != nullptr);
            }
            if (--pending_ == 0) {
                runner_.ReleaseStarts();
            }
            if (answered) {
                answered(result);
            }
            RefreshEnabling();
        },
        stop);
    RefreshEnabling();
}

void CMyDlgBar::OnButtonMessage(int id, int pressed) {
    const int code = JogCommand(id, pressed != 0);
    // A release always stops the head, after the press, however late its answer.
    if (code >= 0 && (pressed == 0 || MayAct(id))) {
        Send(id, static_cast<uint8_t>(code), false);
    }
}

void CMyDlgBar::OnToolToggled(int id) {
    auto* box = static_cast<QCheckBox*>(Control(id));
    if (!MayAct(id)) {
        box->setChecked(!box->isChecked());
        RefreshEnabling();
        return;
    }
    for (int i = 0; i < 4; ++i) {
        auto* tool = static_cast<QCheckBox*>(Control(kToolIds[i]));
        toolValues_[i] = tool->isChecked() ? 1 : 0;
    }
    int value = 0;
    for (int i = 0; i < 4; ++i) {
        if (kToolIds[i] == id) {
            value = toolValues_[i];
        }
    }
    const bool checked = value != 0;
    Send(id, static_cast<uint8_t>(ToolCommand(id, checked)), true, [box, checked](int result) {
        // Refused when its turn came: the box shows again what the machine has.
        if (result == kNotSent && box->isChecked() == checked) {
            box->setChecked(!checked);
        }
    });
}

void CMyDlgBar::OnSetStartPoint() {
    if (!MayAct(kIdSetStartPoint)) {
        RefreshEnabling();
        return;
    }
    Send(kIdSetStartPoint, CMD_SET_START_POINT, true, [](int result) {
        if (result == kNotSent) {
            return;
        }
        if (result == 0) {
            ShowMessage(PickText("设置起点成功", "Set Start Point OK"));
        } else {
            ShowMessage(PickText("设置起点失败", "Command Failed"));
        }
    });
}

void CMyDlgBar::OnGoOrigin() {
    if (!MayAct(kIdGoOrigin)) {
        RefreshEnabling();
        return;
    }
    Send(kIdGoOrigin, CMD_GO_ORIGIN, true);
}

}  // namespace quorlax
