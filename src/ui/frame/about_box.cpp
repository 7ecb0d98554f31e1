/*
 * Fills the dialog once, in the constructor, from build-time version macros and the current
 * settings. The manual's path is worked out there too, so a box built before a change of
 * LcdLanguage keeps its old target.
 */
#include "ui/frame/about_box.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QUrl>

#include "core/app/settings.h"
#include "core/frame/frame_rules.h"
#include "ui/frame/frame_icons.h"
#include "ui/widgets/hyperlink.h"

#ifndef QUORLAX_VERSION
// Used when the build does not define the macro; a definition must be a string literal, as
// QStringLiteral below needs one.
#define QUORLAX_VERSION "0.0.0"
#endif
#ifndef QUORLAX_RELEASE_DATE
#define QUORLAX_RELEASE_DATE ""
#endif

namespace quorlax {

CAboutBox::CAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("aboutBox"));
    setWindowTitle(tr("关于 Quorlax"));
    auto* icon = new QLabel(this);
    icon->setPixmap(ApplicationIcon().pixmap(64, 64));
    auto* name = new QLabel(tr("Quorlax 平板绘图切割机控制程序"), this);
    auto* version =
        new QLabel(tr("版本 %1 (%2)")
                       .arg(QStringLiteral(QUORLAX_VERSION), QStringLiteral(QUORLAX_RELEASE_DATE)),
                   this);
    const std::string manual = ParameterManualPath(Settings().LcdLanguage, Settings().AppDir);
    link_ = new CHyperLink(tr("机器参数说明"), QUrl::fromLocalFile(QString::fromStdString(manual)),
                           this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    // The icon spans the three text rows, so the button row starts at row 3.
    layout->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);
    layout->addWidget(name, 0, 1);
    layout->addWidget(version, 1, 1);
    layout->addWidget(link_, 2, 1);
    layout->addWidget(buttons, 3, 0, 1, 2);
}

}  // namespace quorlax
