#include "core/plotfile/label_renderer.h"

#include <climits>
#include <string>
#include <vector>

#include "core/plotfile/font_cache.h"
#include "plot_test_util.h"

namespace quorlax::test {
namespace {

class LabelRendererTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        std::string failed;
        fonts = SharedStrokeFonts("", "", &failed);
        ASSERT_NE(fonts, nullptr) << failed;
    }
    // Draws with a renderer that has drawn nothing before.
    std::string Fresh(const LabelStyle& style, int32_t x, int32_t y, const std::string& text) {
        LabelRenderer renderer;
        renderer.SetFonts(fonts);
        HpglRecordList records;
        renderer.Draw(style, x, y, text, records);
        return RecordText(records);
    }
    std::shared_ptr<const CStrokeFonts> fonts;
};

struct Drawn {
    LabelStyle style;
    int32_t x;
    int32_t y;
    std::string text;
};

// One renderer keeps glyphs it has worked out from label to label; whatever it drew before,
// a label comes out as a renderer drawing nothing else would draw it.
TEST_F(LabelRendererTest, LabelsDoNotDependOnWhatWasDrawnBefore) {
    const LabelStyle small{0.0, 0.375, 0.285, 1};
    const LabelStyle large{0.0, 0.75, 0.57, 1};
    const LabelStyle turned{30.0, 0.375, 0.285, 5};
    const std::vector<Drawn> labels = {
        {small, 1000, 1000, "PART 00017 AB"},
        {large, 1000, 1000, "PART 00017 AB"},  // same glyphs, same advances, another size
        {small, 5000, 200, "PART 00018 AB"},   // back to the first size
        {turned, 1000, 1000, "PART 00017 AB"},
        {small, -60, 30, "PART\r\n\xD6\xD0 00017"},  // across zero: records split there
        {small, 1000, 1000, "PART 00017 AB"},
    };
    LabelRenderer renderer;
    renderer.SetFonts(fonts);
    for (const Drawn& d : labels) {
        HpglRecordList records;
        renderer.Draw(d.style, d.x, d.y, d.text, records);
        EXPECT_EQ(RecordText(records), Fresh(d.style, d.x, d.y, d.text)) << d.text;
    }
}

// Glyphs are kept up to a bound and forgotten whole; a glyph also takes the place of another
// in the cache. Drawing far more distinct glyphs than fit (random text: a glyph's advance
// differs from label to label) changes nothing either.
TEST_F(LabelRendererTest, ManyDistinctGlyphsComeOutTheSame) {
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 16;
    };
    LabelRenderer renderer;
    renderer.SetFonts(fonts);
    const LabelStyle style;
    for (int label = 0; label < 300; ++label) {
        std::string text;
        for (size_t i = 0; i < kMaxLabelBytes; ++i) {
            text += static_cast<char>(0x21 + next() % 94);
        }
        HpglRecordList records;
        renderer.Draw(style, 100, 100, text, records);
        ASSERT_EQ(RecordText(records), Fresh(style, 100, 100, text)) << "label " << label;
    }
}

// Where a glyph lies in positive coordinates its connected strokes share one draw record;
// at zero or below every stroke starts its own. The points are the same, only moved.
TEST_F(LabelRendererTest, StrokesAtOrBelowZeroStartTheirOwnRecords) {
    const LabelStyle style;
    HpglRecordList far;
    HpglRecordList across;
    LabelRenderer renderer;
    renderer.SetFonts(fonts);
    renderer.Draw(style, 10000, 10000, "L", far);
    renderer.Draw(style, -10, -10, "L", across);
    std::vector<int32_t> farPoints;
    for (const HpglRecord& r : far) {
        for (size_t i = 0; i < r.values.size(); ++i) {
            farPoints.push_back(r.values[i] - 10010);
        }
    }
    std::vector<int32_t> acrossPoints;
    size_t acrossDraws = 0;
    for (const HpglRecord& r : across) {
        acrossDraws += r.type == RecDraw ? 1 : 0;
        for (size_t i = 0; i < r.values.size(); ++i) {
            acrossPoints.push_back(r.values[i]);
        }
    }
    // "L" is one connected stroke of two segments: one move and one draw far from zero.
    EXPECT_EQ(far.size(), 2u);
    ASSERT_GT(across.size(), far.size());
    EXPECT_EQ(acrossDraws, 2u);
    // Splitting repeats the joint as the next record's move.
    acrossPoints.erase(acrossPoints.begin() + 4, acrossPoints.begin() + 6);
    EXPECT_EQ(acrossPoints, farPoints);
}

TEST_F(LabelRendererTest, StrokesHeldAtTheRangeEndAreTold) {
    LabelRenderer renderer;
    renderer.SetFonts(fonts);
    HpglRecordList records;
    renderer.Draw(LabelStyle{}, INT32_MAX - 50, 1000, "AB", records);
    EXPECT_TRUE(renderer.ReachedRangeEnd());
    renderer.Draw(LabelStyle{}, 1000, 1000, "AB", records);
    EXPECT_FALSE(renderer.ReachedRangeEnd());
    // Without fonts nothing is drawn.
    LabelRenderer none;
    HpglRecordList empty;
    none.Draw(LabelStyle{}, 0, 0, "AB", empty);
    EXPECT_TRUE(empty.empty());
}

}  // namespace
}  // namespace quorlax::test
