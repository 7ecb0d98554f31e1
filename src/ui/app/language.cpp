/*
 * Chooses the language of the interface texts at start-up by loading translators and installing
 * them on the application. The Language setting decides whether the English file is tried; without
 * it the built-in Chinese texts, which are also the lookup keys, are shown as they stand.
 * Installing does not hand over ownership, so the caller's translators have to live as long as
 * texts are looked up.
 */
#include "ui/app/language.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

#include <atomic>
#include <cstring>

#include "core/app/settings.h"
#include "core/platform/message.h"
#include "core/platform/paths.h"

namespace quorlax {

QString CQuorlaxTranslator::translate(const char* context, const char* sourceText,
                                      const char* disambiguation, int n) const {
    QString text = QTranslator::translate(context, sourceText, disambiguation, n);
    static constexpr char kPrefix[] = "quorlax::";
    // For context "quorlax::CDlgMacPara" the second lookup skips the 9 characters of the prefix
    // and asks for "CDlgMacPara". sizeof also counts the terminating null, hence the - 1.
    if (text.isEmpty() && context != nullptr &&
        std::strncmp(context, kPrefix, sizeof kPrefix - 1) == 0) {
        text = QTranslator::translate(context + sizeof kPrefix - 1, sourceText, disambiguation, n);
    }
    return text;
}

QString EnglishTranslationDirectory() {
    const std::string found = FindShippedFile(kEnglishTranslationFile);
    if (found.empty()) {
        return QCoreApplication::applicationDirPath();
    }
    return QFileInfo(QString::fromStdString(found)).absolutePath();
}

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

void KeepShownLanguage(bool english) {
    static std::atomic<int> shown{0};
    // Static because SetLanguageSource is given its address, which must stay valid after this call
    // returns.
    shown = english ? 1 : 0;
    SetLanguageSource(&shown);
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
