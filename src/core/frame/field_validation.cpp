/*
 * Turns the text of an edit field into an integer or a double, or into a FieldResult that tells
 * why it was refused. Both parsers trim blanks, check the characters by hand against a fixed
 * grammar and only then convert. They write *value as their last step, so a refused field leaves
 * the caller's variable as it was. TruncateToInt stands apart and narrows a double that has
 * already been read.
 */
#include "core/frame/field_validation.h"

#include <locale.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace quorlax {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The text without its surrounding blanks.
std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Number of characters of s, from pos, that are decimal digits.
size_t CountDigits(std::string_view s, size_t pos) {
    size_t n = 0;
    while (pos + n < s.size() && IsDigit(s[pos + n])) {
        ++n;
    }
    return n;
}

// The "C" locale, so that the decimal point is '.' even after the GUI adopted the user's locale.
locale_t CLocale() {
    // Created once, on the first call, and kept for the life of the process.
    static const locale_t loc = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

}  // namespace

FieldResult ParseIntegerField(const std::string& text, bool isUnsigned, int64_t min, int64_t max,
                              int64_t* value) {
    FieldResult refused;
    refused.error = isUnsigned ? FieldError::NotUnsigned : FieldError::NotInteger;

    std::string_view s = TrimBlanks(text);
    bool negative = false;
    if (!isUnsigned && !s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // A lone sign leaves nothing here and is refused; so is "--5", whose second sign is not a
    // digit.
    if (s.empty() || CountDigits(s, 0) != s.size()) {
        return refused;
    }
    // The magnitude may reach 2^31 for a negative integer and 2^32 - 1 for an unsigned one.
    const uint64_t limit = isUnsigned ? std::numeric_limits<uint32_t>::max()
                           : negative ? uint64_t{1} << 31
                                      : uint64_t{std::numeric_limits<int32_t>::max()};
    uint64_t magnitude = 0;
    for (char c : s) {
        magnitude = magnitude * 10 + static_cast<uint64_t>(c - '0');
        // Tested after each digit, so magnitude is at most limit before it is multiplied by 10 and
        // a long row of digits cannot wrap the 64-bit value.
        if (magnitude > limit) {
            return refused;
        }
    }
    const int64_t v = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    // The kind is tested before the range: with limits 0..100 a signed field answers "101" with
    // OutOfRange, but "3000000000" with NotInteger, as it does not fit 32 bits.
    if (v < min || v > max) {
        FieldResult r;
        r.error = FieldError::OutOfRange;
        r.min = min;
        r.max = max;
        return r;
    }
    *value = v;
    return {};
}

FieldResult ParseNumberField(const std::string& text, double* value) {
    FieldResult refused;
    refused.error = FieldError::NotNumber;

    const std::string_view s = TrimBlanks(text);
    size_t pos = 0;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
        ++pos;
    }
    const size_t intDigits = CountDigits(s, pos);
    pos += intDigits;
    size_t fracDigits = 0;
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        fracDigits = CountDigits(s, pos);
        pos += fracDigits;
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." and "e5" do not.
    if (intDigits + fracDigits == 0) {
        return refused;
    }
    if (pos < s.size() && (s[pos] == 'e' || s[pos] == 'E')) {
        ++pos;
        if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
            ++pos;
        }
        const size_t expDigits = CountDigits(s, pos);
        // strtod would read "1e" as 1 and stop before the 'e'; here the whole text is refused.
        if (expDigits == 0) {
            return refused;
        }
        pos += expDigits;
    }
    if (pos != s.size()) {
        return refused;
    }
    // The grammar above is a subset of what strtod reads, so the whole text is consumed.
    const std::string checked(s);
    const double v = strtod_l(checked.c_str(), nullptr, CLocale());
    // "1e999" fits the grammar but overflows to infinity, and is refused here.
    if (!std::isfinite(v)) {
        return refused;
    }
    *value = v;
    return {};
}

int TruncateToInt(double value) {
    // NaN compares false with both limits below and would reach the cast, so it is sorted out
    // first.
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

}  // namespace quorlax
