// quorlax-cli watch with the status page and HTTP API turned on, against quorlax-sim on
// loopback: a file posted to it is worked as a dropped one is, and paused, resumed and cancelled.

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "background_process.h"
#include "core/app/http_access.h"
#include "core/link/machine_commands.h"
#include "hot_folder.h"
#include "process.h"
#include "sim_process.h"
#include "test_support.h"

namespace quorlax {
namespace {

using nlohmann::json;
using test::kTestPlots;

// The steps lean on one another: the token is read once the server has announced itself, the
// posted page must be running before it can be paused, and the low job rate keeps it in work
// through pause, resume and cancel. A faster machine could finish the page before the later
// requests arrive.
TEST(WatchHttp, APostedFileIsWorkedAndTheQueueShown) {
    test::TempDir app;
    test::TempDir hot;
    test::TempDir records;
    const int httpPort = test::FreePort();
    ASSERT_GT(httpPort, 0);
    // The settings must be in place before the program starts. The high request limit leaves room
    // for the status polling further down, which sends many requests in a short time.
    test::WriteFile(
        app.File(kHttpSettingsFile),
        "[Http]\nEnabled=1\nPort=" + std::to_string(httpPort) + "\nRequestsPerMinute=100000\n");
    test::SimProcess sim({"--record-dir", records.Path(), "--startup-ms", "0", "--job-rate", "4000",
                          "--confirm-ms", "0"});
    ASSERT_GT(sim.Port(), 0);
    test::BackgroundProcess watch(
        {test::BinPath("quorlax-cli"), "watch", hot.Path(), "--net", sim.Target()},
        {{"QUORLAX_APPDIR", app.Path()}, {"QUORLAX_LOOPBACK_ONLY", "1"}});
    ASSERT_TRUE(watch.WaitFor(std::regex("status page on http://127\\.0\\.0\\.1:[0-9]+/")))
        << watch.Output();
    ASSERT_TRUE(watch.WaitFor(std::regex("link up"))) << watch.Output();
    std::string token = test::ReadFile(app.File(kHttpTokenFile));
    // Only the first 64 characters go into the header; a line end after them in the file would
    // spoil it.
    token.resize(64);
    httplib::Client client("127.0.0.1", httpPort);
    client.set_read_timeout(30, 0);
    const httplib::Headers auth{{"Authorization", "Bearer " + token}};
    // A failed request or a status other than 200 becomes an empty object. The state polls then
    // read -1, which matches no awaited state, so they try again instead of throwing.
    auto get = [&](const char* path) {
        auto r = client.Get(path, auth);
        return r && r->status == 200 ? json::parse(r->body) : json::object();
    };

    // The result is tested before its status is read, because it holds no response when the
    // connection itself fails.
    auto noToken = client.Get("/api/status");
    ASSERT_TRUE(noToken);
    EXPECT_EQ(noToken->status, 401);
    auto refused = client.Post("/api/jobs?name=x.plt", auth, "tiny", "application/octet-stream");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 422) << refused->body;

    auto added = client.Post("/api/jobs?name=posted.plt", auth,
                             test::ReadFile(kTestPlots + "30x30.plt"), "application/octet-stream");
    ASSERT_TRUE(added);
    ASSERT_EQ(added->status, 201) << added->body;
    ASSERT_TRUE(watch.WaitFor(std::regex("working posted\\.plt"), nullptr, 15000))
        << watch.Output();
    const json jobs = get("/api/jobs");
    ASSERT_FALSE(jobs["pages"].empty()) << jobs.dump();
    EXPECT_TRUE(jobs["pages"][0]["worked"]);
    // The printed line comes from the program, the state from the machine as the API reports it.
    // Pausing waits for the second.
    ASSERT_TRUE(test::WaitUntil(
        [&] { return get("/api/status").value("machineState", -1) == kStateWorking; }, 15000));
    auto pause = client.Post("/api/pause", auth, "{}", "application/json");
    ASSERT_TRUE(pause);
    EXPECT_EQ(pause->status, 200) << pause->body;
    ASSERT_TRUE(test::WaitUntil(
        [&] { return get("/api/status").value("machineState", -1) == kStatePaused; }, 15000));
    auto resume = client.Post("/api/resume", auth, "{}", "application/json");
    ASSERT_TRUE(resume);
    EXPECT_EQ(resume->status, 200) << resume->body;
    ASSERT_TRUE(test::WaitUntil(
        [&] { return get("/api/status").value("machineState", -1) == kStateWorking; }, 15000));
    // Unlike pause and resume, the cancel request carries a confirmation in its body.
    auto cancel = client.Post("/api/cancel", auth, R"({"confirm": true})", "application/json");
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->status, 200) << cancel->body;
    ASSERT_TRUE(watch.WaitFor(std::regex("cancelled posted\\.plt"), nullptr, 15000))
        << watch.Output();
    EXPECT_TRUE(test::WaitUntil([&] { return get("/api/jobs")["pages"].empty(); }, 10000));

    watch.Signal(SIGINT);
    EXPECT_EQ(watch.Wait(15000), 0) << watch.Output();
}

}  // namespace
}  // namespace quorlax
