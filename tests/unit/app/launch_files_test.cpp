/*
 * Checks how files named at program start are told apart and how they are passed on as an
 * activation request. The kind is judged from content, with plot file as the answer for whatever
 * is not recognisably an archive. Requests are text: a raise line, one line for each file, and an
 * end line. The parser has three outcomes, a list, not yet complete, or broken, and the tests keep
 * the last two apart through the separate flag.
 */
#include "core/app/launch_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "test_support.h"

namespace quorlax {
namespace {

using test::DataPath;

TEST(LaunchFilesTest, ArchivesAreToldFromPlotFilesByTheirFirstBytes) {
    struct Case {
        std::string path;
        LaunchFileKind kind;
    };
    test::TempDir dir;
    // The explicit lengths here and below are needed because a string built from the bare literal
    // would stop at its first zero byte. Two zero bytes alone are an archive with a count of 0;
    // with more bytes after them, the file counts as a plot.
    test::WriteFile(dir.File("empty-list.plt"), std::string("\0\0", 2));  // name says plot
    test::WriteFile(dir.File("archive-named.bin"), "IN;SP1;PD0,0,100,100;");
    test::WriteFile(dir.File("two-zero-bytes-then-more"), std::string("\0\0IN;", 5));
    test::WriteFile(dir.File("empty"), "");
    // 65535 pages or more: the count's long form.
    test::WriteFile(dir.File("long-count"), std::string("\xFF\xFF\x00\x00\x01\x00\xFF\xFF\x01\x00"
                                                        "\x08\x00"
                                                        "COnePage",
                                                        20));
    // The long-count file is FF FF, then the 32-bit little-endian count 00 00 01 00, which is
    // 65536, then a class record whose name length 08 00 fits COnePage. Its literal is split
    // before the name because C is a hex digit and would be taken into the escape \x00.
    const Case cases[] = {
        {DataPath("archive/good_two_pages.bin"), LaunchFileKind::JobListArchive},
        // Damaged after its start: still an archive, so that its own error is reported.
        {DataPath("archive/broken_truncated_points.bin"), LaunchFileKind::JobListArchive},
        {DataPath("plt/square.plt"), LaunchFileKind::PlotFile},
        {DataPath("plt/nine_bytes.plt"), LaunchFileKind::PlotFile},
        {dir.File("empty-list.plt"), LaunchFileKind::JobListArchive},
        {dir.File("archive-named.bin"), LaunchFileKind::PlotFile},
        {dir.File("two-zero-bytes-then-more"), LaunchFileKind::PlotFile},
        {dir.File("empty"), LaunchFileKind::PlotFile},
        {dir.File("long-count"), LaunchFileKind::JobListArchive},
        {dir.File("missing.plt"), LaunchFileKind::PlotFile},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LaunchFileKindOf(c.path), c.kind) << c.path;
    }
}

// A pipe's open waits for a writer: the kind is told without opening it.
TEST(LaunchFilesTest, APipeIsToldAtOnceWithoutWaitingForAWriter) {
    test::TempDir dir;
    const std::string fifo = dir.File("orders.plt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Runs on its own thread so that a blocking open shows up as a timeout. The future's
    // destructor waits for that thread, so a blocked open has to be released before the assertion
    // can leave the test.
    auto kind = std::async(std::launch::async, [&] { return LaunchFileKindOf(fifo); });
    const bool answered = kind.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!answered) {
        // Lets the blocked open return, so that the test ends.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        ::close(writer);
    }
    ASSERT_TRUE(answered);
    EXPECT_EQ(kind.get(), LaunchFileKind::PlotFile);
    // A directory cannot be read as an archive either and gets the same fallback kind.
    EXPECT_EQ(LaunchFileKindOf(dir.Path()), LaunchFileKind::PlotFile);
}

TEST(ActivationRequestTest, FilesRoundTripWhateverBytesTheirNamesHold) {
    const std::vector<std::string> files = {"/a/b.plt", "/with space/100%.plt",
                                            "/line\nbreak/\r\x7F.plt", "/中文/图.hpgl"};
    for (const bool planned : {false, true}) {
        const std::string request = FormatActivationRequest(files, planned);
        const std::string line = planned ? "open-planned " : "open ";
        // The newline in the name must travel as %0A, since a raw one would end the line and split
        // the path in two.
        EXPECT_NE(request.find("\n" + line + "/line%0Abreak/%0D%7F.plt\n"), std::string::npos)
            << request;
        std::vector<HandedFile> handed;
        for (const std::string& f : files) {
            handed.push_back({f, planned});
        }
        // Starts as true so that the check below proves the parser clears the flag on success.
        bool broken = true;
        EXPECT_EQ(ParseActivationRequest(request, &broken), handed);
        EXPECT_FALSE(broken);
    }
    // A request without files is complete and gives an empty list, which differs from no value.
    bool broken = true;
    EXPECT_EQ(ParseActivationRequest("raise\nend\n", &broken), std::vector<HandedFile>{});
    // Each line says for its own file whether it is planned.
    EXPECT_EQ(ParseActivationRequest("raise\nopen-planned /a.svg\nopen /b.plt\nend\n", &broken),
              (std::vector<HandedFile>{{"/a.svg", true}, {"/b.plt", false}}));
}

TEST(ActivationRequestTest, PartsWaitForTheRestAndForeignBytesAreBroken) {
    const std::string request = FormatActivationRequest({"/a.plt", "/b.plt"});
    bool broken = true;
    // Tries each proper prefix, from the empty one to the one lacking just the last newline. None
    // may be called broken, because the rest can still arrive.
    for (size_t n = 0; n < request.size(); ++n) {
        EXPECT_FALSE(ParseActivationRequest(request.substr(0, n), &broken).has_value()) << n;
        EXPECT_FALSE(broken) << n;
    }
    // Covers a wrong or absent raise line, an unknown command, an empty path, escapes that are cut
    // short or not hex, and keywords that differ in case, spelling or the space after them.
    for (const char* foreign :
         {"hello\n", "raise\nopen /a.plt\nrm -rf\nend\n", "raise\nopen \nend\n",
          "raise\nopen /a%4\nend\n", "raise\nopen /a%zz\nend\n", "raise\nopen-planned \nend\n",
          "raise\nopen-planned /a%4\nend\n", "raise\nopen-planned/a.plt\nend\n",
          "raise\nopen-plannedx /a.plt\nend\n", "raise\nOPEN-PLANNED /a.plt\nend\n",
          "open-planned /a.plt\nend\n"}) {
        EXPECT_FALSE(ParseActivationRequest(foreign, &broken).has_value()) << foreign;
        EXPECT_TRUE(broken) << foreign;
    }
    EXPECT_FALSE(
        ParseActivationRequest(std::string(kMaxActivationRequest + 1, 'x'), &broken).has_value());
    EXPECT_TRUE(broken);
    // The bound holds for planned files as for the others: a request over it is broken even
    // when it is well formed.
    const std::string longName(kMaxActivationRequest, 'a');
    // The path alone is one byte over the limit, so the request exceeds it whatever the other
    // lines add.
    const std::string tooLong = FormatActivationRequest({"/" + longName}, true);
    EXPECT_FALSE(ParseActivationRequest(tooLong, &broken).has_value());
    EXPECT_TRUE(broken);
}

}  // namespace
}  // namespace quorlax
