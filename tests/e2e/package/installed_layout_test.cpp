// The program as the Debian package installs it: extracted into a temporary root and run from
// there as a user who may not write the executable's directory (an unprivileged user when the
// test runs as root, a read-only directory otherwise). Its files must then live in
// $XDG_DATA_HOME/quorlax/, and the English texts come from the share directory.
#include <dirent.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "background_process.h"
#include "core/platform/paths.h"
#include "process.h"
#include "test_support.h"

namespace quorlax {
namespace {

using test::TempDir;

std::string PackagePath() {
    const std::string dir = QUORLAX_PACKAGE_DIR;
    std::string found;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name.rfind("quorlax_", 0) == 0 && name.size() > 4 &&
                name.compare(name.size() - 4, 4, ".deb") == 0) {
                found = dir + "/" + name;
            }
        }
        ::closedir(d);
    }
    return found;
}

// Who runs the installed program: as root, the unprivileged "nobody", for whom the extracted
// tree is someone else's; otherwise this user, with the executable's directory made read-only.
struct Runner {
    bool asNobody = ::geteuid() == 0;
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    Runner() {
        if (asNobody) {
            if (const passwd* pw = ::getpwnam("nobody")) {
                uid = pw->pw_uid;
                gid = pw->pw_gid;
            }
        }
    }
    std::vector<std::string> Command(std::vector<std::string> argv) const {
        if (asNobody) {
            argv.insert(argv.begin(), {QUORLAX_SETPRIV, "--reuid=" + std::to_string(uid),
                                       "--regid=" + std::to_string(gid), "--clear-groups", "--"});
        }
        return argv;
    }
    // A directory the program may write.
    void Own(const std::string& path, mode_t mode) const {
        ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
        if (asNobody) {
            ASSERT_EQ(::chown(path.c_str(), uid, gid), 0) << path;
        }
    }
};

class InstalledLayoutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        deb = PackagePath();
        ASSERT_FALSE(deb.empty()) << "no package in " << QUORLAX_PACKAGE_DIR;
        const test::ProcessResult x = test::RunProcess({QUORLAX_DPKG_DEB, "-x", deb, root.Path()});
        ASSERT_EQ(x.exitCode, 0) << x.err;
        // The temporary root is private to its creator; the program's user must read it.
        ASSERT_EQ(::chmod(root.Path().c_str(), 0755), 0);
        bin = root.File("usr/bin");
        if (!runner.asNobody) {
            ASSERT_EQ(::chmod(bin.c_str(), 0555), 0);
        }
        runner.Own(home.Path(), 0700);
        runner.Own(runtime.Path(), 0700);
        ASSERT_TRUE(MakeDirectories(home.File("data/quorlax")));
        runner.Own(home.File("data"), 0700);
        runner.Own(home.File("data/quorlax"), 0700);
        appDir = home.File("data/quorlax/");
    }
    void TearDown() override { ::chmod(bin.c_str(), 0755); }

    std::vector<std::pair<std::string, std::string>> Env() const {
        return {{"QUORLAX_APPDIR", ""},
                {"XDG_DATA_HOME", home.File("data")},
                {"XDG_RUNTIME_DIR", runtime.Path()},
                {"HOME", home.Path()},
                {"QT_QPA_PLATFORM", "offscreen"},
                {"QUORLAX_LOOPBACK_ONLY", "1"}};
    }

    Runner runner;
    TempDir root;
    TempDir home;
    TempDir runtime;
    std::string deb;
    std::string bin;
    std::string appDir;
};

TEST_F(InstalledLayoutTest, FilesLiveInTheUserDataDirectoryAndSigtermSavesThere) {
    // English, so that the translation must be found in the share directory (a missing one
    // would stop start-up at its message), on the USB link: no network traffic at all.
    test::WriteFile(appDir + "setting.ini", "[Para]\nLanguage=1\nMachineIP=16777343\n");
    const std::string plot = root.File("usr/share/quorlax/TestPlt/10x10.plt");
    test::BackgroundProcess app(runner.Command({bin + "/quorlax", plot}), Env());

    // The plot file named on the command line went into the list, whose copy is kept.
    ASSERT_TRUE(test::WaitUntil([&] { return FileExists(appDir + "joblist.recovery"); }, 20000))
        << app.Output();
    for (const char* made : {"fon_en.bin", "fon_hz.bin", "TestPlt/10x10.plt", "TestPlt/50x50.plt",
                             "User Manual for Parameter.pdf", "平板喷切参数说明.pdf"}) {
        EXPECT_TRUE(FileExists(appDir + made)) << made;
    }
    EXPECT_TRUE(DirectoryExists(appDir + "plot"));
    struct stat st {};
    ASSERT_EQ(::stat((appDir + "fon_en.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, runner.uid);

    app.Signal(SIGTERM);
    ASSERT_EQ(app.Wait(20000), 0) << app.Output();
    const std::string ini = test::ReadFile(appDir + "setting.ini");
    EXPECT_NE(ini.find("Language=1\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("DataDir=" + appDir + "plot/\n"), std::string::npos) << ini;
    EXPECT_NE(test::ReadFile(appDir + "window.ini").find("File1=" + plot), std::string::npos);
    EXPECT_FALSE(FileExists(appDir + "joblist.recovery"));  // a clean exit removes it
    EXPECT_EQ(app.Output().find("加载英文语言包失败"), std::string::npos) << app.Output();

    // Nothing went beside the installed programs.
    for (const char* name : {"setting.ini", "fon_en.bin", "TestPlt", "plot", "window.ini"}) {
        EXPECT_FALSE(FileExists(bin + "/" + name)) << name;
    }
}

TEST_F(InstalledLayoutTest, TheInstalledToolsRunFromThePackage) {
    const test::ProcessResult info =
        test::RunProcess(runner.Command({bin + "/quorlax-cli", "info",
                                         root.File("usr/share/quorlax/TestPlt/10x10.plt")}),
                         Env());
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("10x10.plt"), std::string::npos) << info.out;
    EXPECT_TRUE(FileExists(appDir + "fon_en.bin"));  // the same application directory

    // Whoever runs it, root included, an installed program never writes beside itself.
    const test::ProcessResult direct = test::RunProcess(
        {bin + "/quorlax-cli", "info", root.File("usr/share/quorlax/TestPlt/20x20.plt")}, Env());
    EXPECT_EQ(direct.exitCode, 0) << direct.err;
    EXPECT_FALSE(FileExists(bin + "/fon_en.bin"));

    const test::ProcessResult sim =
        test::RunProcess(runner.Command({bin + "/quorlax-sim", "--help"}), Env());
    EXPECT_EQ(sim.exitCode, 0) << sim.err;
    EXPECT_NE(sim.out.find("Usage: quorlax-sim"), std::string::npos);
}

}  // namespace
}  // namespace quorlax
