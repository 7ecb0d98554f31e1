/*
 * Checks that a list of files, each kept by path and identity, passes from one object to the next
 * through a file in the application directory. Each expectation is put to a freshly loaded
 * CUndeletableFiles, so it sees what reached the disk. The second test also writes that file by
 * hand, to pin what loading refuses.
 */
#include "core/frame/undeletable_files.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace quorlax {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(UndeletableFiles, AreRememberedAcrossLoadsUntilTheyGoOrChange) {
    TempDir app;
    const FileIdentity a{1, 2, 300, 4};
    const FileIdentity b{1, 3, 10, 5};
    CUndeletableFiles files;
    files.Load(app.Path());
    files.Add("/data/a\nb.plt", a);
    files.Add("/data/b.plt", b);
    files.Add("/data/sub/c.plt", b);

    CUndeletableFiles again;
    again.Load(app.Path());
    EXPECT_TRUE(again.Has("/data/a\nb.plt", a));
    EXPECT_TRUE(again.Has("/data/b.plt", b));
    FileIdentity changed = a;
    changed.mtimeNs = 9;
    EXPECT_FALSE(again.Has("/data/a\nb.plt", changed));
    // b.plt went, a changed: both forgotten; a file of another folder stays.
    again.Prune("/data/", {{"a\nb.plt", changed}});
    // No save is called here, so Prune itself has to write the shortened list for a third object
    // to see it.
    CUndeletableFiles third;
    third.Load(app.Path());
    EXPECT_EQ(third.Size(), 1u);
    EXPECT_TRUE(third.Has("/data/sub/c.plt", b));
}

TEST(UndeletableFiles, KeepAtMostTheirBoundAndReadNothingOfAForeignFile) {
    TempDir app;
    CUndeletableFiles files;
    files.Load(app.Path());
    for (size_t i = 0; i < kMaxUndeletableFiles + 5; ++i) {
        files.Add("/data/" + std::to_string(i), {1, i, 1, 1});
    }
    CUndeletableFiles again;
    again.Load(app.Path());
    EXPECT_EQ(again.Size(), kMaxUndeletableFiles);
    EXPECT_FALSE(again.Has("/data/0", {1, 0, 1, 1}));  // the oldest went
    EXPECT_TRUE(again.Has("/data/" + std::to_string(kMaxUndeletableFiles + 4),
                          {1, kMaxUndeletableFiles + 4, 1, 1}));

    const std::string list = app.File(kUndeletableFilesFile);
    const std::string good = ReadFile(list);
    // Taken from a list the class wrote, newline included, so the bad lines below fail by
    // themselves and not for a wrong header.
    const std::string header = good.substr(0, good.find('\n') + 1);
    for (const std::string& text :
         {std::string("1 2 3 4 2f61\n"),                         // no header
          header + "1 2 -1 4 2f61\n" + "x 2 3 4 2f61\n" +        // unknown size, no number
              "1 2 3 4 2f6\n" + "1 2 3 4 2f00\n" + "1 2 3 4\n",  // odd hex, NUL, no path
          header + std::string(8 << 20, '1')}) {                 // longer than a list can be
        WriteFile(list, text);
        CUndeletableFiles bad;
        bad.Load(app.Path());
        EXPECT_EQ(bad.Size(), 0u);
    }
    // The same form done right: four identity numbers, then the path in hex, where 2f is '/' and
    // 61 is 'a'.
    WriteFile(list, header + "1 2 3 4 2f61\n");
    CUndeletableFiles one;
    one.Load(app.Path());
    EXPECT_TRUE(one.Has("/a", {1, 2, 3, 4}));
}

}  // namespace
}  // namespace quorlax
