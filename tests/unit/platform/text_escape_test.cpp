#include "core/platform/text_escape.h"

#include <gtest/gtest.h>

namespace quorlax {
namespace {

// A name from outside becomes one printable line: nothing in it can end the line, forge the
// next event or steer a terminal, and the same name always reads back the same way.
TEST(TextEscape, ControlBytesAndBrokenUtf8AreEscaped) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"job.plt", "job.plt"},
        {"a\nquorlax-cli watch: taken x.plt", "a\\nquorlax-cli watch: taken x.plt"},
        {"tab\there\r", "tab\\there\\r"},
        {"back\\slash", "back\\\\slash"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"\x1b[2Jclear", "\\x1B[2Jclear"},
        {"del\x7f", "del\\x7F"},
        {"中文 名.plt", "中文 名.plt"},
        {"\xC2\x9B"
         "31m",
         "\\xC2\\x9B31m"},                             // C1 control (CSI)
        {"\xC2\xA0nbsp", "\xC2\xA0nbsp"},              // first printable above C1
        {"bad\xFF\xC3", "bad\\xFF\\xC3"},              // stray and truncated bytes
        {"\xC0\xAF", "\\xC0\\xAF"},                    // overlong '/'
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},           // surrogate
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},      // 4-byte character
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // beyond Unicode
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeText(c.in), c.out) << c.out;
    }
}

}  // namespace
}  // namespace quorlax
