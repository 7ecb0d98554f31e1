/*
 * Checks that the texts which lupdate finds in the user interface sources have English entries in
 * the *_en.ts files. One reader turns a .ts file into a flat list of entries and serves both
 * sides. The entries of the translation files become a set of keys, then lupdate writes a fresh
 * scan into a temporary directory and its entries are looked up in that set. The translation files
 * are read first, and an unfinished entry there ends the test before lupdate is started.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

struct Entry {
    QString context;
    QString source;
    bool finished = false;
};

// A file that cannot be opened gives an empty list, the same as a file without messages, so
// callers check for emptiness. Malformed XML also ends the loop, and the entries read up to that
// point are returned.
QList<Entry> ReadTs(const QString& path) {
    QList<Entry> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return entries;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Entry entry;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            continue;
        }
        if (xml.name() == u"context") {
            context.clear();
        } else if (xml.name() == u"name" && context.isEmpty()) {
            // Just the first name inside a context is taken. The context stays set for the
            // messages that follow, until the next context element clears it.
            context = xml.readElementText();
        } else if (xml.name() == u"message") {
            entry = Entry{context, QString(), false};
        } else if (xml.name() == u"source") {
            entry.source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            // The attributes belong to the current start element, so they are read before
            // readElementText() moves the reader on. A type such as "unfinished" or "vanished"
            // makes the entry count as not finished, whatever text it holds.
            const QString type = xml.attributes().value(QStringLiteral("type")).toString();
            entry.finished = type.isEmpty() && !xml.readElementText().isEmpty();
            // The entry is stored at its translation element, which follows the source in a .ts
            // message. A message without a translation element yields no entry.
            entries << entry;
        }
    }
    return entries;
}

QString Key(const Entry& e) {
    // The separator keeps pairs apart that would otherwise join to the same text, such as "ab"
    // with "c" and "a" with "bc".
    return e.context + QLatin1Char('\x1f') + e.source;
}

}  // namespace

class TranslationsTest : public QObject {
    Q_OBJECT
  private slots:
    // Every tr() text of the interface has a finished English text in one of the branches'
    // translation files, and no file carries an unfinished entry.
    void everyInterfaceTextHasFinishedEnglish() {
        const QString root = QStringLiteral(QUORLAX_SOURCE_DIR);
        QSet<QString> english;
        const QDir dir(root + QStringLiteral("/resources/translations"));
        const QStringList files = dir.entryList({QStringLiteral("*_en.ts")}, QDir::Files);
        QVERIFY(!files.isEmpty());
        for (const QString& name : files) {
            for (const Entry& e : ReadTs(dir.filePath(name))) {
                QVERIFY2(e.finished, qPrintable(name + QStringLiteral(": ") + e.source));
                english.insert(Key(e));
            }
        }

        QTemporaryDir temp;
        const QString scanned = temp.filePath(QStringLiteral("scan.ts"));
        QProcess lupdate;
        lupdate.start(QStringLiteral(QUORLAX_LUPDATE),
                      {QStringLiteral("-silent"), QStringLiteral("-locations"),
                       QStringLiteral("none"), QStringLiteral("-I"), root + QStringLiteral("/src"),
                       root + QStringLiteral("/src/ui"), QStringLiteral("-ts"), scanned});
        // This fails both when lupdate could not be started and when it runs longer than 60
        // seconds.
        QVERIFY(lupdate.waitForFinished(60000));
        QCOMPARE(lupdate.exitCode(), 0);
        // A fresh scan holds no translations, so the finished flag is ignored here and just
        // context and source are compared.
        const QList<Entry> used = ReadTs(scanned);
        QVERIFY(!used.isEmpty());
        // Missing texts are collected rather than checked one by one, so that a failing run names
        // them all.
        QStringList missing;
        for (const Entry& e : used) {
            // The program also finds a text filed under the class name without the namespace.
            Entry bare = e;
            bare.context.remove(QStringLiteral("quorlax::"));
            if (!english.contains(Key(e)) && !english.contains(Key(bare))) {
                missing << e.context + QStringLiteral(": ") + e.source;
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TranslationsTest)
#include "translations_test.moc"
