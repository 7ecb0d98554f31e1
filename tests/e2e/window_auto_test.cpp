// The real window, offscreen, with automatic work on against quorlax-sim on loopback: plot files
// dropped into the data directory are taken, worked once each and recorded by the machine
// exactly as quorlax-cli streams them.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "window_work.h"

namespace quorlax {
namespace {

using test::Finished;
using test::kTestPlots;

class WindowAutoWork : public test::WindowWork {};

TEST_F(WindowAutoWork, DroppedFilesWaitForTheMachineThenAreEachWorkedOnce) {
    const std::string sub = data.File("sub");
    ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
    test::WriteFile(sub + "/inside.plt", test::ReadFile(kTestPlots + "10x10.plt"));

    test::BackgroundProcess window = StartWindow();
    Drop("10x10.plt", "a.plt");
    // No machine yet: the file stays where it is.
    Settle(1500);
    EXPECT_TRUE(FileExists(data.File("a.plt")));

    test::BackgroundProcess machine = StartMachine();
    ASSERT_TRUE(test::WaitUntil([&] { return Recorded(1); }, 20000)) << window.Output();
    EXPECT_FALSE(FileExists(data.File("a.plt")));
    // These arrive while the first page runs, so they wait for confirmation on the machine.
    Drop("20x20.plt", "b.plt");
    ASSERT_TRUE(test::WaitUntil([&] { return !FileExists(data.File("b.plt")); }));
    Drop("30x30.plt", "c");
    test::WriteFile(data.File("notes.txt"), "to do\n");
    ASSERT_TRUE(test::WaitUntil([&] { return Recorded(3); }, 30000)) << window.Output();
    EXPECT_FALSE(FileExists(data.File("c")));
    EXPECT_FALSE(FileExists(data.File("notes.txt")));
    // The run ends with the third page.
    ASSERT_TRUE(machine.WaitFor(Finished(3), nullptr, 30000)) << machine.Output();

    // A file still being written is taken only once it is closed, and whole.
    const std::string whole = test::ReadFile(kTestPlots + "20x20.plt");
    const std::string slow = data.File("slow.plt");
    const int writer = ::open(slow.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(writer, 0);
    const size_t half = whole.size() / 2;
    ASSERT_EQ(::write(writer, whole.data(), half), static_cast<ssize_t>(half));
    Settle(1000);
    EXPECT_TRUE(FileExists(slow));
    ASSERT_EQ(::write(writer, whole.data() + half, whole.size() - half),
              static_cast<ssize_t>(whole.size() - half));
    ::close(writer);
    ASSERT_TRUE(test::WaitUntil([&] { return Recorded(4); }, 30000)) << window.Output();
    EXPECT_FALSE(FileExists(slow));
    // Nothing is worked twice.
    ASSERT_TRUE(machine.WaitFor(Finished(4), nullptr, 30000)) << machine.Output();
    Settle(1000);
    EXPECT_FALSE(Recorded(5));
    EXPECT_TRUE(FileExists(sub + "/inside.plt"));

    window.Signal(SIGTERM);
    EXPECT_EQ(window.Wait(15000), 0) << window.Output();
    ExpectJob(1, "10x10.plt", 52);
    ExpectJob(2, "20x20.plt", 51);
    ExpectJob(3, "30x30.plt", 51);
    // The run had ended: the late file starts a new one at once.
    ExpectJob(4, "20x20.plt", 52);
}

}  // namespace
}  // namespace quorlax
