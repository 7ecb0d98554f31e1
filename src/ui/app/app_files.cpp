/*
 * Fills gaps in the application directory from the built-in Qt resources, passing each test plot
 * and manual to RestoreOne.
 */
#include "ui/app/app_files.h"

#include <QDir>
#include <QFile>

#include "core/frame/frame_rules.h"

namespace quorlax {
namespace {

void RestoreOne(const QString& resource, const QString& target) {
    // QFile::copy does not overwrite anyway, but without this test the permission change below
    // would also hit the operator's own file.
    if (QFile::exists(target)) {
        return;
    }
    QFile::copy(resource, target);
    // Copies of resources are read-only; the operator may want to replace them.
    QFile::setPermissions(
        target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

}  // namespace

void RestoreAppFiles(const std::string& appDir) {
    const QString dir = QString::fromStdString(appDir);
    // appDir is used as a plain prefix, so it must end with a separator.
    QDir().mkpath(dir + QStringLiteral("TestPlt"));
    for (const TestPlotEntry& e : kTestPlots) {
        const QString name = QString::fromLatin1(e.name);
        RestoreOne(QStringLiteral(":/appfiles/TestPlt/") + name,
                   dir + QStringLiteral("TestPlt/") + name);
    }
    for (const char* manual : {kManualChinese, kManualEnglish}) {
        const QString name = QString::fromUtf8(manual);
        RestoreOne(QStringLiteral(":/appfiles/") + name, dir + name);
    }
}

}  // namespace quorlax
