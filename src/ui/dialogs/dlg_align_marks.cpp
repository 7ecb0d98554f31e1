/*
 * Leads the marks of a sheet alignment by turning keys and buttons into jog calls and
 * SheetAlignment steps, then repainting labels and buttons from the alignment's state. A 200 ms
 * timer refreshes the head position and asks again whether measuring is allowed, so a job that
 * starts or ends shows without operator action. heldJog_ holds the one jog started from the
 * keyboard, and StopJog ends it, so that a press is paired with one release. Measurable() has to
 * run before a decision that rests on measurable_, because it renews that cached answer and the
 * buttons with it.
 */
#include "ui/dialogs/dlg_align_marks.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app/settings.h"
#include "core/frame/control_panel.h"
#include "core/frame/sheet_alignment.h"
#include "core/link/link_state.h"

namespace quorlax {

namespace {

// 0 means no jog key and is also the idle value of heldJog_, so the jog ids must not be 0.
int JogOfKey(int key) {
    switch (key) {
        case Qt::Key_Up:
            return kIdJogUp;
        case Qt::Key_Down:
            return kIdJogDown;
        case Qt::Key_Left:
            return kIdJogLeft;
        case Qt::Key_Right:
            return kIdJogRight;
        default:
            return 0;
    }
}

}  // namespace

CDlgAlignMarks::CDlgAlignMarks(SheetAlignment& alignment, JogFn jog, ReadHeadFn readHead,
                               MayMeasureFn mayMeasure, QWidget* parent)
    : QDialog(parent),
      alignment_(alignment),
      jog_(std::move(jog)),
      readHead_(std::move(readHead)),
      mayMeasure_(std::move(mayMeasure)) {
    setObjectName(QStringLiteral("dlgAlignMarks"));
    setWindowTitle(tr("对齐到标记"));
    setModal(false);
    // The dialog itself holds the keyboard focus; the key handlers and the stop in focusOutEvent
    // depend on it.
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    auto* hint = new QLabel(
        tr("用方向键或控制面板的点动按钮把笔移到打印的标记中心，然后按“确认标记”（回车）。"), this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    markText_ = new QLabel(this);
    markText_->setObjectName(QStringLiteral("markText"));
    layout->addWidget(markText_);
    headText_ = new QLabel(this);
    headText_->setObjectName(QStringLiteral("headText"));
    layout->addWidget(headText_);
    resultText_ = new QLabel(this);
    resultText_->setObjectName(QStringLiteral("resultText"));
    resultText_->setWordWrap(true);
    // Refusal texts are shown as they are; with format detection, text resembling markup would be
    // rendered as such.
    resultText_->setTextFormat(Qt::PlainText);
    layout->addWidget(resultText_);
    auto* row = new QHBoxLayout;
    confirm_ = new QPushButton(tr("确认标记(&C)"), this);
    confirm_->setObjectName(QStringLiteral("confirmMark"));
    back_ = new QPushButton(tr("上一个(&B)"), this);
    back_->setObjectName(QStringLiteral("backMark"));
    accept_ = new QPushButton(tr("接受对齐(&A)"), this);
    accept_->setObjectName(QStringLiteral("acceptAlignment"));
    auto* close = new QPushButton(tr("取消"), this);
    close->setObjectName(QStringLiteral("cancelAlignment"));
    for (QPushButton* b : {confirm_, back_, accept_, close}) {
        // The arrow keys stay with the dialog: no button takes the focus from it.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    layout->addLayout(row);
    connect(confirm_, &QPushButton::clicked, this, &CDlgAlignMarks::ConfirmMark);
    connect(back_, &QPushButton::clicked, this, &CDlgAlignMarks::BackOne);
    connect(accept_, &QPushButton::clicked, this, &CDlgAlignMarks::accept);
    connect(close, &QPushButton::clicked, this, &CDlgAlignMarks::reject);
    headTimer_ = new QTimer(this);
    connect(headTimer_, &QTimer::timeout, this, &CDlgAlignMarks::RefreshHead);
    headTimer_->start(200);
    // An empty mayMeasure_ counts as permission. The value is set directly because Measurable()
    // repaints only on a change, and the first paint is needed either way.
    measurable_ = !mayMeasure_ || mayMeasure_();
    Refresh();
    RefreshHead();
}

CDlgAlignMarks::~CDlgAlignMarks() {
    // The members still exist in the destructor's body, so a jog under way can still send its
    // release through jog_.
    StopJog();
}

bool CDlgAlignMarks::Measurable() {
    // Only a change does any work. If a job starts while Up is held, the answer goes from true to
    // false: the jog is released and the confirm button goes grey.
    if (const bool measurable = !mayMeasure_ || mayMeasure_(); measurable != measurable_) {
        measurable_ = measurable;
        StopJog();
        Refresh();
    }
    return measurable_;
}

// Paints the stored link values; the position that is recorded for a mark comes from readHead_ in
// ConfirmMark instead.
void CDlgAlignMarks::RefreshHead() {
    Measurable();
    const CSettings& s = Settings();
    headText_->setText(
        QString::fromStdString(PanelPositionText(LinkUp.load(), HeadPosX.load(), HeadPosY.load(),
                                                 s.XPulsePerMm.load(), s.YPulsePerMm.load())));
}

// Confirming needs the Measuring step and accepting needs Fitted, so the two buttons are not
// enabled together and Enter has one meaning.
void CDlgAlignMarks::Refresh() {
    const bool fitted = alignment_.CurrentStep() == SheetAlignment::Step::Fitted;
    markText_->setText(QString::fromStdString(alignment_.MarkText()));
    markText_->setVisible(!fitted);
    confirm_->setEnabled(measurable_ &&
                         alignment_.CurrentStep() == SheetAlignment::Step::Measuring);
    back_->setEnabled(alignment_.CurrentMark() > 0);
    accept_->setEnabled(fitted && alignment_.Fit().accepted);
    if (!fitted) {
        if (measurable_) {
            resultText_->clear();
        } else {
            resultText_->setText(tr("机器正在加工：加工结束后再确认标记。"));
        }
        adjustSize();
        return;
    }
    const MarkFit& fit = alignment_.Fit();
    QStringList lines;
    for (size_t i = 0; i < fit.residualsMm.size(); ++i) {
        lines << tr("标记 %1：残差 %2 mm").arg(i + 1).arg(fit.residualsMm[i], 0, 'f', 2);
    }
    if (fit.accepted) {
        // scaleChange is a fraction: 0.0012 is shown as 0.120 %.
        lines << tr("旋转 %1°，缩放 %2%，最大残差 %3 mm。")
                     .arg(fit.rotationDegrees, 0, 'f', 3)
                     .arg(fit.scaleChange * 100.0, 0, 'f', 3)
                     .arg(fit.maxResidualMm, 0, 'f', 2);
    } else {
        lines << tr("拟合被拒绝：%1").arg(QString::fromStdString(fit.refusal));
    }
    resultText_->setText(lines.join(QLatin1Char('\n')));
    // The dialog grows with the lines of the verdict.
    adjustSize();
}

void CDlgAlignMarks::ConfirmMark() {
    // The step is checked here too, since this public method can be called without the button.
    if (!Measurable() || alignment_.CurrentStep() != SheetAlignment::Step::Measuring) {
        return;
    }
    // The keyboard jog is released first, so the position is not read with that jog still on.
    StopJog();
    int32_t x = 0;
    int32_t y = 0;
    // On a failed read nothing is confirmed, and the same mark can be tried again.
    if (!readHead_(x, y)) {
        resultText_->setText(tr("读不到机头位置，请检查机器连接。"));
        return;
    }
    alignment_.Confirm(x, y);
    RefreshHead();
    Refresh();
}

void CDlgAlignMarks::BackOne() {
    alignment_.Back();
    Refresh();
}

void CDlgAlignMarks::keyPressEvent(QKeyEvent* event) {
    const int id = JogOfKey(event->key());
    if (id != 0) {
        // Auto-repeat and a second arrow key are swallowed while one jog is held, so jogs from the
        // keyboard do not overlap.
        if (!event->isAutoRepeat() && heldJog_ == 0 && Measurable()) {
            heldJog_ = id;
            jog_(id, 1);
        }
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Called for its effect on the buttons, whose enabled state decides below what Enter does.
        Measurable();
        if (confirm_->isEnabled()) {
            ConfirmMark();
        } else if (accept_->isEnabled()) {
            accept();
        }
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CDlgAlignMarks::keyReleaseEvent(QKeyEvent* event) {
    const int id = JogOfKey(event->key());
    // Some platforms send a release with each auto-repeat; taking it as real would make the head
    // stutter.
    if (id != 0 && !event->isAutoRepeat()) {
        // With Up held, tapping Left ends nothing: the id of Left differs from the held one.
        if (id == heldJog_) {
            StopJog();
        }
        event->accept();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

void CDlgAlignMarks::focusOutEvent(QFocusEvent* event) {
    // A key released elsewhere never reaches the dialog: the head does not run on.
    StopJog();
    QDialog::focusOutEvent(event);
}

void CDlgAlignMarks::hideEvent(QHideEvent* event) {
    StopJog();
    QDialog::hideEvent(event);
}

void CDlgAlignMarks::StopJog() {
    if (heldJog_ != 0) {
        const int id = heldJog_;
        // Cleared before the call, so a callback that leads back here sends no second release.
        heldJog_ = 0;
        jog_(id, 0);
    }
}

void CDlgAlignMarks::accept() {
    // A refused fit leaves the dialog open; listeners hear of an accepted one before it closes.
    if (!alignment_.Accept()) {
        return;
    }
    emit Accepted();
    QDialog::accept();
}

void CDlgAlignMarks::reject() {
    // Cancel, Escape and closing the window all arrive here, so each abandons the alignment.
    alignment_.Abandon();
    QDialog::reject();
}

}  // namespace quorlax
