#include "core/plotfile/font_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <set>
#include <thread>

#include "core/app/font_files.h"
#include "core/app/settings.h"
#include "core/plotfile/hpgl_file.h"
#include "plot_test_util.h"

namespace quorlax::test {
namespace {

// A single-byte font of one glyph 'A' whose strokes are one displacement (dx, 1), and an empty
// double-byte font: fonts that differ in dx draw "A" differently.
std::string EnFont(int8_t dx) {
    std::string en("\x01\x00\x00\x00\x01\x00\x01\x00\x00\x00", 10);
    en += std::string("A\x00\x05\x00\x01\x00\x14\x00\x00\x00", 10);
    en += std::string("\x00\x08", 2) + static_cast<char>(dx) + std::string("\x01\x00", 2);
    return en;
}
const std::string kHzFont("\x01\x00\x01\x00\x00\x00\x00\x00", 8);

// The x displacement the fonts draw 'A' with.
int DxOf(const CStrokeFonts& fonts) {
    const CCharactor* g = fonts.FindSingle('A');
    return g == nullptr ? -1000 : static_cast<int8_t>(fonts.SingleStrokes(*g)[2]);
}

class FontCacheTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        en = dir.File("fon_en.bin");
        hz = dir.File("fon_hz.bin");
        WriteFile(en, EnFont(1));
        WriteFile(hz, kHzFont);
    }
    std::shared_ptr<const CStrokeFonts> Take() {
        failed.clear();
        return SharedStrokeFonts(en, hz, &failed);
    }
    TempDir dir;
    std::string en;
    std::string hz;
    std::string failed;
};

TEST_F(FontCacheTest, BuiltInFontsForEmptyPathsAreSharedAsTheyAre) {
    const auto a = SharedStrokeFonts("", "", &failed);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(SharedStrokeFonts("", "", &failed), a);
    EXPECT_EQ(a->singleByteGlyphs.size(), 95u);
    const CCharactor& g = *a->FindDouble(0xD6D0);
    EXPECT_EQ(a->DoubleStrokes(g).data(),
              reinterpret_cast<const uint8_t*>(BuiltInHzFont().data()) + g.offset);
}

// Files that stay as they are give the same fonts, read once; the committed font files are old
// enough for their times to be trusted.
TEST_F(FontCacheTest, UnchangedFilesAreNotMadeAgain) {
    const std::string fonts = std::string(QUORLAX_SOURCE_DIR) + "/resources/fonts/";
    const auto a = SharedStrokeFonts(fonts + "fon_en.bin", fonts + "fon_hz.bin", &failed);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(SharedStrokeFonts(fonts + "fon_en.bin", fonts + "fon_hz.bin", &failed), a);
}

// The strokes of a file on disk are read when a glyph first needs them, from the file that was
// opened: a file cut short by then gives the strokes it still holds and nothing past its end.
TEST_F(FontCacheTest, StrokesReadLaterStopWhereTheFileEnds) {
    const std::string builtIn(BuiltInHzFont());
    WriteFile(hz, builtIn);
    const auto fonts = Take();
    ASSERT_NE(fonts, nullptr);
    const CCharactor* first = fonts->FindDouble(0xB0A1);
    const CCharactor* last = &fonts->doubleByteGlyphs.back();
    ASSERT_NE(first, nullptr);
    ASSERT_LT(first->offset + first->length, 200000u);
    ASSERT_GT(last->offset, 200000u);
    ASSERT_EQ(::truncate(hz.c_str(), 200000), 0);
    const auto strokes = fonts->DoubleStrokes(*first);
    EXPECT_EQ(std::string(strokes.begin(), strokes.end()),
              builtIn.substr(first->offset, first->length));
    EXPECT_TRUE(fonts->DoubleStrokes(*last).empty());
}

// A directory longer than what is read up front is read whole all the same.
TEST_F(FontCacheTest, LongDirectoriesAreReadWhole) {
    std::string font("\x01\x00\x00\x00\x01\x00\x40\x1F\x00\x00", 10);  // 8000 records
    for (int code = 0; code < 8000; ++code) {
        const char record[10] = {static_cast<char>(code & 0xFF), static_cast<char>(code >> 8), 0, 0,
                                 1};
        font.append(record, sizeof record);
    }
    WriteFile(en, font);
    const auto fonts = Take();
    ASSERT_NE(fonts, nullptr);
    EXPECT_EQ(fonts->singleByteGlyphs.size(), 8000u);
    EXPECT_EQ(fonts->singleByteGlyphs.back().code, 7999);
}

// Every way a font file is put back or replaced is seen at the next call, while a holder of the
// old fonts keeps drawing from the old bytes.
TEST_F(FontCacheTest, ChangedFilesAreReadAgain) {
    struct Case {
        const char* name;
        void (*change)(const std::string& path);
    };
    const Case cases[] = {
        {"rewritten in place, same size", [](const std::string& p) { WriteFile(p, EnFont(7)); }},
        {"rewritten with the old modification time",
         [](const std::string& p) {
             struct stat st {};
             ASSERT_EQ(::stat(p.c_str(), &st), 0);
             WriteFile(p, EnFont(7));
             const struct timespec times[2] = {st.st_atim, st.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
         }},
        {"replaced by rename",
         [](const std::string& p) {
             WriteFile(p + ".new", EnFont(7));
             ASSERT_EQ(std::rename((p + ".new").c_str(), p.c_str()), 0);
         }},
        {"removed and restored",
         [](const std::string& p) {
             ASSERT_EQ(::unlink(p.c_str()), 0);
             WriteFile(p, EnFont(7));
         }},
        {"grown", [](const std::string& p) { WriteFile(p, EnFont(7) + "tail"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(en, EnFont(1));
        const auto before = Take();
        ASSERT_NE(before, nullptr);
        ASSERT_EQ(DxOf(*before), 1);
        c.change(en);
        const auto after = Take();
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(DxOf(*after), 7);
        EXPECT_EQ(DxOf(*before), 1);
    }
}

TEST_F(FontCacheTest, FilesThatCannotBeReadFailNamingThem) {
    struct Case {
        const char* name;
        bool enFile;
        void (*make)(const std::string& path);
    };
    const Case cases[] = {
        {"missing", true, [](const std::string& p) { ::unlink(p.c_str()); }},
        {"missing", false, [](const std::string& p) { ::unlink(p.c_str()); }},
        {"too short for its header", true, [](const std::string& p) { WriteFile(p, "abc"); }},
        {"too short for its header", false, [](const std::string& p) { WriteFile(p, "abcdefg"); }},
        {"a directory", true,
         [](const std::string& p) {
             ::unlink(p.c_str());
             ::mkdir(p.c_str(), 0755);
         }},
        // A reader never waits for a writer that does not come.
        {"a FIFO", false,
         [](const std::string& p) {
             ::unlink(p.c_str());
             ::mkfifo(p.c_str(), 0644);
         }},
        {"larger than any font", false,
         [](const std::string& p) {
             ASSERT_EQ(::truncate(p.c_str(), static_cast<off_t>(kMaxFontFileSize) + 1), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.enFile ? " (en)" : " (hz)"));
        ASSERT_NE(Take(), nullptr);
        const std::string& path = c.enFile ? en : hz;
        c.make(path);
        EXPECT_EQ(Take(), nullptr);
        EXPECT_EQ(failed, path);
        // Still refused at the next call, and taken again once the file is back.
        EXPECT_EQ(Take(), nullptr);
        ::rmdir(path.c_str());
        ::unlink(path.c_str());
        WriteFile(path, c.enFile ? EnFont(1) : kHzFont);
        EXPECT_NE(Take(), nullptr);
    }
}

// When one file changed and the other cannot be read, the next fonts are made from both files
// as they are then, never from the new bytes of one and the old bytes of the other.
TEST_F(FontCacheTest, FailureNeverMixesOldAndNewFiles) {
    ASSERT_NE(Take(), nullptr);
    WriteFile(en, EnFont(5));
    ::unlink(hz.c_str());
    EXPECT_EQ(Take(), nullptr);
    WriteFile(hz, kHzFont);
    const auto fonts = Take();
    ASSERT_NE(fonts, nullptr);
    EXPECT_EQ(DxOf(*fonts), 5);
}

// Readers on several threads draw labels while the font file is replaced again and again: each
// file's labels come whole from one font or the other. Run under ThreadSanitizer too.
TEST_F(FontCacheTest, ConcurrentReadersSeeWholeFonts) {
    std::string plot = "IN;";
    for (int i = 0; i < 200; ++i) {
        plot += "PU" + std::to_string(1000 + 10 * i) + ",1000;SI1,0.0025;LO3;LBAAAA\x03";
    }
    const std::string plotPath = dir.File("labels.plt");
    WriteFile(plotPath, plot);
    Settings().EnFontPath = en;
    Settings().HzFontPath = hz;
    std::set<std::string> wholeTexts;
    for (int dx : {1, 7}) {
        WriteFile(en, EnFont(static_cast<int8_t>(dx)));
        CHpglFile file(FontsOfSettings());
        ASSERT_EQ(file.Read(plotPath).status, ReadOk);
        wholeTexts.insert(RecordText(file));
    }
    ASSERT_EQ(wholeTexts.size(), 2u);

    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int k = 0; !stop; ++k) {
            WriteFile(en + ".new", EnFont(k % 2 == 0 ? 1 : 7));
            std::rename((en + ".new").c_str(), en.c_str());
        }
    });
    std::atomic<int> wrong{0};
    std::atomic<int> failedReads{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            for (int i = 0; i < 30; ++i) {
                CHpglFile file(FontsOfSettings());
                if (file.Read(plotPath).status != ReadOk) {
                    ++failedReads;
                } else if (wholeTexts.count(RecordText(file)) == 0) {
                    ++wrong;
                }
            }
        });
    }
    for (std::thread& r : readers) {
        r.join();
    }
    stop = true;
    writer.join();
    EXPECT_EQ(failedReads, 0);
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace quorlax::test
