#include "core/app/data_dir_rule.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/app/settings.h"
#include "test_support.h"

namespace quorlax {
namespace {

using test::TempDir;

// One rule for every way a data directory is chosen: compared by where the path leads, so
// that no spelling of a forbidden directory slips through.
TEST(DataDirRule, RefusesWhatMustNotBeEmptied) {
    TempDir base;
    const std::string app = base.File("opt/quorlax/");
    const std::string home = base.File("home/");
    for (const std::string& d : {base.File("opt"), app, home, home + "jobs", app + "plot"}) {
        ASSERT_EQ(::mkdir(d.c_str(), 0700), 0) << d;
    }
    ASSERT_EQ(::symlink(app.c_str(), base.File("link-to-app").c_str()), 0);
    const std::string appNoSlash = app.substr(0, app.size() - 1);
    struct Case {
        std::string dir;
        DataDirRefusal refusal;
    };
    const Case cases[] = {
        {"", DataDirRefusal::TooShort},
        {"/t", DataDirRefusal::TooShort},
        {"/", DataDirRefusal::TooShort},
        {"///", DataDirRefusal::Root},
        {"/./", DataDirRefusal::Root},
        {app, DataDirRefusal::AppDir},
        {appNoSlash, DataDirRefusal::AppDir},
        {app + "plot/..", DataDirRefusal::AppDir},
        {base.File("link-to-app/"), DataDirRefusal::AppDir},
        {base.File("opt/"), DataDirRefusal::AppDirAncestor},
        {base.Path(), DataDirRefusal::AppDirAncestor},
        {home, DataDirRefusal::Home},
        {home.substr(0, home.size() - 1) + "//", DataDirRefusal::Home},
        {"/etc/", DataDirRefusal::SystemDir},
        {"/usr/share", DataDirRefusal::SystemDir},
        {"/bin/", DataDirRefusal::SystemDir},
        {"/proc/self/", DataDirRefusal::SystemDir},
        {"/var/spool/", DataDirRefusal::SystemDir},
        {"/var", DataDirRefusal::SystemDir},
        // Allowed: the default under the application directory, a folder in the home
        // directory, a folder made inside /tmp, and a directory that does not exist (the
        // callers deal with it).
        {app + "plot/", DataDirRefusal::None},
        {home + "jobs/", DataDirRefusal::None},
        {base.File("elsewhere/../opt/quorlax/plot"), DataDirRefusal::None},
        {base.File("missing/"), DataDirRefusal::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckDataDirPlace(c.dir, app, home), c.refusal) << c.dir;
    }
}

TEST(DataDirRule, SaysWhyInTheDisplayLanguage) {
    ResetSettings();
    SetDisp().Language = 1;
    EXPECT_EQ(DataDirRefusalText(DataDirRefusal::Home), "it is the home directory");
    EXPECT_EQ(DataDirRefusalText(DataDirRefusal::None), "");
    SetDisp().Language = 0;
    EXPECT_EQ(DataDirRefusalText(DataDirRefusal::SystemDir), "这是系统目录");
    ResetSettings();
}

}  // namespace
}  // namespace quorlax
