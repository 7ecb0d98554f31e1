/*
 * Checks from a table how filter text becomes a list of patterns.
 */
#include "core/platform/file_filter.h"

#include <gtest/gtest.h>

namespace quorlax {
namespace {

TEST(FileFilterPatterns, ThePatternsInTheLastBrackets) {
    using Patterns = std::vector<std::string>;
    const struct {
        const char* filter;
        Patterns patterns;
    } cases[] = {
        {"All drawings(*.plt *.dxf)", {"*.plt", "*.dxf"}},
        {"Plot files (*.plt;*.hpgl)", {"*.plt", "*.hpgl"}},
        {"绘图文件 (a) (*.plt  ; *.PLT)", {"*.plt", "*.PLT"}},
        {"All files (*.*)", {"*"}},
        {"No brackets", {"*"}},
        {"Empty ( ; )", {"*"}},
        {"Backwards )*.plt(", {"*"}},
        {"", {"*"}},
    };
    // Spaces and semicolons both separate patterns and letter case is kept, so "(*.plt  ; *.PLT)"
    // gives two. With no pattern found, the result is "*".
    for (const auto& c : cases) {
        EXPECT_EQ(FileFilterPatterns(c.filter), c.patterns) << c.filter;
    }
}

}  // namespace
}  // namespace quorlax
