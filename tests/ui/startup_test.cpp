/*
 * Checks what happens around program start: choosing the language file, looking up translated
 * texts, putting back application files and letting only one copy run. The tests work on temporary
 * folders, a CleanState or a key of their own, so none relies on what another left behind. The
 * single instance test also depends on which thread is running its event loop at each moment.
 */
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <atomic>
#include <thread>

#include "core/frame/frame_rules.h"
#include "ui/app/app_files.h"
#include "ui/app/language.h"
#include "ui/app/single_instance.h"
#include "ui_test_support.h"

using namespace quorlax;

class StartupTest : public QObject {
    Q_OBJECT
  private slots:
    void englishNeedsItsFileAndSaysSoWhenItIsMissingOrBroken() {
        uitest::CleanState clean;
        uitest::Messages messages;
        CQuorlaxTranslator translator;
        const QString built = QStringLiteral(QUORLAX_BIN_DIR);
        // False is returned both when no file is needed and when loading fails; the message log
        // tells the two apart, and stays empty for languages 0 and 2.
        QVERIFY(!SelectLanguage(translator, built));  // Language 0: built-in texts
        SetDisp().Language = 2;
        QVERIFY(!SelectLanguage(translator, built));
        QVERIFY(messages.texts.empty());

        SetDisp().Language = 1;
        QVERIFY(!SelectLanguage(translator, clean.appDir.path()));  // missing
        QFile broken(clean.appDir.path() + QStringLiteral("/quorlax_en.qm"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a translation");
        broken.close();
        QVERIFY(!SelectLanguage(translator, clean.appDir.path()));
        // One message for the missing file and one for the broken one, with nothing logged by the
        // earlier calls.
        QCOMPARE(messages.texts,
                 (std::vector<std::string>{"加载英文语言包失败!", "加载英文语言包失败!"}));
        QCOMPARE(SetDisp().Language.load(), 1);  // messages chosen by language stay English

        QVERIFY(SelectLanguage(translator, built));
        QCOMPARE(QCoreApplication::translate("quorlax::CMainFrame", "文件(&F)"),
                 QStringLiteral("&File"));
        QCoreApplication::removeTranslator(&translator);
    }

    void textsFiledWithoutTheNamespaceAreFoundToo() {
        QTemporaryDir dir;
        const QString ts = dir.filePath(QStringLiteral("t_en.ts"));
        QFile file(ts);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><TS version=\"2.1\" language=\"en\">"
            "<context><name>CDlgX</name><message><source>确定</source>"
            "<translation>OK</translation></message></context></TS>");
        file.close();
        const QString qm = dir.filePath(QStringLiteral("t_en.qm"));
        // execute returns the tool's exit code, or a negative value if it can't start or crashes,
        // so 0 also proves that it ran.
        QCOMPARE(QProcess::execute(QStringLiteral(QUORLAX_LRELEASE),
                                   {QStringLiteral("-silent"), ts, QStringLiteral("-qm"), qm}),
                 0);
        CQuorlaxTranslator translator;
        QVERIFY(translator.load(qm));
        QCOMPARE(translator.translate("quorlax::CDlgX", "确定"), QStringLiteral("OK"));
        QCOMPARE(translator.translate("CDlgX", "确定"), QStringLiteral("OK"));
        // The file holds only the context CDlgX. A quorlax:: prefix is dropped to find it, while a
        // foreign namespace finds nothing and gives an empty string.
        QCOMPARE(translator.translate("other::CDlgX", "确定"), QString());
    }

    void missingApplicationFilesAreRestoredAndExistingOnesKept() {
        QTemporaryDir dir;
        const QString app = dir.path() + QStringLiteral("/");
        QDir().mkpath(app + QStringLiteral("TestPlt"));
        QFile own(app + QStringLiteral("TestPlt/10x10.plt"));
        QVERIFY(own.open(QIODevice::WriteOnly));
        own.write("IN;");
        own.close();
        RestoreAppFiles(app.toStdString());
        for (const TestPlotEntry& e : kTestPlots) {
            QVERIFY(QFile::exists(app + QStringLiteral("TestPlt/") + QString::fromLatin1(e.name)));
        }
        // Still the 3 bytes of "IN;" written above, so the user's own file was not replaced.
        QCOMPARE(QFileInfo(app + QStringLiteral("TestPlt/10x10.plt")).size(), 3);
        for (const char* manual : {kManualChinese, kManualEnglish}) {
            QFile pdf(app + QString::fromUtf8(manual));
            QVERIFY2(pdf.open(QIODevice::ReadOnly), manual);
            QVERIFY(pdf.read(5) == "%PDF-");
            QVERIFY(pdf.size() > 5000);
        }
    }

    void aSecondStartRaisesTheFirstAndASilentFirstMeansRunning() {
        // The process id keeps test runs going on at the same time from claiming each other's key.
        const QString key =
            QStringLiteral("startup-test-%1").arg(QCoreApplication::applicationPid());
        CSingleInstance first(key);
        QCOMPARE(first.Acquire(), CSingleInstance::Claim::First);
        int activations = 0;
        // With this as context the lambda runs in the test's own thread, so a plain int is enough
        // for the counter.
        connect(&first, &CSingleInstance::ActivationRequested, this, [&] { ++activations; });

        // The second copy asks from another thread while this one keeps its loop running.
        std::atomic<int> claim{-1};
        std::thread second([&] {
            CSingleInstance other(key);
            claim = static_cast<int>(other.Acquire({}, 3000));
        });
        // Polling keeps this thread's event loop turning, which the first copy needs to answer; a
        // bare join here would block it. Claim stays at -1 until Acquire has returned.
        QTRY_VERIFY_WITH_TIMEOUT(claim != -1, 10000);
        second.join();
        QCOMPARE(claim.load(), static_cast<int>(CSingleInstance::Claim::Raised));
        QTRY_COMPARE(activations, 1);  // after the second copy has had its answer

        // The first copy holds the lock but does not answer (its loop is busy).
        std::thread third([&] {
            CSingleInstance other(key);
            claim = static_cast<int>(other.Acquire({}, 300));
        });
        // Joining at once is deliberate: it stops the loop that would answer, so the other copy
        // waits out its 300 ms and reports Running instead of Raised.
        third.join();
        QCOMPARE(claim.load(), static_cast<int>(CSingleInstance::Claim::Running));
    }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
