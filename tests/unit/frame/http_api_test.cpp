/*
 * Checks the HTTP interface in two layers. The first tests call the helper functions directly:
 * cleaning upload names, deciding on control requests, building JSON, and listing pages, held
 * files and log lines. The later ones start a real server on the loopback address and talk to it
 * through an httplib client, with a fake backend in place of the program. A request there passes
 * the token check and the limits before it reaches the backend, whose counter shows whether a
 * refused upload got through.
 */
#include "core/frame/http_api.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <string>

#include "core/document/held_jobs.h"
#include "core/document/quorlax_doc.h"
#include "core/link/machine_commands.h"
#include "test_support.h"

namespace quorlax {
namespace {

using nlohmann::json;
using test::TempDir;
using test::WriteFile;

// Only the part after the last slash counts, and leading dots are dropped. When nothing remains,
// as with ".." or "a/b/", the name becomes "upload.plt". Spaces and semicolons turn into
// underscores, UTF-8 letters stay, and 300 characters are cut to 100.
TEST(UploadFileName, KeepsTheNamesLastPartAndSafeBytesOnly) {
    struct Case {
        std::string requested;
        std::string kept;
    } const cases[] = {
        {"drawing.svg", "drawing.svg"},
        {"../../etc/passwd", "passwd"},
        {"a/b/", "upload.plt"},
        {"", "upload.plt"},
        {"..", "upload.plt"},
        {".hidden.plt", "hidden.plt"},
        {"my file;rm -rf.plt", "my_file_rm_-rf.plt"},
        {"图纸.dxf", "图纸.dxf"},
        {std::string(300, 'x'), std::string(100, 'x')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UploadFileName(c.requested), c.kept) << c.requested;
    }
}

// Pause and resume need both the matching machine state and a job thread. Cancel does without the
// thread, so a working machine can be stopped even when this program is not running the job. A
// wrong state is answered with 409, a missing or unusable confirmation with 400; only the JSON
// boolean true in an object confirms, not the string "yes" or an array.
TEST(DecideControl, FollowsThePanelsRuleAndACancelNeedsItsConfirmation) {
    struct Case {
        ApiControl what;
        uint8_t state;
        bool jobThread;
        const char* body;
        bool act;
        int status;  // of the refusal
    } const cases[] = {
        {ApiControl::Pause, kStateWorking, true, "", true, 0},
        {ApiControl::Pause, kStateWorking, false, "", false, 409},
        {ApiControl::Pause, kStateReady, true, "", false, 409},
        {ApiControl::Resume, kStatePaused, true, "", true, 0},
        {ApiControl::Resume, kStatePaused, false, "", false, 409},
        {ApiControl::Resume, kStateReady, false, "", false, 409},
        {ApiControl::Cancel, kStateWorking, true, R"({"confirm": true})", true, 0},
        {ApiControl::Cancel, kStateWorking, false, R"({"confirm":true})", true, 0},
        {ApiControl::Cancel, kStateReady, false, R"({"confirm": true})", false, 409},
        {ApiControl::Cancel, kStateWorking, true, "", false, 400},
        {ApiControl::Cancel, kStateWorking, true, R"({"confirm": false})", false, 400},
        {ApiControl::Cancel, kStateWorking, true, R"({"confirm": "yes"})", false, 400},
        {ApiControl::Cancel, kStateWorking, true, R"([true])", false, 400},
        {ApiControl::Cancel, kStateWorking, true, R"({"confirm": tr)", false, 400},
    };
    for (const Case& c : cases) {
        const ControlDecision d = DecideControl(c.what, c.state, c.jobThread, c.body);
        EXPECT_EQ(d.act, c.act) << static_cast<int>(c.what) << " " << int(c.state) << c.body;
        // Rows that act carry status 0 as a filler, so the reply is examined for refusals only.
        if (!c.act) {
            EXPECT_EQ(d.reply.status, c.status) << c.body;
            EXPECT_TRUE(json::parse(d.reply.body).contains("error"));
        }
    }
}

// The names hold a byte that is not UTF-8, a quote, a line break and a control character.
// json::parse throws on malformed text, so getting as far as the field checks is already part of
// the test.
TEST(ApiJson, StatusAndJobsAreValidJsonWhateverTheNamesHold) {
    ApiStatus s;
    s.linkUp = true;
    s.machineState = kStateWorking;
    s.stateText = "工作中";
    s.workedPage = std::string("bad\xff\"name");
    s.workedIndex = 2;
    s.progress = 0.25;
    const json status = json::parse(StatusJson(s));
    EXPECT_EQ(status["machineState"], kStateWorking);
    EXPECT_EQ(status["worked"]["index"], 2);
    EXPECT_EQ(status["worked"]["progress"], 0.25);
    // An estimate that was not set must appear as null, so that a reader can tell "unknown" from
    // zero seconds.
    EXPECT_TRUE(status["worked"]["remainingSeconds"].is_null());
    EXPECT_EQ(json::parse(StatusJson(ApiStatus{}))["worked"], nullptr);

    // The held list stays empty here and must still come out as an array, because a default
    // nlohmann value would be written as null.
    ApiJobs jobs;
    jobs.pages.push_back({"a\nb", "10*20", 3, true});
    jobs.logLines = {"line \x01"};
    const json j = json::parse(JobsJson(jobs));
    EXPECT_EQ(j["pages"][0]["name"], "a\nb");
    EXPECT_EQ(j["pages"][0]["copies"], 3);
    EXPECT_TRUE(j["held"].is_array());
}

TEST(ApiJobs, HeldFilesNewestKeptAndTheLogsLastLines) {
    TempDir app;
    ::mkdir(HeldDir(app.Path()).c_str(), 0700);
    // The names begin with their time, so sorting them as text sorts them by age. They are written
    // out of order to show that the answer does not follow the directory's order: with a limit of
    // 2 the oldest goes, the rest come oldest first, and notes.txt is ignored.
    for (const char* name : {"20261215-160437-cancel.joblist", "20261214-100000-exit.joblist",
                             "notes.txt", "20261216-090000-cancel.joblist"}) {
        WriteFile(HeldDir(app.Path()) + name, "x");
    }
    EXPECT_EQ(HeldFileNames(app.Path(), 2),
              (std::vector<std::string>{"20261215-160437-cancel.joblist",
                                        "20261216-090000-cancel.joblist"}));
    EXPECT_TRUE(HeldFileNames(app.File("missing/")).empty());

    std::string log;
    for (int i = 0; i < 5000; ++i) {
        log += "2027-01-03 12:00:00 line " + std::to_string(i) + "\n";
    }
    // A last line without its line break is left out, as it may still be in the middle of being
    // written. The two lines returned are therefore 4998 and 4999.
    log += "half a line";
    WriteFile(app.File("work.log"), log);
    EXPECT_EQ(LastLogLines(app.File("work.log"), 2),
              (std::vector<std::string>{"2027-01-03 12:00:00 line 4998",
                                        "2027-01-03 12:00:00 line 4999"}));
    EXPECT_TRUE(LastLogLines(app.File("none.log"), 5).empty());
}

TEST(ApiJobs, PagesWithSizesCopiesAndAReasonForARefusedFile) {
    TempDir dir;
    CQuorlaxDoc doc;
    // A closed square of 400 plotter units a side, which at 40 units per millimetre is 10 mm.
    WriteFile(dir.File("square.plt"), "IN;SP1;PU0,0;PD400,0,400,400,0,400,0,0;PU;");
    AddFileReport report;
    ASSERT_EQ(doc.AddPlotFile(dir.File("square.plt"), AfterRead::Keep, report), 0) << report.why;
    const std::vector<ApiPage> pages = ApiPages(doc);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].copies, 1);
    EXPECT_FALSE(pages[0].size.empty());
    EXPECT_NE(pages[0].name.find("square.plt"), std::string::npos);
    EXPECT_EQ(AddJobReply("square.plt", 0, report).status, 201);

    // The reader's own reason must reach the client word for word in the error field, with status
    // 422.
    WriteFile(dir.File("bad.plt"), "tiny");
    AddFileReport refused;
    const int status = doc.AddPlotFile(dir.File("bad.plt"), AfterRead::Keep, refused);
    ASSERT_NE(status, 0);
    const ApiReply reply = AddJobReply("bad.plt", status, refused);
    EXPECT_EQ(reply.status, 422);
    EXPECT_EQ(json::parse(reply.body)["error"], refused.why);
}

// Stands in for the program behind the server. AddJob echoes the name and the body's size so that
// a test can see what arrived. The counter is atomic because handlers run on a server thread while
// the test thread waits in the client and reads it afterwards.
class FakeBackend : public HttpApiBackend {
  public:
    ApiReply Status() override { return {200, R"({"ok":true})"}; }
    ApiReply Jobs() override { return {200, "{}"}; }
    ApiReply AddJob(const std::string& name, const std::string& body) override {
        ++added;
        return {201, json{{"name", name}, {"bytes", body.size()}}.dump()};
    }
    ApiReply Control(ApiControl, const std::string&) override { return {200, "{}"}; }
    std::atomic<int> added{0};
};

class HttpServerTest : public ::testing::Test {
  protected:
    void Start(int perMinute = 1000) {
        HttpSettings settings;
        // Port 0 lets the system choose a free port, so parallel test runs do not collide. The
        // real number is known only once the server has started, which is why the client is
        // created after that.
        settings.port = 0;
        settings.requestsPerMinute = perMinute;
        server = std::make_unique<CHttpApiServer>(backend, settings, token);
        std::string error;
        ASSERT_TRUE(server->Start(&error)) << error;
        client = std::make_unique<httplib::Client>("127.0.0.1", server->Port());
        client->set_connection_timeout(5, 0);
        client->set_read_timeout(10, 0);
    }
    httplib::Headers Auth() const { return {{"Authorization", "Bearer " + token}}; }

    const std::string token = std::string(64, '7');
    // Declared before the server, and so destroyed after it: the server calls into the backend and
    // must not outlive it.
    FakeBackend backend;
    std::unique_ptr<CHttpApiServer> server;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(HttpServerTest, EveryRequestButThePageNeedsTheToken) {
    Start();
    // An unknown path also answers 401 without the token, and 404 only with it, so a stranger
    // cannot find out which paths exist.
    for (const char* path : {"/api/status", "/api/jobs", "/api/nothing"}) {
        auto r = client->Get(path);
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 401) << path;
        // The wrong token has the same length as the right one, so the refusal must come from
        // comparing its contents.
        auto wrong = client->Get(path, {{"Authorization", "Bearer " + std::string(64, '8')}});
        ASSERT_TRUE(wrong);
        EXPECT_EQ(wrong->status, 401) << path;
    }
    auto post = client->Post("/api/jobs", "IN;", "application/octet-stream");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 401);
    EXPECT_EQ(backend.added, 0);

    auto ok = client->Get("/api/status", Auth());
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(ok->body, R"({"ok":true})");
    auto page = client->Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("/api/status"), std::string::npos);
    EXPECT_EQ(client->Get("/api/nothing", Auth())->status, 404);
}

TEST_F(HttpServerTest, BodiesAboveTheReadersLimitAreRefused) {
    Start();
    auto fits = client->Post("/api/jobs?name=a.plt", Auth(), std::string(1000, 'x'),
                             "application/octet-stream");
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->status, 201);
    EXPECT_EQ(json::parse(fits->body)["name"], "a.plt");
    // One byte above the limit is enough for a 413. The backend's count stays at 1, from the
    // upload that fitted, so the large body never reached it.
    auto big = client->Post("/api/jobs", Auth(), std::string(MaxApiBody() + 1, 'x'),
                            "application/octet-stream");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 413);
    EXPECT_EQ(backend.added, 1);
}

TEST_F(HttpServerTest, TooManyRequestsAreAnswered429) {
    Start(5);
    int ok = 0;
    int limited = 0;
    // Eight quick requests against a limit of 5 give five answers and three refusals. Any other
    // status would add 0 to the refused count, and the last check would fail.
    for (int i = 0; i < 8; ++i) {
        auto r = client->Get("/api/status", Auth());
        ASSERT_TRUE(r);
        (r->status == 200 ? ok : limited) += r->status == 200 || r->status == 429 ? 1 : 0;
    }
    EXPECT_EQ(ok, 5);
    EXPECT_EQ(limited, 3);
}

TEST_F(HttpServerTest, StopsCleanlyWhatever) {
    Start();
    EXPECT_TRUE(server->Running());
    EXPECT_EQ(client->Get("/api/status", Auth())->status, 200);
    server->Stop();
    // A second stop must do nothing. Afterwards the client gets no response at all, so its result
    // tests false.
    server->Stop();
    EXPECT_FALSE(client->Get("/api/status", Auth()));
}

}  // namespace
}  // namespace quorlax
