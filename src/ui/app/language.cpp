#include "app/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "app/settings.h"
#include "platform/message.h"

namespace quorlax {

bool SelectLanguage(QTranslator& translator, const QString& dir) {
    if (SetDisp().Language != 1) {
        return false;
    }
    if (!translator.load(QString::fromLatin1(kEnglishTranslationFile), dir) ||
        translator.isEmpty()) {
        ShowMessage("加载英文语言包失败!");
        return false;
    }
    QCoreApplication::installTranslator(&translator);
    return true;
}

bool InstallChineseQtTexts(QTranslator& translator) {
    if (!translator.load(QStringLiteral("qtbase_zh_CN"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return false;
    }
    QCoreApplication::installTranslator(&translator);
    return true;
}

}  // namespace quorlax
