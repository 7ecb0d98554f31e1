#pragma once

#include <QString>
#include <QTranslator>

namespace quorlax {

// File name of the English texts, beside the executable or in the installed share directory.
inline constexpr const char* kEnglishTranslationFile = "quorlax_en.qm";

// The directory holding the English texts (see FindShippedFile); the executable's directory when
// none does, so that the operator hears about the missing file there.
QString EnglishTranslationDirectory();

// The English texts. A text is looked up under its class's full name and then under the name
// without the namespace, which is how Qt Linguist files come out when lupdate was run without
// the include path.
class CQuorlaxTranslator : public QTranslator {
    Q_OBJECT
  public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
};

// Chooses the interface texts once per process: with Language 1 the English file in dir is
// loaded into translator and installed; when it is missing or broken the operator is told
// ("加载英文语言包失败!") and the built-in Chinese texts stay. Returns whether English was
// installed.
bool SelectLanguage(QTranslator& translator, const QString& dir);

// From now on the program's other texts (PickText) follow the language the interface was shown
// in, not the Language setting: a language chosen in the menu takes effect at the next start,
// and until then every text stays in one language.
void KeepShownLanguage(bool english);

// With the Chinese interface, Qt's own texts (standard buttons of message boxes and file
// dialogs) in Chinese too, when the system has them. Returns whether they were installed.
bool InstallChineseQtTexts(QTranslator& translator);

}  // namespace quorlax
