/*
 * Checks a DXF text group by group and writes a reduced copy of it for dxflib, so that malformed
 * numbers, impossible counts and truncated files are refused with their line number beforehand.
 * Run reads pairs of lines, a group code and its value; Group checks the value, drops what is not
 * wanted and hands the rest to Write. The state of the current entity lives from one group 0 to
 * the next, and EndEntity must settle it before it is replaced. Fail leaves by throwing DxfError,
 * so no caller has to pass a failure on.
 */
#include "core/import/dxf_checker.h"

#include <dxflib/dl_codes.h>
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "core/platform/message.h"
#include "core/plotfile/hpgl_file.h"

namespace quorlax::dxf {
namespace {

// Kinds of DXF group values, by group code.
enum class ValueKind { Text, Real, Integer };

// Code 40 is a Real, 70 an Integer. A code in none of the ranges, such as 8, is Text, and its
// value is not checked for form.
ValueKind KindOfGroup(int code) {
    if ((code >= 10 && code <= 59) || (code >= 110 && code <= 149) ||
        (code >= 210 && code <= 239) || (code >= 460 && code <= 469) ||
        (code >= 1010 && code <= 1059)) {
        return ValueKind::Real;
    }
    if ((code >= 60 && code <= 99) || (code >= 160 && code <= 179) ||
        (code >= 270 && code <= 289) || (code >= 370 && code <= 389) ||
        (code >= 400 && code <= 409) || (code >= 420 && code <= 429) ||
        (code >= 440 && code <= 459) || (code >= 1060 && code <= 1071)) {
        return ValueKind::Integer;
    }
    return ValueKind::Text;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// The empty string is refused first, since strtoll would read it as 0 with nothing left over.
// Values must fit 32 bits: 2147483647 passes, 2147483648 does not. Base 10 reads "010" as 10.
bool IsInteger(std::string_view s, long long& value) {
    const std::string t(Trim(s));
    if (t.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(t.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && value >= INT32_MIN && value <= INT32_MAX;
}

// A decimal comma is accepted, but only in this copy; the text written out keeps it. strtod would
// also read hexadecimal numbers, "nan" and "inf", which the letters x, n and i give away. "1e999"
// overflows to infinity and is refused at the end.
bool IsReal(std::string_view s) {
    std::string t(Trim(s));
    for (char& ch : t) {
        ch = ch == ',' ? '.' : ch;
    }
    if (t.empty() || t.find_first_of("xXnNiI") != std::string::npos) {
        return false;
    }
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    return *end == '\0' && std::isfinite(v);
}

// Of an entity that is not listed only the opening group 0 is written, which still ends the entity
// before it. Names are compared with regard to case.
bool Wanted(const std::string& type) {
    static const char* const kWanted[] = {"LAYER",    "BLOCK",   "ENDBLK", "LINE",   "LWPOLYLINE",
                                          "POLYLINE", "VERTEX",  "SEQEND", "SPLINE", "ARC",
                                          "CIRCLE",   "ELLIPSE", "INSERT", "TEXT",   "MTEXT"};
    for (const char* w : kWanted) {
        if (type == w) {
            return true;
        }
    }
    return false;
}

}  // namespace

// On return text points into bytes or into storage, so both must stay alive and unchanged while it
// is used. With head set, bytes may be cut off in the middle of a character, and what was
// converted up to there is enough; without it, a conversion error fails the call.
bool PlainDxfText(std::string_view bytes, bool head, std::string& storage, std::string_view& text,
                  bool& unicode) {
    text = bytes;
    unicode = false;
    const bool le = bytes.substr(0, 2) == "\xFF\xFE";
    const bool be = bytes.substr(0, 2) == "\xFE\xFF";
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
        unicode = true;
    } else if (le || be) {
        iconv_t cd = ::iconv_open("UTF-8", le ? "UTF-16LE" : "UTF-16BE");
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            return false;
        }
        // A unit of two bytes makes at most three bytes of UTF-8, a pair of them four.
        char* src = const_cast<char*>(bytes.data()) + 2;
        size_t srcLeft = bytes.size() - 2;
        storage.resize(srcLeft / 2 * 3 + 4);
        char* dst = storage.data();
        size_t dstLeft = storage.size();
        const size_t rc = ::iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        ::iconv_close(cd);
        // dst stands behind the last byte written, also after an error, so this cuts off the
        // unused rest.
        storage.resize(static_cast<size_t>(dst - storage.data()));
        text = storage;
        unicode = true;
        if (rc == static_cast<size_t>(-1) && !head) {
            return false;
        }
    }
    // Only a text without a single line feed is taken to end its lines with CR. In CR LF text the
    // CR stays, and NextLine removes it.
    if (text.find('\n') == std::string_view::npos && text.find('\r') != std::string_view::npos) {
        // Converted text already lies in storage and is changed in place; any other is copied
        // first, as the caller's bytes must not change.
        if (text.data() != storage.data()) {
            storage.assign(text);
        }
        std::replace(storage.begin(), storage.end(), '\r', '\n');
        text = storage;
    }
    return true;
}

std::string AtLine(uint32_t line) {
    return PickText("第 ", "line ") + std::to_string(line) + PickText(" 行：", ": ");
}

[[noreturn]] void Fail(uint32_t line, const std::string& what) {
    throw DxfError{ReadBadFormat, AtLine(line) + what};
}

// Only a view is kept: the bytes must outlive the checker.
DxfChecker::DxfChecker(std::string_view bytes) : bytes_(bytes) {
    text_.reserve(bytes.size() + 64);
}

void DxfChecker::Run() {
    bool ended = false;
    std::string_view codeLine, value;
    while (NextLine(codeLine)) {
        // The line of the code is kept because reading the value moves line_ on; Group gets this
        // number and reports a bad value at the line after it.
        const uint32_t codeLineNo = line_;
        long long code = 0;
        if (!IsInteger(codeLine, code) || code < 0 || code > 1071) {
            Fail(codeLineNo, PickText("应为组码", "group code expected"));
        }
        if (!NextLine(value)) {
            Fail(codeLineNo, PickText("文件在组值之前结束（文件不完整）",
                                      "the file ends before the group value (truncated)"));
        }
        // dxflib reads lines of fewer characters than this.
        if (value.size() + 2 >= DL_DXF_MAXLINE) {
            Fail(line_, PickText("行太长", "line too long"));
        }
        // Whatever follows EOF is ignored. EndEntity comes first, so that a polyline which is the
        // last entity still has its surplus vertices counted.
        if (code == 0 && Trim(value) == "EOF") {
            ended = true;
            EndEntity();
            Write(0, "EOF", codeLineNo);
            break;
        }
        Group(static_cast<int>(code), value, codeLineNo);
    }
    if (!ended) {
        Fail(line_, PickText("缺少文件结束标记 EOF（文件不完整）",
                             "no end-of-file marker EOF (truncated)"));
    }
}

// Takes a last line without a line feed too. Empty lines are returned and counted like others, as
// they may be a group's value; in the place of a code, Run refuses them.
bool DxfChecker::NextLine(std::string_view& out) {
    if (pos_ >= bytes_.size()) {
        return false;
    }
    const size_t nl = bytes_.find('\n', pos_);
    const size_t end = nl == std::string_view::npos ? bytes_.size() : nl;
    out = bytes_.substr(pos_, end - pos_);
    if (!out.empty() && out.back() == '\r') {
        out.remove_suffix(1);
    }
    pos_ = nl == std::string_view::npos ? bytes_.size() : nl + 1;
    ++line_;
    return true;
}

// The value is checked before the filter below, so a malformed number fails the file even in an
// entity that would be dropped.
void DxfChecker::Group(int code, std::string_view rawValue, uint32_t lineNo) {
    const ValueKind kind = KindOfGroup(code);
    long long number = 0;
    if (kind == ValueKind::Integer && !IsInteger(rawValue, number)) {
        Fail(lineNo + 1, PickText("应为整数", "integer expected"));
    }
    if (kind == ValueKind::Real && !IsReal(rawValue)) {
        Fail(lineNo + 1, PickText("应为数字", "number expected"));
    }
    if (code == 0) {
        // Must come before the flags change: it looks at lwPolyline_ to tell whether the entity
        // that ends here was one.
        EndEntity();
        type_ = std::string(Trim(rawValue));
        wanted_ = Wanted(type_);
        lwPolyline_ = type_ == "LWPOLYLINE";
        spline_ = type_ == "SPLINE";
        vertexSeen_ = false;
        inHeaderVariable_ = false;
        Write(0, type_, lineNo);
        // dxflib keeps the counts of the previous entity of a kind until new ones come.
        if (lwPolyline_) {
            Write(90, "0", lineNo);
        } else if (spline_) {
            Write(72, "0", lineNo);
            Write(73, "0", lineNo);
            Write(74, "0", lineNo);
        }
        return;
    }
    // Comments are dropped everywhere. A group 9 and those after it pass until the next group 0,
    // although the section they stand in is not a wanted type.
    if (code == 999 || (!wanted_ && code != 9 && !inHeaderVariable_)) {
        return;
    }
    if (code == 9) {
        inHeaderVariable_ = true;
    }
    CheckCounts(code, number, lineNo);
    // Blanks around a number carry nothing and go; in a text they may belong to it and stay.
    Write(code, kind == ValueKind::Text ? rawValue : Trim(rawValue), lineNo);
}

void DxfChecker::CheckCounts(int code, long long n, uint32_t lineNo) {
    // Bytes of the smallest element: "10\n0\n20\n0\n" for a vertex or point, "40\n0\n"
    // for a knot.
    size_t least = 0;
    if ((lwPolyline_ && code == 90) || (spline_ && (code == 73 || code == 74))) {
        least = 10;
    } else if (spline_ && code == 72) {
        least = 5;
    }
    // With 5000 bytes left, a polyline may announce up to 500 vertices and a spline up to 1000
    // knots. This ties the counts dxflib is given to the size of the file. The sign is tested
    // first, since a negative count would turn into a huge one in the cast.
    if (least > 0 && (n < 0 || static_cast<unsigned long long>(n) > BytesLeft() / least)) {
        Fail(lineNo + 1, PickText("点数超出文件所能容纳的范围",
                                  "a count larger than the rest of the file can hold"));
    }
    if (lwPolyline_ && code == 10) {
        vertexSeen_ = true;
        ++lwVertices_;
    }
    // dxflib keeps no more vertices than the last count says, and none given before it.
    if (lwPolyline_ && code == 90) {
        // Three vertices, then a count of 5, then six vertices make 3 lost here and 1 more in
        // EndEntity, 4 in all.
        lostVertices_ += lwVertices_;
        lwVertices_ = 0;
        lwDeclared_ = static_cast<size_t>(n);
    }
    // dxflib would write a bulge that comes before the first vertex in front of its array.
    if (lwPolyline_ && code == 42 && !vertexSeen_) {
        Fail(lineNo, PickText("凸度出现在第一个顶点之前", "a bulge before the first vertex"));
    }
}

// Without any count lwDeclared_ is still 0, so all of the polyline's vertices are added to the
// lost ones.
void DxfChecker::EndEntity() {
    if (lwPolyline_ && lwVertices_ > lwDeclared_) {
        lostVertices_ += lwVertices_ - lwDeclared_;
    }
    lwVertices_ = 0;
    lwDeclared_ = 0;
}

void DxfChecker::Write(int code, std::string_view value, uint32_t lineNo) {
    if (code == 0 || code == 9) {
        // Dropped and added groups make the lines of text_ differ from the file's. One mark for
        // each group 0 or 9 written keeps the way back to the file's line.
        marks_.push_back(lineNo);
    }
    ++groups_;
    char buf[16];
    // Stops one short of the buffer's end to leave a place for the line feed; codes have at most
    // four digits.
    char* end = std::to_chars(buf, buf + sizeof buf - 1, code).ptr;
    *end++ = '\n';
    text_.append(buf, end);
    text_.append(value);
    text_ += '\n';
}

}  // namespace quorlax::dxf
