// The window program's command line and its end by SIGTERM before its window is up.

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "background_process.h"
#include "core/app/http_access.h"
#include "core/document/quorlax_doc.h"
#include "core/platform/paths.h"
#include "hot_folder.h"
#include "process.h"
#include "test_support.h"

namespace quorlax {
namespace {

using test::TempDir;

class WindowCommandLineTest : public ::testing::Test {
  protected:
    std::vector<std::pair<std::string, std::string>> Env() const {
        return {{"QUORLAX_APPDIR", appDir.Path()},
                {"QT_QPA_PLATFORM", "offscreen"},
                {"QUORLAX_LOOPBACK_ONLY", "1"}};
    }
    TempDir appDir;
};

// Help and version need no display; an unknown option is a usage error. Nothing starts: no
// settings file, no restored files.
TEST_F(WindowCommandLineTest, HelpVersionAndUnknownOptionsEndBeforeAnyWindow) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: quorlax [OPTIONS] [FILE...]", ""},
        {{"-h"}, 0, "Usage: quorlax", ""},
        {{"--version"}, 0, "quorlax ", ""},
        {{"--bogus"}, 2, "", "quorlax: unknown option --bogus\n\nUsage: quorlax"},
        {{"file.plt", "-x"}, 2, "", "quorlax: unknown option -x"},
        {{"--plan", "--plans"}, 2, "", "quorlax: unknown option --plans"},
    };
    auto env = Env();
    // No display at all: the information options must not need one.
    env.emplace_back("DISPLAY", "");
    env.emplace_back("WAYLAND_DISPLAY", "");
    for (const Case& c : cases) {
        std::vector<std::string> argv = {test::BinPath("quorlax")};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        auto run = env;
        if (c.exitCode == 0) {
            run.emplace_back("QT_QPA_PLATFORM", "xcb");
        }
        const test::ProcessResult r = test::RunProcess(argv, run, 15000);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[0] << r.err;
        EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        if (c.args[0] == "--help") {
            EXPECT_NE(r.out.find("  --plan "), std::string::npos) << r.out;
        }
    }
    EXPECT_FALSE(FileExists(appDir.File("setting.ini")));
}

// A box shown during start-up (here: an archive that cannot be read) has its own message loop;
// SIGTERM still ends the program at once.
TEST_F(WindowCommandLineTest, SigtermEndsAStartUpBox) {
    test::BackgroundProcess app(
        {test::BinPath("quorlax"), test::DataPath("archive/broken_truncated_count.bin")}, Env());
    ASSERT_TRUE(test::WaitUntil(
        [&] { return FileExists(appDir.File("User Manual for Parameter.pdf")); }, 15000))
        << app.Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    app.Signal(SIGTERM);
    const int status = app.Wait(5000);
    EXPECT_NE(status, -1) << app.Output();
    if (status == -1) {
        app.Signal(SIGKILL);  // the end of the scope would wait for it for ever
        app.Wait();
    }
}

// The points of each curve of a page, in order.
using Curves = std::vector<std::vector<std::pair<int, int>>>;

Curves CurvesOf(const COnePage& page) {
    Curves out;
    for (const auto& curve : page.Curves) {
        out.emplace_back();
        for (const PlotPoint& p : curve->Points) {
            out.back().emplace_back(p.x, p.y);
        }
    }
    return out;
}

// The curves of the first page quorlax-cli info --json gives for a file.
Curves CliCurves(const std::vector<std::string>& args, const std::string& appDir) {
    std::vector<std::string> argv = {test::BinPath("quorlax-cli"), "info", "--json"};
    argv.insert(argv.end(), args.begin(), args.end());
    const test::ProcessResult r = test::RunProcess(argv, {{"QUORLAX_APPDIR", appDir}}, 15000);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::json pages = nlohmann::json::parse(r.out, nullptr, false);
    Curves out;
    if (!pages.is_array() || pages.empty()) {
        ADD_FAILURE() << r.out;
        return out;
    }
    for (const auto& curve : pages[0]["curves"]) {
        out.emplace_back();
        for (const auto& p : curve["points"]) {
            out.back().emplace_back(p[0].get<int>(), p[1].get<int>());
        }
    }
    return out;
}

// --plan plans the pages of the files it names, whatever plan.ini says and only those: when this
// start becomes the window and when it hands them to a running one. The window's pages (kept in
// a held file at its end) are the ones quorlax-cli info --plan lists.
TEST_F(WindowCommandLineTest, PlanPlansTheFilesNamedAlsoWhenHandedToARunningWindow) {
    const int httpPort = test::FreePort();
    ASSERT_GT(httpPort, 0);
    test::WriteFile(appDir.File("setting.ini"),
                    "[Para]\nConnectViaNet=1\nMachineIP=16777343\nAutoStartWork=0\n"
                    "FirstPageConfirm=0\nLanguage=1\n");
    test::WriteFile(
        appDir.File(kHttpSettingsFile),
        "[Http]\nEnabled=1\nPort=" + std::to_string(httpPort) + "\nRequestsPerMinute=100000\n");
    test::WriteFile(appDir.File("plan.ini"), "[Plan]\nPlanOnArrival=0\n");
    // A part listed before its hole and two cuts out of order: planning changes the order.
    TempDir files;
    const std::string drawing =
        "IN;SP4;PU0,0;PD4000,0,4000,4000,0,4000,0,0;"
        "PU1000,1000;PD3000,1000,3000,3000,1000,3000,1000,1000;"
        "PU9000,9000;PD9500,9000;PU5000,0;PD5500,0;";
    for (const char* name : {"first.plt", "plain.plt", "planned.plt"}) {
        test::WriteFile(files.File(name), drawing);
    }
    auto env = Env();
    env.emplace_back("QUORLAX_MACHINE_PORT", std::to_string(test::FreePort()));
    test::BackgroundProcess window({test::BinPath("quorlax"), "--plan", files.File("first.plt")},
                                   env);
    ASSERT_TRUE(
        window.WaitFor(std::regex("status page on http://127\\.0\\.0\\.1:[0-9]+/"), nullptr, 15000))
        << window.Output();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{files.File("plain.plt")},
          std::vector<std::string>{"--plan", files.File("planned.plt")}}) {
        std::vector<std::string> argv = {test::BinPath("quorlax")};
        argv.insert(argv.end(), args.begin(), args.end());
        const test::ProcessResult second = test::RunProcess(argv, env, 15000);
        EXPECT_EQ(second.exitCode, 0) << second.err;
    }
    std::string token = test::ReadFile(appDir.File(kHttpTokenFile)).substr(0, 64);
    httplib::Client client("127.0.0.1", httpPort);
    const auto pages = [&] {
        auto r = client.Get("/api/jobs", {{"Authorization", "Bearer " + token}});
        if (!r || r->status != 200) {
            return size_t{0};
        }
        return nlohmann::json::parse(r->body, nullptr, false)
            .value("pages", nlohmann::json::array())
            .size();
    };
    ASSERT_TRUE(test::WaitUntil([&] { return pages() == 3; }, 15000)) << window.Output();
    window.Signal(SIGTERM);
    ASSERT_EQ(window.Wait(15000), 0) << window.Output();

    std::vector<std::string> held = test::FilesIn(appDir.File("held"));
    std::erase_if(held, [](const std::string& path) { return !path.ends_with(".joblist"); });
    ASSERT_EQ(held.size(), 1u) << window.Output();
    PageList kept;
    std::string error;
    ASSERT_EQ(ReadJobListFile(held[0], kept, &error), 0) << error;
    ASSERT_EQ(kept.size(), 3u);
    const Curves planned = CliCurves({"--plan", files.File("first.plt")}, appDir.Path());
    const Curves asDrawn = CliCurves({files.File("plain.plt")}, appDir.Path());
    ASSERT_NE(planned, asDrawn);
    EXPECT_EQ(kept[0]->Name, "first.plt");
    EXPECT_EQ(CurvesOf(*kept[0]), planned);
    EXPECT_EQ(kept[1]->Name, "plain.plt");
    EXPECT_EQ(CurvesOf(*kept[1]), asDrawn);
    EXPECT_EQ(kept[2]->Name, "planned.plt");
    EXPECT_EQ(CurvesOf(*kept[2]), planned);
}

// Without a display (a terminal, a script): the files go to the window that runs; with none
// running, the program says it cannot open one and ends, never waiting on a box nobody sees.
TEST_F(WindowCommandLineTest, WithoutADisplayFilesAreHandedToTheRunningWindow) {
    TempDir files;
    test::WriteFile(files.File("square.plt"), "IN;SP1;PU0,0;PD4000,0,4000,4000,0,4000,0,0;");
    const std::vector<std::pair<std::string, std::string>> noDisplay = {
        {"QUORLAX_APPDIR", appDir.Path()},
        {"QUORLAX_LOOPBACK_ONLY", "1"},
        {"DISPLAY", ""},
        {"WAYLAND_DISPLAY", ""},
        {"QT_QPA_PLATFORM", ""}};
    const test::ProcessResult alone =
        test::RunProcess({test::BinPath("quorlax"), files.File("square.plt")}, noDisplay, 15000);
    EXPECT_FALSE(alone.timedOut);
    EXPECT_EQ(alone.exitCode, 1) << alone.err;
    EXPECT_NE(alone.err.find("DISPLAY"), std::string::npos) << alone.err;

    const int httpPort = test::FreePort();
    ASSERT_GT(httpPort, 0);
    test::WriteFile(appDir.File("setting.ini"),
                    "[Para]\nConnectViaNet=1\nMachineIP=16777343\nAutoStartWork=0\n");
    test::WriteFile(
        appDir.File(kHttpSettingsFile),
        "[Http]\nEnabled=1\nPort=" + std::to_string(httpPort) + "\nRequestsPerMinute=100000\n");
    auto env = Env();
    env.emplace_back("QUORLAX_MACHINE_PORT", std::to_string(test::FreePort()));
    test::BackgroundProcess window({test::BinPath("quorlax")}, env);
    ASSERT_TRUE(
        window.WaitFor(std::regex("status page on http://127\\.0\\.0\\.1:[0-9]+/"), nullptr, 15000))
        << window.Output();
    const test::ProcessResult handed =
        test::RunProcess({test::BinPath("quorlax"), files.File("square.plt")}, noDisplay, 15000);
    EXPECT_EQ(handed.exitCode, 0) << handed.err;
    const std::string token = test::ReadFile(appDir.File(kHttpTokenFile)).substr(0, 64);
    httplib::Client client("127.0.0.1", httpPort);
    EXPECT_TRUE(test::WaitUntil(
        [&] {
            auto r = client.Get("/api/jobs", {{"Authorization", "Bearer " + token}});
            return r && r->status == 200 &&
                   nlohmann::json::parse(r->body, nullptr, false)
                           .value("pages", nlohmann::json::array())
                           .size() == 1;
        },
        15000))
        << window.Output();
    window.Signal(SIGTERM);
    EXPECT_EQ(window.Wait(15000), 0) << window.Output();
}

}  // namespace
}  // namespace quorlax
