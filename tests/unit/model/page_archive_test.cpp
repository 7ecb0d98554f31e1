/*
 * Checks the binary page archive in both directions: the bytes written against stored fixtures and
 * hand-built strings, and the pages read back against those stored. Damaged input must give a
 * negative result and leave both the caller's list and the archive tag as they were. The tag is
 * state shared by the whole program, written into curve records and taken over by a successful
 * load, so the fixture resets it around every test.
 */
#include "core/model/page_archive.h"

#include <gtest/gtest.h>

#include "model_builders.h"
#include "test_support.h"

namespace quorlax {
namespace {

using test::MakeCurvePtr;
using test::PointsOf;
using test::ToolsOf;
using PageList = std::vector<std::unique_ptr<COnePage>>;

class PageArchive : public ::testing::Test {
  protected:
    void SetUp() override { ResetArchiveTag(); }
    void TearDown() override { ResetArchiveTag(); }
};

// Low byte first, so 0x8003 becomes the bytes 03 80. The string is built from a list of two
// characters, so zero bytes are kept.
std::string Le16(uint16_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}
std::string Le32(uint32_t v) {
    return Le16(v & 0xFFFF) + Le16(v >> 16);
}

// The pages of tests/data/archive/good_two_pages.bin.
PageList TwoPages() {
    const PointList square = {{0, 0}, {100, 0}, {100, 100}, {0, 0}};
    const PointList line = {{0, 0}, {50, 50}};
    PageList pages;
    for (int32_t number : {1, 2}) {
        auto page = std::make_unique<COnePage>();
        page->Name = "a.plt";
        page->PageNumber = number;
        page->CutMaxX = page->CutMaxY = 100;
        page->PenMaxX = page->PenMaxY = 50;
        page->MaxX = page->MaxY = 100;
        // Copies is set to 3 here and one curve below is selected. Neither survives a round trip,
        // which ExpectSameLists checks by looking for 1 and 0 after loading.
        page->Copies = 3;
        if (number == 1) {
            page->AppendCurve(MakeCurvePtr(square, ToolHalfCut, 1));
            page->AppendCurve(MakeCurvePtr(line, ToolPen));
        } else {
            page->AppendCurve(MakeCurvePtr(line, ToolHalfCut));
            page->AppendCurve(MakeCurvePtr(square, ToolFullCut));
        }
        // MakeCurvePtr leaves the bounds uncomputed, and they are among the values that are
        // compared after loading.
        for (auto& curve : page->Curves) {
            curve->ComputeBounds();
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

void ExpectSameLists(const PageList& loaded, const PageList& stored) {
    // The sizes must match before the loop indexes both lists. A failed ASSERT leaves this helper
    // only, and the calling test goes on.
    ASSERT_EQ(loaded.size(), stored.size());
    for (size_t i = 0; i < loaded.size(); ++i) {
        const COnePage& a = *loaded[i];
        const COnePage& b = *stored[i];
        EXPECT_EQ(a.Name, b.Name);
        EXPECT_EQ(a.PageNumber, b.PageNumber);
        EXPECT_EQ(std::tie(a.MaxX, a.MinX, a.MaxY, a.MinY),
                  std::tie(b.MaxX, b.MinX, b.MaxY, b.MinY));
        EXPECT_EQ(std::tie(a.PenMaxX, a.PenMaxY, a.CutMaxX, a.CutMaxY),
                  std::tie(b.PenMaxX, b.PenMaxY, b.CutMaxX, b.CutMaxY));
        EXPECT_EQ(a.Copies, 1);
        EXPECT_EQ(PointsOf(a), PointsOf(b));
        EXPECT_EQ(ToolsOf(a), ToolsOf(b));
        for (size_t k = 0; k < a.GetCount(); ++k) {
            const CCurve& ca = a.CurveAt(k);
            const CCurve& cb = b.CurveAt(k);
            EXPECT_EQ(ca.Selected, 0);
            EXPECT_EQ(std::tie(ca.MaxX, ca.MaxY, ca.MinX, ca.MinY),
                      std::tie(cb.MaxX, cb.MaxY, cb.MinX, cb.MinY));
        }
    }
}

TEST_F(PageArchive, WriterReproducesTheTwoPageFraming) {
    std::string bytes = StorePageArchive(TwoPages());
    EXPECT_EQ(bytes, test::ReadFile(test::DataPath("archive/good_two_pages.bin")));
    // Page class, page 2, curve class 3, curve 4, then 0x8003, 0x8001, 0x8003, 0x8003.
    std::string pageClass = Le16(0xFFFF) + Le16(1) + Le16(8) + "COnePage";
    // Classes and objects share one numbering that starts at 1: page class 1, first page 2, curve
    // class 3, first curve 4. A later object of a known class is introduced by 0x8000 plus the
    // number of its class, which gives 0x8001 for a page and 0x8003 for a curve.
    std::string curveClass = Le16(0xFFFF) + Le16(1) + Le16(6) + "CCurve";
    // The class introduction follows directly on the 16-bit page count, hence offset 2.
    EXPECT_EQ(bytes.find(pageClass), 2u);
    EXPECT_NE(bytes.find(curveClass), std::string::npos);
}

TEST_F(PageArchive, StoringInSlicesGivesTheSameBytes) {
    // The window stores the list a few curves at a time between its events.
    PageList pages = TwoPages();
    pages.insert(pages.begin() + 1, std::make_unique<COnePage>());  // a page of no curves
    for (int i = 0; i < 5; ++i) {
        // The last page is still the second fixture page, so it now holds 2 + 5 = 7 curves.
        pages.back()->Curves.push_back(MakeCurvePtr({{i, i}, {i + 10, i}}, ToolPen));
    }
    // The store works on plain pointers, so the pages must outlive it.
    std::vector<const COnePage*> list;
    for (const auto& page : pages) {
        list.push_back(page.get());
    }
    const std::string whole = StorePageArchive(pages);
    // A budget of 0 must still make progress, or the loop below would not end. SIZE_MAX takes
    // everything in one step.
    for (size_t points : {size_t{0}, size_t{1}, size_t{3}, size_t{7}, SIZE_MAX}) {
        CPageArchiveStore store(list);
        int steps = 0;
        while (!store.Step(points)) {
            ++steps;
        }
        EXPECT_TRUE(store.Done());
        EXPECT_EQ(store.TakeBytes(), whole) << points;
        // Only the steps that left work over are counted, so the unlimited budget gives 0 and the
        // small ones at least 1.
        EXPECT_EQ(steps > 0, points != SIZE_MAX) << points;
    }
    // And the slices frame the pages as the archive writer does.
    PageList fixture = TwoPages();
    CPageArchiveStore sliced({fixture[0].get(), fixture[1].get()});
    while (!sliced.Step(1)) {
    }
    EXPECT_EQ(sliced.TakeBytes(), test::ReadFile(test::DataPath("archive/good_two_pages.bin")));
}

TEST_F(PageArchive, StoreThenLoadRoundTrips) {
    PageList stored = TwoPages();
    // The name is 306 bytes long, too long for a one-byte length, and holds two bytes outside
    // ASCII that must come back unchanged.
    stored[1]->Name = std::string(300, 'n') + "\xD6\xD0.plt";
    stored[0]->Curves[0]->ToolType = 7;
    ArchiveTag() = "ABCDEF";
    std::string bytes = StorePageArchive(stored);
    // With the tag reset, the value ABCDEF found after loading can only have come from the bytes.
    // Storing the loaded pages then writes the same tag again, which makes the two archives equal.
    ResetArchiveTag();

    PageList loaded;
    std::string error;
    ASSERT_EQ(LoadPageArchive(bytes, loaded, &error), 0) << error;
    ExpectSameLists(loaded, stored);
    EXPECT_EQ(ArchiveTag(), "ABCDEF");
    EXPECT_EQ(StorePageArchive(loaded), bytes);

    PageList none;
    // The list still holds two pages, so this also shows that loading an empty archive replaces
    // the old content.
    ASSERT_EQ(LoadPageArchive(StorePageArchive(none), loaded, &error), 0);
    EXPECT_TRUE(loaded.empty());
}

// Counts up to 65534 take two bytes. From 65535 on, the value 0xFFFF serves as a mark and the
// count follows in 32 bits. The expected string needs its explicit length of 6 because it ends in
// zero bytes.
TEST_F(PageArchive, LargeCountsAndNamesAreEscaped) {
    struct Case {
        size_t points;
        std::string countBytes;
    } cases[] = {{65534, "\xFE\xFF"}, {65535, std::string("\xFF\xFF\xFF\xFF\x00\x00", 6)}};
    for (const Case& c : cases) {
        PageList pages;
        pages.push_back(std::make_unique<COnePage>());
        auto& curve = pages[0]->AppendNewCurve();
        curve.Points.assign(c.points, PlotPoint{1, 2});
        std::string bytes = StorePageArchive(pages);
        // List count, page class, page record with an empty name, curve class, tag, 5 integers.
        size_t at = 2 + 14 + 32 + 1 + 4 + 2 + 12 + 5 + 20;
        // The offset adds up to 92. The 14 and 12 bytes are class introductions, three 16-bit
        // values plus a name of 8 or 6 letters; the 32 bytes are eight integers; the 5 are the tag
        // with its length byte. With 65534 points the archive has 92 + 2 + 524272 = 524366 bytes.
        EXPECT_EQ(bytes.substr(at, c.countBytes.size()), c.countBytes);
        EXPECT_EQ(bytes.size(), at + c.countBytes.size() + 8 * c.points);
        PageList loaded;
        ASSERT_EQ(LoadPageArchive(bytes, loaded, nullptr), 0);
        EXPECT_EQ(loaded[0]->CurveAt(0).Points.size(), c.points);
    }

    PageList named;
    named.push_back(std::make_unique<COnePage>());
    named[0]->Name = std::string(70000, 'x');
    std::string bytes = StorePageArchive(named);
    // A name length goes through both escapes, one byte FF and then FFFF, before its 32-bit value.
    // 70000 is 0x11170, stored as 70 11 01 00.
    EXPECT_EQ(bytes.substr(2 + 14 + 32, 7), std::string("\xFF\xFF\xFF\x70\x11\x01\x00", 7));
    PageList loaded;
    ASSERT_EQ(LoadPageArchive(bytes, loaded, nullptr), 0);
    EXPECT_EQ(loaded[0]->Name, named[0]->Name);
}

// A page whose name is stored as UTF-16, a curve, a back reference to it, and a curve class
// reference in its 32-bit form.
std::string HandWrittenArchive(const std::string& wideName) {
    // One curve record: the tag with its length byte, tool 2, the upper bounds 5 and 6, the lower
    // bounds 1 and 2, then a count of two and the points (1,2) and (5,6).
    std::string curve = std::string("\x04VRQN") + Le32(2) + Le32(5) + Le32(6) + Le32(1) + Le32(2) +
                        Le16(2) + Le32(1) + Le32(2) + Le32(5) + Le32(6);
    // FF and 0xFFFE mark the name as UTF-16, then come page number 9 and a count of three curves.
    // The first introduces its class, the second is just number 4, the object already read. The
    // third uses 0x7FFF to announce a 32-bit reference, where the top bit marks a class and the
    // rest is its number 3.
    return Le16(1) + Le16(0xFFFF) + Le16(1) + Le16(8) + "COnePage" + std::string(32, '\0') +
           "\xFF" + Le16(0xFFFE) + wideName + Le32(9) + Le16(3) + Le16(0xFFFF) + Le16(1) + Le16(6) +
           "CCurve" + curve + Le16(4) + Le16(0x7FFF) + Le32(0x80000003) + curve;
}

TEST_F(PageArchive, LoaderAcceptsWideNamesBackReferencesAndBigTags) {
    // "平", "a", U+1F600 as a surrogate pair.
    std::string wide = "\x04" + Le16(0x5E73) + Le16('a') + Le16(0xD83D) + Le16(0xDE00);
    // The name's length byte counts 16-bit units and not characters: one each for the first two
    // and two for the surrogate pair, so 4. The pair decodes as 0x10000 + 0xF400 + 0x200 =
    // 0x1F600.
    PageList loaded;
    std::string error;
    ASSERT_EQ(LoadPageArchive(HandWrittenArchive(wide), loaded, &error), 0) << error;
    ASSERT_EQ(loaded.size(), 1u);
    // The expected UTF-8 text is split into two literals because the letter a is a hex digit and
    // would be read as part of the escape before it.
    EXPECT_EQ(loaded[0]->Name,
              "\xE5\xB9\xB3"
              "a\xF0\x9F\x98\x80");
    EXPECT_EQ(loaded[0]->PageNumber, 9);
    ASSERT_EQ(loaded[0]->GetCount(), 3u);
    for (const auto& curve : loaded[0]->Curves) {
        EXPECT_EQ(curve->Points, (PointList{{1, 2}, {5, 6}}));
        EXPECT_EQ(curve->ToolType, ToolHalfCut);
    }
    // The back reference is a copy of its own.
    EXPECT_NE(loaded[0]->Curves[0].get(), loaded[0]->Curves[1].get());
}

// The file is the part of the fixture's name between "broken_" and ".bin". The error is a fragment
// that must occur somewhere in the message.
struct BrokenCase {
    const char* file;
    const char* error;
};

// Deriving from PageArchive brings in the tag reset, which the check against the default tag
// depends on.
class BrokenArchive : public PageArchive, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenArchive, FailsAndLeavesTheListAlone) {
    std::string bytes =
        test::ReadFile(test::DataPath(std::string("archive/broken_") + GetParam().file + ".bin"));
    PageList list;
    list.push_back(std::make_unique<COnePage>());
    // The address is kept to show that the very same page object is still in the list, not an
    // equal one rebuilt after the failure.
    COnePage* kept = list[0].get();
    std::string error;
    EXPECT_LT(LoadPageArchive(bytes, list, &error), 0);
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].get(), kept);
    EXPECT_EQ(ArchiveTag(), kDefaultArchiveTag);
}

// Different kinds of damage may share one message fragment, for example a bad class number in the
// short and in the 32-bit form. The test name therefore identifies a case better than its message
// does.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, BrokenArchive,
    ::testing::Values(BrokenCase{"empty", "ends early"},
                      BrokenCase{"truncated_count", "ends early"},
                      BrokenCase{"truncated_class_name", "class name is longer"},
                      BrokenCase{"truncated_points", "count is larger"},
                      BrokenCase{"page_count_too_large", "count is larger"},
                      BrokenCase{"curve_count_too_large", "count is larger"},
                      BrokenCase{"point_count_too_large", "count is larger"},
                      BrokenCase{"name_too_long", "string is longer"},
                      BrokenCase{"unknown_class", "unknown class \"CCircle\""},
                      BrokenCase{"wrong_schema", "unknown schema 2"},
                      BrokenCase{"class_index_nowhere", "class reference points nowhere"},
                      BrokenCase{"class_index_at_object", "class reference points at an object"},
                      BrokenCase{"big_class_index_nowhere", "class reference points nowhere"},
                      BrokenCase{"object_index_nowhere", "object reference points nowhere"},
                      BrokenCase{"big_object_index_nowhere", "object reference points nowhere"},
                      BrokenCase{"page_class_where_curve", "wrong class stands where a CCurve"},
                      BrokenCase{"page_where_curve", "refers to itself"},
                      BrokenCase{"earlier_page_where_curve", "wrong class where a CCurve"},
                      BrokenCase{"curve_where_page", "wrong class where a COnePage"},
                      BrokenCase{"curve_class_where_page", "wrong class stands where a COnePage"},
                      BrokenCase{"null_page", "null reference stands where a COnePage"},
                      BrokenCase{"null_curve", "null reference stands where a CCurve"},
                      BrokenCase{"high_surrogate_alone", "broken surrogate"},
                      BrokenCase{"low_surrogate_alone", "broken surrogate"},
                      BrokenCase{"high_surrogate_then_letter", "broken surrogate"},
                      BrokenCase{"back_reference_flood",
                                 "refers back to earlier objects too often"}));

TEST_F(PageArchive, EveryTruncationFails) {
    std::string good = test::ReadFile(test::DataPath("archive/good_two_pages.bin"));
    ArchiveTag() = "keep";
    // Runs from the empty input to one byte short of the whole, so a cut inside every field is
    // tried.
    for (size_t length = 0; length < good.size(); ++length) {
        PageList list;
        std::string error;
        ASSERT_LT(LoadPageArchive(std::string_view(good).substr(0, length), list, &error), 0)
            << length;
        EXPECT_TRUE(list.empty());
    }
    EXPECT_EQ(ArchiveTag(), "keep");
    PageList list;
    EXPECT_EQ(LoadPageArchive(good, list, nullptr), 0);
    // Only the complete load replaces the tag, with the one held in the fixture's curve records.
    EXPECT_EQ(ArchiveTag(), "VRQN");
}

TEST_F(PageArchive, MissingFileIsAnError) {
    test::TempDir dir;
    PageList list;
    std::string error;
    // A file that cannot be read is reported like damaged content, by a negative result and a
    // message. The same call then succeeds on a file that exists.
    EXPECT_LT(LoadPageArchiveFile(dir.File("none.qlx"), list, &error), 0);
    EXPECT_FALSE(error.empty());
    test::WriteFile(dir.File("two.qlx"), StorePageArchive(TwoPages()));
    EXPECT_EQ(LoadPageArchiveFile(dir.File("two.qlx"), list, &error), 0);
    EXPECT_EQ(list.size(), 2u);
}

}  // namespace
}  // namespace quorlax
