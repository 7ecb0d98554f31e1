// The real window, offscreen, with its status page and API turned on, against quorlax-sim on
// loopback: what a client on this host sees and may do through it.

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "core/app/http_access.h"
#include "core/link/machine_commands.h"
#include "window_work.h"

namespace quorlax {
namespace {

using nlohmann::json;
using test::kTestPlots;

// The local addresses (hex, as /proc/net/tcp shows them) listening on port.
std::vector<std::string> ListeningAddresses(int port) {
    std::vector<std::string> found;
    // Both tables are read, so a listener on an IPv6 address is found too and cannot slip past the
    // loopback check.
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        // The first line of each table holds the column titles and is dropped.
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            const size_t colon = local.find(':');
            // State 0A is a listening socket, so connections that merely use the port are left
            // out. The port is in hex after the colon: 0100007F:1F90 is port 8080. The colon is
            // checked first because npos + 1 is 0, and the address would then be parsed as the
            // port.
            if (state == "0A" && colon != std::string::npos &&
                std::stoi(local.substr(colon + 1), nullptr, 16) == port) {
                found.push_back(local.substr(0, colon));
            }
        }
    }
    return found;
}

// SetUp chooses the port and writes the settings, then the test starts the window, and Connect
// fills in token and client. Get, Post and StateBecomes use that client, so they work only after
// Connect.
class WindowHttp : public test::WindowWork {
  protected:
    void SetUp() override {
        WindowWork::SetUp();
        httpPort = test::FreePort();
        ASSERT_GT(httpPort, 0);
        // The tests poll the API many times a second or so while they wait, so the request limit
        // is set far above what they need.
        test::WriteFile(
            app.File(kHttpSettingsFile),
            "[Http]\nEnabled=1\nPort=" + std::to_string(httpPort) + "\nRequestsPerMinute=100000\n");
    }
    // Waits for the window to serve and reads its token.
    void Connect(test::BackgroundProcess& window) {
        // The window's own message is the sign that it serves; the token is read and the client
        // made only after it.
        ASSERT_TRUE(window.WaitFor(std::regex("status page on http://127\\.0\\.0\\.1:[0-9]+/"),
                                   nullptr, 15000))
            << window.Output();
        token = test::ReadFile(app.File(kHttpTokenFile));
        // The token goes into a header value, where a line end from the file must not appear, and
        // the length check counts the token alone.
        while (!token.empty() && token.back() == '\n') {
            token.pop_back();
        }
        ASSERT_EQ(token.size(), 64u);
        client = std::make_unique<httplib::Client>("127.0.0.1", httpPort);
        client->set_read_timeout(30, 0);
    }
    httplib::Headers Auth() const { return {{"Authorization", "Bearer " + token}}; }
    // An answer other than 200 fails the test even inside a polling loop, though the loop goes on.
    // Text that is not JSON is parsed without an exception and, like any non-object, becomes an
    // empty object, so callers see their default values.
    json Get(const char* path) {
        auto r = client->Get(path, Auth());
        EXPECT_TRUE(r) << path;
        if (!r) {
            return {};
        }
        EXPECT_EQ(r->status, 200) << path << " " << r->body;
        const json j = json::parse(r->body, nullptr, false);
        return r->status == 200 && j.is_object() ? j : json::object();
    }
    // The status is left to the caller, as many tests expect a refusal. A result without a reply
    // must be ruled out before its status is read.
    httplib::Result Post(const std::string& path, const std::string& body) {
        return client->Post(path, Auth(), body, "application/octet-stream");
    }
    bool StateBecomes(int state, int timeoutMs = 20000) {
        // An answer without a machineState counts as -1, so polling simply goes on.
        return test::WaitUntil(
            [&] { return Get("/api/status").value("machineState", -1) == state; }, timeoutMs);
    }

    int httpPort = 0;
    std::string token;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(WindowHttp, StatusJobsRefusalsAndPauseAsThePanel) {
    // Slow enough that the job is still worked while it is paused and resumed.
    test::BackgroundProcess machine = StartMachine(4000);
    test::BackgroundProcess window = StartWindow();
    Connect(window);

    // Only on loopback.
    EXPECT_EQ(ListeningAddresses(httpPort), std::vector<std::string>{"0100007F"});

    for (const char* path : {"/api/status", "/api/jobs"}) {
        auto r = client->Get(path);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 401) << path;
    }
    // The body is a real plot file, so the 401 is due to the missing token and not to the content.
    auto unauthorisedPost = client->Post("/api/jobs", test::ReadFile(kTestPlots + "10x10.plt"),
                                         "application/octet-stream");
    ASSERT_TRUE(unauthorisedPost);
    EXPECT_EQ(unauthorisedPost->status, 401);
    // One byte over the limit of 8000000, the smallest size that must be refused.
    auto tooBig = Post("/api/jobs?name=big.plt", std::string(8000001, ';'));
    ASSERT_TRUE(tooBig);
    EXPECT_EQ(tooBig->status, 413);

    ASSERT_TRUE(test::WaitUntil([&] { return Get("/api/status").value("link", false); }, 15000))
        << window.Output();
    auto bad = Post("/api/jobs?name=notes.svg", "<svg but not quite");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 422) << bad->body;
    EXPECT_FALSE(json::parse(bad->body)["error"].get<std::string>().empty()) << bad->body;
    // A refused file must leave no page behind in the list.
    EXPECT_TRUE(Get("/api/jobs")["pages"].empty());

    auto added = Post("/api/jobs?name=square.plt", test::ReadFile(kTestPlots + "30x30.plt"));
    ASSERT_TRUE(added);
    ASSERT_EQ(added->status, 201) << added->body;
    EXPECT_GE(json::parse(added->body)["pagesAdded"].get<int>(), 1);
    const json jobs = Get("/api/jobs");
    ASSERT_FALSE(jobs["pages"].empty()) << jobs.dump();
    // The page's name is searched, not compared, since it may hold more than the file name.
    EXPECT_NE(jobs["pages"][0]["name"].get<std::string>().find("square.plt"), std::string::npos);

    // Automatic work starts it; pause and resume act as the panel's buttons.
    ASSERT_TRUE(StateBecomes(kStateWorking)) << window.Output();
    const json working = Get("/api/status");
    EXPECT_TRUE(working["jobRunning"]);
    ASSERT_TRUE(working["worked"].is_object()) << working.dump();
    EXPECT_NE(working["worked"]["name"].get<std::string>().find("square.plt"), std::string::npos);
    // Resume is refused with 409 while the machine works, just as a second pause is below: each
    // command is taken only in the state it fits.
    auto resumeRefused = Post("/api/resume", "{}");
    ASSERT_TRUE(resumeRefused);
    EXPECT_EQ(resumeRefused->status, 409);
    auto pause = Post("/api/pause", "{}");
    ASSERT_TRUE(pause);
    EXPECT_EQ(pause->status, 200) << pause->body;
    // The reply to the pause does not show that the machine has paused, so the state is awaited
    // before the next command, whose answer depends on it.
    ASSERT_TRUE(StateBecomes(kStatePaused)) << window.Output();
    auto pauseAgain = Post("/api/pause", "{}");
    ASSERT_TRUE(pauseAgain);
    EXPECT_EQ(pauseAgain->status, 409);
    auto resume = Post("/api/resume", "{}");
    ASSERT_TRUE(resume);
    EXPECT_EQ(resume->status, 200) << resume->body;
    ASSERT_TRUE(StateBecomes(kStateWorking)) << window.Output();

    // A cancel without its confirmation does nothing; with it, the job ends.
    auto unconfirmed = Post("/api/cancel", "{}");
    ASSERT_TRUE(unconfirmed);
    EXPECT_EQ(unconfirmed->status, 400);
    EXPECT_EQ(Get("/api/status")["machineState"], kStateWorking);
    auto cancel = Post("/api/cancel", R"({"confirm": true})");
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->status, 200) << cancel->body;
    ASSERT_TRUE(test::WaitUntil([&] { return Get("/api/jobs")["pages"].empty(); }, 20000))
        << window.Output();
    // The cancelled job's page leaves the list but is not lost: it shows up among the held ones.
    EXPECT_FALSE(Get("/api/jobs")["held"].empty());

    window.Signal(SIGTERM);
    EXPECT_EQ(window.Wait(15000), 0) << window.Output();
}

TEST_F(WindowHttp, APortInUseIsToldAndTheWindowWorksOn) {
    const int taken = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(taken, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(httpPort));
    // The port must be taken before the window starts, so that its own attempt to listen fails.
    ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(taken, 1), 0);
    test::BackgroundProcess window = StartWindow();
    // The message is accepted in English or Chinese, so the test does not depend on the window's
    // language.
    EXPECT_TRUE(window.WaitFor(
        std::regex("(cannot listen on|无法监听) 127\\.0\\.0\\.1:" + std::to_string(httpPort)),
        nullptr, 15000))
        << window.Output();
    window.Signal(SIGTERM);
    EXPECT_EQ(window.Wait(15000), 0) << window.Output();
    ::close(taken);
}

TEST_F(WindowHttp, OffWithoutItsSetting) {
    // Replaces the settings written by SetUp, which turn the page on.
    test::WriteFile(app.File(kHttpSettingsFile), "[Http]\nEnabled=0\n");
    test::BackgroundProcess window = StartWindow();
    // Nothing announces that a server stays off, so the window gets a fixed time in which a
    // listener or a token file would have appeared.
    Settle(2000);
    EXPECT_TRUE(ListeningAddresses(httpPort).empty());
    EXPECT_FALSE(FileExists(app.File(kHttpTokenFile)));
    window.Signal(SIGTERM);
    EXPECT_EQ(window.Wait(15000), 0) << window.Output();
}

}  // namespace
}  // namespace quorlax
