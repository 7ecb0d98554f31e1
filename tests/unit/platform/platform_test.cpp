/*
 * Checks the small services between the core and its surroundings: picking text by language,
 * showing messages, sending events to the main window and finding the application directory.
 * Messages and events go through a replaceable receiver, which the tests swap for one that records
 * what arrives.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "core/app/settings.h"
#include "core/platform/events.h"
#include "core/platform/message.h"
#include "core/platform/paths.h"
#include "test_support.h"

namespace quorlax {
namespace {

class PlatformTest : public test::SettingsTest {};

// Language 0 selects Chinese; other values, even -1, fall back to English. The setting changes
// between calls, so PickText must read it afresh each time.
TEST_F(PlatformTest, PickTextFollowsLanguageAtTheMomentOfShowing) {
    const std::pair<int, const char*> cases[] = {
        {0, "中文"}, {1, "English"}, {2, "English"}, {-1, "English"}};
    for (const auto& [language, expected] : cases) {
        SetDisp().Language = language;
        EXPECT_STREQ(PickText("中文", "English"), expected) << language;
    }
}

TEST_F(PlatformTest, RecorderCapturesMessagesFromAnyThread) {
    test::MessageRecorder recorder(MsgResult::Cancel);
    // Starts as Ok so that the Cancel checked below can only have come from the recorder.
    MsgResult fromThread = MsgResult::Ok;
    std::thread t([&] {
        fromThread = ShowMessage("是否取消？", "注意", MsgIcon::Stop, MsgButtons::OkCancel);
    });
    // The join must come before the checks, because the other thread writes fromThread without a
    // lock.
    t.join();
    ASSERT_EQ(recorder.Messages().size(), 1u);
    EXPECT_EQ(recorder.Messages()[0].text, "是否取消？");
    EXPECT_EQ(recorder.Messages()[0].caption, "注意");
    EXPECT_EQ(fromThread, MsgResult::Cancel);
}

TEST_F(PlatformTest, HeadlessHandlerTakesTheFirstButton) {
    EXPECT_EQ(StderrMessageHandler({"x", "y", MsgIcon::None, MsgButtons::OkCancel}), MsgResult::Ok);
    EXPECT_EQ(StderrMessageHandler({"x", "y", MsgIcon::None, MsgButtons::YesNo}), MsgResult::Yes);
}

struct CountingEvents : MainWindowEvents {
    int jobDone = 0, lastResult = 0, scans = 0, ready = 0;
    void JobDone(int result) override {
        ++jobDone;
        lastResult = result;
    }
    void ScanDataDir() override { ++scans; }
    void MachineReady() override { ++ready; }
};

TEST_F(PlatformTest, EventsReachTheInstalledReceiverOnly) {
    SendJobDone(1);  // nobody listening: dropped
    CountingEvents events;
    MainWindowEvents* previous = SetMainWindowEvents(&events);
    SendJobDone(2);
    SendScanDataDir();
    SendMachineReady();
    // Puts the former receiver back before the local one goes out of scope. The event sent next is
    // not counted, so ready stays at 1.
    SetMainWindowEvents(previous);
    SendMachineReady();
    EXPECT_EQ(events.jobDone, 1);
    EXPECT_EQ(events.lastResult, 2);
    EXPECT_EQ(events.scans, 1);
    EXPECT_EQ(events.ready, 1);
}

TEST(PathsTest, AppDirFromEnvironmentGetsATrailingSlash) {
    const char* old = std::getenv("QUORLAX_APPDIR");
    // Copied at once, because the pointer from getenv may become invalid when the environment is
    // changed.
    std::string saved = old ? old : "";
    ::setenv("QUORLAX_APPDIR", "/opt/quorlax", 1);
    EXPECT_EQ(ApplicationDirectory(), "/opt/quorlax/");
    ::unsetenv("QUORLAX_APPDIR");
    // Without the variable the directory depends on the machine, so only its form and existence
    // are checked.
    const std::string exeDir = ApplicationDirectory();
    EXPECT_EQ(exeDir.back(), '/');
    EXPECT_TRUE(DirectoryExists(exeDir));
    if (old) {
        ::setenv("QUORLAX_APPDIR", saved.c_str(), 1);
    }
}

}  // namespace
}  // namespace quorlax
