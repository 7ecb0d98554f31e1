/*
 * Turns the raw text of a drawing into the bytes the stroke fonts take. Text is first brought to
 * UTF-8, MTEXT is then stripped of its formatting and cut into lines, codes are resolved, and the
 * result goes to GB2312. SetEncoding has to come before the two decoding methods, which read the
 * encoding it stores.
 */
#include "core/import/dxf_text.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "core/platform/utf8.h"

namespace quorlax {
namespace {

// Converts with iconv; a character that cannot be converted becomes '?' and the conversion goes
// on after it (one byte further when the input itself is not valid).
std::string Convert(const std::string& in, const char* from, const char* to) {
    // A pair of encodings iconv does not know gives the input back unchanged.
    iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return in;
    }
    std::string out;
    std::vector<char> buf(4 * in.size() + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    while (srcLeft > 0) {
        char* dst = buf.data();
        size_t dstLeft = buf.size();
        const size_t rc = ::iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        // What was converted before a stop is kept first. iconv leaves src at the character it
        // stopped on, so E2BIG only needs another round with the buffer emptied.
        out.append(buf.data(), static_cast<size_t>(dst - buf.data()));
        if (rc == static_cast<size_t>(-1)) {
            if (errno == E2BIG) {
                continue;
            }
            out += '?';
            // Skip the character that failed: a whole UTF-8 sequence, else one byte.
            size_t skip = 1;
            if (std::strcmp(from, "UTF-8") == 0) {
                // A lead byte of 0xE4 skips 3 bytes, so one Chinese character missing from the
                // target gives one '?' and not three.
                const auto lead = static_cast<unsigned char>(*src);
                skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            }
            // A sequence cut off at the end of the input must not take srcLeft, which is unsigned,
            // below zero.
            skip = std::min(skip, srcLeft);
            src += skip;
            srcLeft -= skip;
            ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    ::iconv_close(cd);
    return out;
}

int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') {
        return ch - '0';
    }
    if (ch >= 'a' && ch <= 'f') {
        return ch - 'a' + 10;
    }
    if (ch >= 'A' && ch <= 'F') {
        return ch - 'A' + 10;
    }
    return -1;
}

// Resolves \U+XXXX and the %% control codes of TEXT (underline and overline switches dropped).
std::string ResolveCodes(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Seven characters are needed, the prefix and four digits. \U+00B0 gives cp 0xB0, and i +=
        // 6 plus the loop's own step passes all seven. With a bad digit the backslash is copied as
        // plain text.
        if (s.compare(i, 3, "\\U+") == 0 && i + 7 <= s.size()) {
            uint32_t cp = 0;
            bool ok = true;
            for (size_t k = i + 3; k < i + 7; ++k) {
                const int d = HexDigit(s[k]);
                ok = ok && d >= 0;
                cp = cp * 16 + static_cast<uint32_t>(std::max(d, 0));
            }
            if (ok) {
                AppendUtf8(out, cp);
                i += 6;
                continue;
            }
        }
        if (s[i] == '%' && i + 2 < s.size() && s[i + 1] == '%') {
            const char code = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i + 2])));
            // An empty string drops the switch, while nullptr marks an unknown code, whose percent
            // signs are then copied as they stand.
            const char* with = code == 'd'                  ? "\u00B0"
                               : code == 'p'                ? "\u00B1"
                               : code == 'c'                ? "\u2300"
                               : code == '%'                ? "%"
                               : code == 'u' || code == 'o' ? ""
                                                            : nullptr;
            if (with != nullptr) {
                out += with;
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// Removes MTEXT's inline formatting and splits at paragraph breaks.
std::vector<std::string> StripMText(const std::string& s) {
    // There is one line from the start, so lines.back() is valid and empty text gives one empty
    // line.
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < s.size(); ++i) {
        const char ch = s[i];
        // Only bare braces are dropped here, as an escaped one is taken together with its
        // backslash below.
        if (ch == '{' || ch == '}') {
            continue;
        }
        if (ch != '\\' || i + 1 >= s.size()) {
            lines.back() += ch;
            continue;
        }
        const char code = s[++i];
        switch (code) {
            case 'P':
                lines.emplace_back();
                break;
            case '~':
                lines.back() += ' ';
                break;
            case '\\':
            case '{':
            case '}':
                lines.back() += code;
                break;
            // These codes have no argument; looking for a semicolon after them would swallow the
            // text that follows.
            case 'L':
            case 'l':
            case 'O':
            case 'o':
            case 'K':
            case 'k':
            case 'N':
                break;
            case 'U':
                // \U+XXXX stays for ResolveCodes.
                lines.back() += '\\';
                lines.back() += code;
                break;
            case 'S': {
                // Stacked text a^b; or a/b; or a#b; is written a/b.
                size_t end = s.find(';', i + 1);
                if (end == std::string::npos) {
                    end = s.size();
                }
                for (size_t k = i + 1; k < end; ++k) {
                    lines.back() += s[k] == '^' || s[k] == '#' ? '/' : s[k];
                }
                i = end;
                break;
            }
            default: {
                // Font, height, colour, tracking and the like run to a semicolon.
                const size_t end = s.find(';', i + 1);
                // \H2.5;A leaves just A: i stops on the semicolon and the loop steps past it. With
                // no semicolon the rest of the text is dropped.
                i = end == std::string::npos ? s.size() : end;
                break;
            }
        }
    }
    return lines;
}

}  // namespace

// The version is compared as text, which works for four digits: AC1018 sorts before 1021 and
// AC1032 after it. A missing or shorter version leaves the choice to unicode.
void DxfTextDecoder::SetEncoding(const std::string& acadVersion, const std::string& codePage,
                                 bool unicode) {
    // From AutoCAD 2007 (AC1021) on, DXF text is UTF-8 whatever the code page says.
    utf8_ = unicode || (acadVersion.size() >= 6 && acadVersion.compare(0, 2, "AC") == 0 &&
                        acadVersion.compare(2, 4, "1021") >= 0);
    std::string cp;
    for (char ch : codePage) {
        cp += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    if (cp.rfind("ANSI_", 0) == 0) {
        const std::string n = cp.substr(5);
        // ANSI_1251 becomes CP1251. A name without the prefix leaves codePage_ as it was.
        codePage_ = n == "936" ? "GBK" : n == "950" ? "BIG5" : n == "932" ? "SHIFT_JIS" : "CP" + n;
    }
}

std::string DxfTextDecoder::ToUtf8(const std::string& raw) const {
    if (utf8_) {
        return raw;
    }
    // Plain ASCII needs no converter, so it comes through even when iconv does not know the code
    // page.
    bool ascii = true;
    for (char ch : raw) {
        ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
    }
    return ascii ? raw : Convert(raw, codePage_.c_str(), "UTF-8");
}

std::string DxfTextDecoder::ToFontBytes(const std::string& utf8) const {
    bool ascii = true;
    for (char ch : utf8) {
        ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
    }
    return ascii ? utf8 : Convert(utf8, "UTF-8", "GB2312");
}

std::string DxfTextDecoder::Text(const std::string& raw) const {
    return ToFontBytes(ResolveCodes(ToUtf8(raw)));
}

std::vector<std::string> DxfTextDecoder::MTextLines(const std::string& raw) const {
    // Decoding comes before stripping because in GBK, BIG5 and SHIFT_JIS the second byte of a
    // character can equal a backslash or a brace. Codes are resolved after stripping, so that a
    // brace written as \U+007B stays in the text.
    std::vector<std::string> lines = StripMText(ToUtf8(raw));
    for (std::string& line : lines) {
        line = ToFontBytes(ResolveCodes(line));
    }
    return lines;
}

}  // namespace quorlax
