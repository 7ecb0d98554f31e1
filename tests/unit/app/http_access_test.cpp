/*
 * Checks the rules that decide whether and to whom the HTTP interface answers. Settings and token
 * are loaded from real files in temporary directories, so the tests can vary content, file mode
 * and links and then look at what is left on disk. The header comparison and the rate limit need
 * no files; the limit is handed its time points, so no test sleeps.
 */
#include "core/app/http_access.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "test_support.h"

namespace quorlax {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(HttpSettings, OffOnLoopbackByDefaultAndReadFromItsOwnFile) {
    TempDir dir;
    HttpSettings none = LoadHttpSettings(dir.Path());
    EXPECT_FALSE(none.enabled);
    EXPECT_EQ(none.address, "127.0.0.1");
    EXPECT_EQ(none.port, kDefaultHttpPort);

    // A bad value falls back to its own default without spoiling the other keys: port 0, 70000 and
    // 12ab all give the default port, while Enabled=1 beside 12ab still counts. An empty address
    // means loopback, and keys under another section are ignored.
    struct Case {
        const char* text;
        bool enabled;
        int port;
        const char* address;
    } const cases[] = {
        {"[Http]\nEnabled=1\nPort=9000\n", true, 9000, "127.0.0.1"},
        {"[Http]\nEnabled=0\nPort=0\n", false, kDefaultHttpPort, "127.0.0.1"},
        {"[Http]\nEnabled=yes\nPort=70000\nAddress=\n", false, kDefaultHttpPort, "127.0.0.1"},
        {"[Http]\nEnabled=1\nPort=12ab\nAddress=0.0.0.0\n", true, kDefaultHttpPort, "0.0.0.0"},
        {"[Para]\nEnabled=1\n", false, kDefaultHttpPort, "127.0.0.1"},
    };
    for (const Case& c : cases) {
        WriteFile(dir.File(kHttpSettingsFile), c.text);
        const HttpSettings s = LoadHttpSettings(dir.Path());
        EXPECT_EQ(s.enabled, c.enabled) << c.text;
        EXPECT_EQ(s.port, c.port) << c.text;
        EXPECT_EQ(s.address, c.address) << c.text;
    }
}

// Uses lstat, so a link is reported as a link and not as its target, which the link test below
// relies on.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0);
    return st.st_mode;
}

TEST(ApiToken, MadeOncePrivateAndKept) {
    TempDir dir;
    std::string error;
    const std::string token = LoadOrCreateApiToken(dir.Path(), &error);
    ASSERT_EQ(token.size(), 64u) << error;
    EXPECT_EQ(ModeOf(dir.File(kHttpTokenFile)) & 0777, 0600u);
    EXPECT_EQ(ReadFile(dir.File(kHttpTokenFile)), token + "\n");
    // The second call must return the stored token without the newline that ends the file.
    EXPECT_EQ(LoadOrCreateApiToken(dir.Path()), token);
    TempDir other;
    EXPECT_NE(LoadOrCreateApiToken(other.Path()), token);
}

TEST(ApiToken, AFileOthersMayReadIsReplaced) {
    TempDir dir;
    const std::string path = dir.File(kHttpTokenFile);
    // The old token has the right length, which leaves the 0644 mode as the reason for replacing
    // it.
    const std::string old(64, 'a');
    WriteFile(path, old + "\n");
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    const std::string token = LoadOrCreateApiToken(dir.Path());
    ASSERT_EQ(token.size(), 64u);
    EXPECT_NE(token, old);
    EXPECT_EQ(ModeOf(path) & 0777, 0600u);
}

TEST(ApiToken, NeverWrittenThroughALink) {
    TempDir dir;
    TempDir elsewhere;
    const std::string target = elsewhere.File("target");
    WriteFile(target, "keep");
    ASSERT_EQ(::symlink(target.c_str(), dir.File(kHttpTokenFile).c_str()), 0);
    std::string error;
    EXPECT_EQ(LoadOrCreateApiToken(dir.Path(), &error), "");
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadFile(target), "keep");
    EXPECT_TRUE(S_ISLNK(ModeOf(dir.File(kHttpTokenFile))));
}

TEST(BearerMatches, OnlyTheExactToken) {
    const std::string token = "0123456789abcdef";
    struct Case {
        std::string header;
        bool match;
    } const cases[] = {
        {"Bearer 0123456789abcdef", true},  {"Bearer 0123456789abcdeF", false},
        {"Bearer 0123456789abcde", false},  {"Bearer 0123456789abcdef0", false},
        {"bearer 0123456789abcdef", false}, {"Basic 0123456789abcdef", false},
        {"0123456789abcdef", false},        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BearerMatches(c.header, token), c.match) << c.header;
    }
    // An empty token matches nothing, even though the header's remainder equals it.
    EXPECT_FALSE(BearerMatches("Bearer ", ""));
}

TEST(RateLimit, ABurstUpToTheMinutesShareThenRefilledOverTime) {
    RateLimit limit(60);
    const auto t0 = RateLimit::Clock::now();
    for (int i = 0; i < 60; ++i) {
        EXPECT_TRUE(limit.Take(t0)) << i;
    }
    // With 60 a minute, one permit returns each second: half a permit at 500 ms is refused, 1.1 at
    // 1100 ms allows one, and the 0.2 left at 1200 ms is refused.
    EXPECT_FALSE(limit.Take(t0));
    EXPECT_FALSE(limit.Take(t0 + std::chrono::milliseconds(500)));
    EXPECT_TRUE(limit.Take(t0 + std::chrono::milliseconds(1100)));
    EXPECT_FALSE(limit.Take(t0 + std::chrono::milliseconds(1200)));
    // A clock that went back takes nothing extra.
    EXPECT_FALSE(limit.Take(t0));
}

}  // namespace
}  // namespace quorlax
