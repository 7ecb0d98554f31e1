#include "core/app/instance_dir.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/app/settings.h"
#include "test_support.h"

namespace quorlax {
namespace {

using test::TempDir;

// A uid no account of this machine has: root may give a directory to it.
constexpr uid_t kStranger = 54321;

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

TEST(InstanceDir, OnlyAPlainDirectoryOfTheUsersOwnThatNobodyElseMayEnterIsPrivate) {
    TempDir base;
    const uid_t me = ::getuid();
    const std::string own = base.File("own");
    ASSERT_EQ(::mkdir(own.c_str(), 0700), 0);
    const std::string open = base.File("open");
    ASSERT_EQ(::mkdir(open.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(open.c_str(), 0711), 0);  // others may pass through
    ASSERT_EQ(::symlink(own.c_str(), base.File("link").c_str()), 0);
    test::WriteFile(base.File("file"), "");
    struct Case {
        std::string path;
        PrivateDir expected;
    };
    const Case cases[] = {
        {own, PrivateDir::Ok},
        {base.File("missing"), PrivateDir::Missing},
        {open, PrivateDir::OpenMode},
        {base.File("link"), PrivateDir::NotADir},  // even to a private directory of one's own
        {base.File("file"), PrivateDir::NotADir},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckPrivateDir(c.path, me), c.expected) << c.path;
    }
    EXPECT_EQ(CheckPrivateDir(own, me + 1), PrivateDir::OtherOwner);

    // Made 0700 whatever the umask; what exists is taken as it is and never changed.
    const mode_t mask = ::umask(0);
    EXPECT_EQ(MakePrivateDir(base.File("new"), me), PrivateDir::Ok);
    ::umask(mask);
    EXPECT_EQ(ModeOf(base.File("new")) & 07777, 0700u);
    EXPECT_EQ(MakePrivateDir(open, me), PrivateDir::OpenMode);
    EXPECT_EQ(ModeOf(open) & 07777, 0711u);
    EXPECT_EQ(MakePrivateDir(base.File("link"), me), PrivateDir::NotADir);
    EXPECT_EQ(MakePrivateDir(base.File("missing/sub"), me), PrivateDir::Unusable);
}

// $XDG_RUNTIME_DIR when it is private, then TEMP/quorlax-<uid>, then CACHE/quorlax-<uid>; a
// place of another user is passed over and named.
TEST(InstanceDir, TheFirstPrivatePlaceIsTakenAndAnyOtherUsersPlaceIsPassedOver) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to give a directory to another user";
    }
    TempDir base;
    const uid_t me = ::getuid();
    const std::string name = "/quorlax-" + std::to_string(me);
    const std::string runtime = base.File("runtime");
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    const std::string foreign = base.File("foreign");  // a runtime directory of another user
    ASSERT_EQ(::mkdir(foreign.c_str(), 0700), 0);
    ASSERT_EQ(::chown(foreign.c_str(), kStranger, kStranger), 0);
    const std::string tmp = base.File("tmp");
    ASSERT_EQ(::mkdir(tmp.c_str(), 01777), 0);
    ASSERT_EQ(::chmod(tmp.c_str(), 01777), 0);
    const std::string cache = base.File("cache");

    InstanceDirChoice c = ChooseInstanceDir({runtime, tmp, cache}, me);
    EXPECT_EQ(c.dir, runtime);
    EXPECT_TRUE(c.refused.empty());
    EXPECT_EQ(InstanceDirNotice(c), "");

    // Unset or missing: the temporary directory's, made 0700, without a word (the slashes the
    // directory's name may end in do not matter).
    for (const std::string& none : {std::string(), base.File("gone"), std::string("relative")}) {
        c = ChooseInstanceDir({none, tmp + "//", cache}, me);
        EXPECT_EQ(c.dir, tmp + name) << none;
        EXPECT_TRUE(c.refused.empty()) << none;
    }
    EXPECT_EQ(ModeOf(tmp + name) & 07777, 0700u);

    // Another user took the temporary directory's name first; the runtime one is not ours.
    ASSERT_EQ(::rmdir((tmp + name).c_str()), 0);
    ASSERT_EQ(::mkdir((tmp + name).c_str(), 0777), 0);
    ASSERT_EQ(::chown((tmp + name).c_str(), kStranger, kStranger), 0);
    c = ChooseInstanceDir({foreign, tmp, cache}, me);
    EXPECT_EQ(c.dir, cache + name);
    ASSERT_EQ(c.refused.size(), 2u);
    EXPECT_EQ(c.refused[0].why, PrivateDir::OtherOwner);
    EXPECT_EQ(c.refused[1].path, tmp + name);
    EXPECT_EQ(ModeOf(cache) & 07777, 0700u);  // the cache directory was new

    // Nowhere at all: the program runs alone, and says so in the display language.
    c = ChooseInstanceDir({foreign, tmp, ""}, me);
    EXPECT_EQ(c.dir, "");
    SetDisp().Language = 1;
    EXPECT_EQ(InstanceDirNotice(c),
              "Not usable for the single-instance lock: " + foreign +
                  " (belongs to another user); " + tmp + name +
                  " (belongs to another user); this window runs without it, and a second start "
                  "opens a window of its own");
    SetDisp().Language = 0;
    EXPECT_EQ(InstanceDirNotice(c).rfind("单实例锁的目录不可用：" + foreign + " (属于其他用户)", 0),
              0u);
}

TEST(InstanceDir, ThePeerOfALocalSocketIsKnownByItsUser) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_EQ(PeerUserOf(pair[0]), ::getuid());
    EXPECT_EQ(PeerUserOf(pair[1]), ::getuid());
    ::close(pair[0]);
    ::close(pair[1]);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    EXPECT_EQ(PeerUserOf(pipeFds[0]), std::nullopt);  // no socket
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    EXPECT_EQ(PeerUserOf(-1), std::nullopt);
}

}  // namespace
}  // namespace quorlax
