#pragma once

#include <cstddef>
#include <cstdint>

namespace quorlax {

// Collects one HP-GL number byte by byte, across reads, and converts it once: an optional
// sign, digits, an optional point and more digits; the run goes on to its end but conversion
// stops at the first character that does not fit (1-2 gives 1, 1.2.3 gives 1.2, - gives 0).
class HpglNumber {
  public:
    static bool IsDigit(uint8_t c) { return static_cast<uint8_t>(c - '0') < 10; }
    static bool IsNumberChar(uint8_t c) {
        return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+';
    }

    // Converts a number that starts at text[0] and ends before text[size] when it is simple
    // (an optional sign, at most 15 digits, at most one point); returns the characters of its
    // run, or 0 when the run is not simple or reaches the end of the text.
    static size_t ParseSimple(const uint8_t* text, size_t size, double* value);
    // Converts the simple numbers of a command straight from the bytes, from bytes[i] on,
    // passing over the separators between them (isSeparator) and handing each value to take;
    // returns where it stopped: at count, or at the first byte that is no separator and starts
    // no simple number ending before count (the byte-by-byte path takes it from there).
    template <typename IsSeparator, typename TakeValue>
    static size_t ScanSimple(const uint8_t* bytes, size_t count, size_t i, IsSeparator isSeparator,
                             TakeValue take);

  private:
    // Powers of ten that are exact in a double.
    static constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

  public:
    bool Active() const { return active_; }
    void Add(uint8_t c);
    // Returns the value and forgets the number.
    double Take();

  private:
    // Longer digit strings only matter for their magnitude, which is infinite by then.
    static constexpr int kMaxText = 400;

    bool active_ = false;
    bool stopped_ = false;
    bool negative_ = false;
    bool seenPoint_ = false;
    bool hugeInteger_ = false;
    int intDigits_ = 0;   // significant digits before the point
    int fracDigits_ = 0;  // digits kept after the point
    int textLen_ = 0;
    uint64_t mantissa_ = 0;
    int mantissaDigits_ = 0;
    char text_[kMaxText + 8];
};

// Inline: the scanner calls it for nearly every number of a file.
inline size_t HpglNumber::ParseSimple(const uint8_t* text, size_t size, double* value) {
    size_t i = 0;
    bool negative = false;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        i = 1;
    }
    uint64_t mantissa = 0;
    const size_t wholeStart = i;
    while (i < size && IsDigit(text[i])) {
        mantissa = mantissa * 10 + static_cast<uint64_t>(text[i] - '0');
        ++i;
    }
    size_t digits = i - wholeStart;
    size_t fraction = 0;
    if (i < size && text[i] == '.') {
        const size_t fractionStart = ++i;
        while (i < size && IsDigit(text[i])) {
            mantissa = mantissa * 10 + static_cast<uint64_t>(text[i] - '0');
            ++i;
        }
        fraction = i - fractionStart;
        digits += fraction;
    }
    // A sign or a second point that stops conversion: the slow path knows the rules.
    if (i == size || digits > 15 || IsNumberChar(text[i])) {
        return 0;
    }
    double v = static_cast<double>(mantissa);
    if (fraction > 0) {
        v /= kExactPow10[fraction];
    }
    *value = negative ? -v : v;
    return i;
}

template <typename IsSeparator, typename TakeValue>
size_t HpglNumber::ScanSimple(const uint8_t* bytes, size_t count, size_t i, IsSeparator isSeparator,
                              TakeValue take) {
    while (i < count) {
        const uint8_t c = bytes[i];
        if (isSeparator(c)) {
            ++i;
            continue;
        }
        double value;
        const size_t used = IsNumberChar(c) ? ParseSimple(bytes + i, count - i, &value) : 0;
        if (used == 0) {
            break;
        }
        take(value);
        i += used;
    }
    return i;
}

}  // namespace quorlax
