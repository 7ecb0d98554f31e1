#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "core/app/instance_dir.h"
#include "core/app/launch_files.h"
#include "core/frame/frame_rules.h"
#include "core/platform/paths.h"
#include "other_user.h"
#include "ui/app/app_files.h"
#include "ui/app/language.h"
#include "ui/app/single_instance.h"
#include "ui_test_support.h"

using namespace quorlax;

namespace {

// A temporary directory every user may write in, as /tmp, made the one the single-instance
// lock falls back to ($XDG_RUNTIME_DIR unset) while it lives.
struct SharedTemp {
    SharedTemp() {
        ::chmod(QFile::encodeName(dir.path()).constData(), 01777);
        for (size_t i = 0; i < 3; ++i) {
            saved[i] = qgetenv(kNames[i]);
        }
        qputenv("TMPDIR", QFile::encodeName(dir.path()));
        qputenv("XDG_RUNTIME_DIR", QByteArray());
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.path() + QStringLiteral("/cache")));
    }
    ~SharedTemp() {
        for (size_t i = 0; i < 3; ++i) {
            if (saved[i].isNull()) {
                qunsetenv(kNames[i]);
            } else {
                qputenv(kNames[i], saved[i]);
            }
        }
    }
    std::string Path() const { return QFile::encodeName(dir.path()).toStdString(); }
    static constexpr const char* kNames[] = {"TMPDIR", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME"};
    QTemporaryDir dir;
    QByteArray saved[3];
};

// Where the socket of a listening copy is.
std::string SocketPath(const CSingleInstance& instance) {
    const QString name = instance.ServerName();
    return QFile::encodeName(
               QDir::isAbsolutePath(name) ? name : QDir::tempPath() + QLatin1Char('/') + name)
        .toStdString();
}

std::string Parent(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

// A client of this user that connects and sends nothing.
int IdleClient(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address;
    if (fd < 0 || !test::UnixAddress(path, address) ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        return -1;
    }
    return fd;
}

// The other end has closed the connection.
bool ClosedByPeer(int fd) {
    pollfd p{fd, POLLIN, 0};
    char byte;
    return ::poll(&p, 1, 0) == 1 && ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

const char* const kOtherUser = "quorlax-other";

// A second start from another thread while this one keeps its loop running.
CSingleInstance::Claim SecondStart(const QString& key, const QStringList& files,
                                   bool planned = false) {
    std::atomic<int> claim{-1};
    std::thread second([&] {
        CSingleInstance other(key);
        claim = static_cast<int>(other.Acquire(files, 3000, planned));
    });
    const QDeadlineTimer deadline(15000);
    while (claim == -1 && !deadline.hasExpired()) {
        QTest::qWait(10);
    }
    second.join();
    return static_cast<CSingleInstance::Claim>(claim.load());
}

}  // namespace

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

    // Even where another user could reach the socket (here it is opened up on purpose), the
    // running copy hears only its own user: the stranger gets no answer and hands over nothing.
    void aClientOfAnotherUserIsDroppedUnheard() {
        std::string why;
        const auto stranger = test::EnsureOtherUser(kOtherUser, &why);
        if (!stranger) {
            QSKIP(why.c_str());
        }
        SharedTemp temp;
        CSingleInstance first(QStringLiteral("stranger-client"));
        QCOMPARE(first.Acquire(), CSingleInstance::Claim::First);
        int activations = 0;
        connect(&first, &CSingleInstance::ActivationRequested, this, [&] { ++activations; });
        const std::string socket = SocketPath(first);
        QCOMPARE(::chmod(socket.c_str(), 0777), 0);
        if (Parent(socket) != temp.Path()) {
            QCOMPARE(::chmod(Parent(socket).c_str(), 0711), 0);
        }
        test::OtherUserClient client(*stranger, socket, FormatActivationRequest({"/tmp/a.plt"}));
        QTRY_VERIFY_WITH_TIMEOUT(client.Done(), 10000);
        QCOMPARE(client.Output(), std::string("connected\n"));  // reached it, had no "ok"
        QTest::qWait(100);
        QCOMPARE(activations, 0);
        ::chmod(Parent(socket).c_str(), 0700);
    }

    // A socket of another user in the running copy's place (swapped in as only root could) is
    // no running copy: a second start tells it nothing and says "Application running".
    void aServerOfAnotherUserIsToldNothing() {
        std::string why;
        const auto stranger = test::EnsureOtherUser(kOtherUser, &why);
        if (!stranger) {
            QSKIP(why.c_str());
        }
        SharedTemp temp;
        const QString key = QStringLiteral("stranger-server");
        CSingleInstance first(key);
        QCOMPARE(first.Acquire(), CSingleInstance::Claim::First);
        const std::string theirs = temp.Path() + "/theirs";
        test::OtherUserListener listener(*stranger, {theirs}, {}, {theirs + "/socket"});
        QVERIFY(listener.Ready());
        QCOMPARE(::rename((theirs + "/socket").c_str(), SocketPath(first).c_str()), 0);

        QCOMPARE(SecondStart(key, {QStringLiteral("/tmp/a.plt")}), CSingleInstance::Claim::Running);
        QTest::qWait(100);
        QCOMPARE(listener.Received(), size_t{0});
    }

    // Clients that connect and say nothing are dropped after a few seconds, and no more than a
    // bounded number are kept meanwhile; then a second start is heard as ever.
    void idleClientsAreBoundedAndTimeOut() {
        SharedTemp temp;
        const QString key = QStringLiteral("idle-clients");
        CSingleInstance first(key);
        QCOMPARE(first.Acquire(), CSingleInstance::Claim::First);
        QStringList handed;
        connect(&first, &CSingleInstance::ActivationRequested, this,
                [&](const QStringList& files) { handed = files; });
        std::vector<int> idle;
        for (int i = 0; i < 40; ++i) {
            const int fd = IdleClient(SocketPath(first));
            QVERIFY(fd >= 0);
            idle.push_back(fd);
        }
        const auto open = [&] {
            return std::count_if(idle.begin(), idle.end(),
                                 [](int fd) { return !ClosedByPeer(fd); });
        };
        QTest::qWait(500);
        QVERIFY2(open() <= kMaxInstanceClients, std::to_string(open()).c_str());
        QTRY_VERIFY_WITH_TIMEOUT(open() == 0, kInstanceClientTimeoutMs + 5000);
        for (int fd : idle) {
            ::close(fd);
        }

        QCOMPARE(SecondStart(key, {QStringLiteral("/tmp/a.plt")}), CSingleInstance::Claim::Raised);
        QTRY_COMPARE(handed, QStringList{QStringLiteral("/tmp/a.plt")});
    }

    // Files to plan arrive marked so; plain files of another start stay plain.
    void filesToPlanAreHandedOverMarked() {
        SharedTemp temp;
        const QString key = QStringLiteral("planned-files");
        CSingleInstance first(key);
        QCOMPARE(first.Acquire(), CSingleInstance::Claim::First);
        QStringList handed;
        QList<bool> planned;
        connect(&first, &CSingleInstance::ActivationRequested, this,
                [&](const QStringList& files, const QList<bool>& plan) {
                    handed += files;
                    planned += plan;
                });
        const QStringList two = {QStringLiteral("/tmp/a.svg"), QStringLiteral("/tmp/b.plt")};
        QCOMPARE(SecondStart(key, two, true), CSingleInstance::Claim::Raised);
        QTRY_COMPARE(handed, two);
        QCOMPARE(SecondStart(key, {QStringLiteral("/tmp/c.plt")}), CSingleInstance::Claim::Raised);
        QTRY_COMPARE(handed.size(), 3);
        QCOMPARE(planned, (QList<bool>{true, true, false}));
    }

    // A running window of an older version knows only "open": it drops a request with a line it
    // does not know, unanswered. Files to plan are then refused as a whole (never added
    // unplanned), and the second start says so at once instead of waiting; plain files it
    // takes as before.
    void anOlderWindowRefusesFilesToPlanAndTheSecondStartSaysSo() {
        SharedTemp temp;
        // The key of the program run below: its application directory.
        QTemporaryDir app;
        const QByteArray savedAppDir = qgetenv("QUORLAX_APPDIR");
        qputenv("QUORLAX_APPDIR", QFile::encodeName(app.path() + QLatin1Char('/')));
        const QString key = QString::fromStdString(ApplicationDirectory());
        qputenv("QUORLAX_APPDIR", savedAppDir);
        const CSingleInstance names(key);
        QLockFile lock(names.LockPath());
        QVERIFY(lock.tryLock(0));
        QLocalServer::removeServer(names.ServerName());
        QLocalServer older;
        QVERIFY(older.listen(names.ServerName()));
        QStringList taken;
        connect(&older, &QLocalServer::newConnection, this, [&] {
            QLocalSocket* client = older.nextPendingConnection();
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [&taken, client] {
                QByteArray request = client->property("request").toByteArray() + client->readAll();
                client->setProperty("request", request);
                if (!request.endsWith('\n')) {
                    return;
                }
                const QList<QByteArray> lines = request.chopped(1).split('\n');
                if (lines.last() != "end") {
                    return;
                }
                QStringList files;
                for (const QByteArray& line : lines.mid(1, lines.size() - 2)) {
                    if (!line.startsWith("open ")) {
                        client->disconnectFromServer();  // broken: no answer, nothing taken
                        return;
                    }
                    files << QString::fromUtf8(line.mid(5));
                }
                client->write("ok\n");
                client->flush();
                client->disconnectFromServer();
                taken += files;
            });
        });
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(SecondStart(key, {QStringLiteral("/tmp/a.svg")}, true),
                 CSingleInstance::Claim::Refused);
        QVERIFY2(clock.elapsed() < 2500, std::to_string(clock.elapsed()).c_str());
        QTest::qWait(100);
        QVERIFY(taken.isEmpty());
        // The program itself ends with 1 at once, no box, and names what it did not hand over.
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUORLAX_APPDIR"), app.path() + QLatin1Char('/'));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        const QString drawing = app.path() + QStringLiteral("/drawing one.svg");
        program.start(QStringLiteral(QUORLAX_BIN_DIR "/quorlax"),
                      {QStringLiteral("--plan"), drawing});
        QTRY_VERIFY_WITH_TIMEOUT(program.state() == QProcess::NotRunning, 10000);
        QCOMPARE(program.exitCode(), 1);
        const QString said = QString::fromUtf8(program.readAllStandardError());
        QVERIFY2(said.contains(QStringLiteral("\n  ") + drawing + QLatin1Char('\n')),
                 qPrintable(said));
        QVERIFY(taken.isEmpty());
        QCOMPARE(SecondStart(key, {QStringLiteral("/tmp/a.svg")}), CSingleInstance::Claim::Raised);
        QTRY_COMPARE(taken, QStringList{QStringLiteral("/tmp/a.svg")});
        // A window that does not answer in time is still only "running", planned or not.
        older.close();
        QLocalServer silent;
        QVERIFY(silent.listen(names.ServerName()));
        std::atomic<int> claim{-1};
        std::thread second([&] {
            CSingleInstance other(key);
            claim = static_cast<int>(other.Acquire({QStringLiteral("/tmp/a.svg")}, 300, true));
        });
        second.join();
        QCOMPARE(claim.load(), static_cast<int>(CSingleInstance::Claim::Running));
    }

    // A socket that cannot listen (here its path is longer than a local socket's name may be)
    // leaves the window running alone, and the operator is told, in the display language.
    void aSocketThatCannotListenIsSaidInBothLanguages() {
        QTemporaryDir base;
        std::string dir = QFile::encodeName(base.path()).toStdString();
        while (dir.size() < 120) {
            dir += "/deeper";
            QCOMPARE(::mkdir(dir.c_str(), 0700), 0);
        }
        CSingleInstance first(QStringLiteral("long-name"), InstanceDirPlaces{dir, "", ""});
        QCOMPARE(first.Acquire(), CSingleInstance::Claim::First);
        uitest::CleanState clean;
        SetDisp().Language = 1;
        const std::string socket = QFile::encodeName(first.ServerName()).toStdString();
        QVERIFY2(
            first.Notice().rfind("The single-instance socket cannot listen: " + socket, 0) == 0,
            first.Notice().c_str());
        QVERIFY(first.Notice().find("a second start cannot hand its files to this window") !=
                std::string::npos);
        SetDisp().Language = 0;
        QVERIFY(first.Notice().rfind("单实例套接字无法监听：" + socket, 0) == 0);
    }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
