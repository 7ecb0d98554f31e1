// The window's side of the HTTP API: requests handed to the window thread, posted files added to
// the list and shown, and a stop that never waits for a window thread that is busy stopping.

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <atomic>
#include <thread>

#include "core/app/http_access.h"
#include "core/document/quorlax_doc.h"
#include "ui/app/http_service.h"
#include "ui/frame/main_frame.h"
#include "ui/views/my_list_view.h"
#include "ui_test_support.h"

using namespace quorlax;

namespace {

int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        port = ntohs(addr.sin_port);
    }
    ::close(fd);
    return port;
}

void TurnOn(int port) {
    QFile ini(QString::fromStdString(Settings().AppDir + kHttpSettingsFile));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(("[Http]\nEnabled=1\nPort=" + std::to_string(port) + "\n").c_str());
}

httplib::Headers Auth() {
    return {{"Authorization", "Bearer " + LoadOrCreateApiToken(Settings().AppDir)}};
}

}  // namespace

class HttpServiceTest : public QObject {
    Q_OBJECT
  private slots:
    void aPostedFileJoinsTheListAndIsShown() {
        uitest::CleanState clean;
        const int port = FreeLoopbackPort();
        TurnOn(port);
        CMainFrame frame(CMainFrame::Options{false});
        CHttpService http(frame);
        http.Start();
        QCOMPARE(http.Port(), port);
        const httplib::Headers auth = Auth();
        QFile plot(QStringLiteral(QUORLAX_SOURCE_DIR "/resources/TestPlt/10x10.plt"));
        QVERIFY(plot.open(QIODevice::ReadOnly));
        const std::string body = plot.readAll().toStdString();
        std::atomic<int> status{0};
        std::thread client([&] {
            httplib::Client c("127.0.0.1", port);
            c.set_read_timeout(30, 0);
            auto r = c.Post("/api/jobs?name=posted.plt", auth, body, "application/octet-stream");
            status = r ? r->status : -1;
        });
        QTRY_VERIFY_WITH_TIMEOUT(status.load() != 0, 20000);
        client.join();
        QCOMPARE(status.load(), 201);
        QCOMPARE(frame.Doc().pages.size(), size_t{1});
        QCOMPARE(frame.JobList()->model()->rowCount(), 1);
        // Nothing of the posted file is left behind.
        QDir incoming(QString::fromStdString(Settings().AppDir + "http-incoming"));
        QVERIFY(incoming.entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
        http.Stop();
    }

    void aStopWhileARequestWaitsForTheWindowAnswersIt() {
        uitest::CleanState clean;
        const int port = FreeLoopbackPort();
        TurnOn(port);
        CMainFrame frame(CMainFrame::Options{false});
        CHttpService http(frame);
        http.Start();
        QVERIFY(http.Port() > 0);
        const httplib::Headers auth = Auth();
        std::atomic<int> status{0};
        std::atomic<bool> sent{false};
        std::thread client([&] {
            httplib::Client c("127.0.0.1", port);
            c.set_read_timeout(30, 0);
            sent = true;
            auto r = c.Get("/api/status", auth);
            status = r ? r->status : -1;
        });
        // The window thread does not handle its queue meanwhile: the request waits for it.
        while (!sent) {
            std::this_thread::yield();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        QElapsedTimer stopping;
        stopping.start();
        http.Stop();
        client.join();
        QCOMPARE(status.load(), 503);
        // Not after the window's 30 s wait.
        QVERIFY(stopping.elapsed() < 10000);
        // The request handed over before is dropped, not run on a stopped service.
        QCoreApplication::processEvents();
    }
};

QTEST_MAIN(HttpServiceTest)
#include "http_service_test.moc"
