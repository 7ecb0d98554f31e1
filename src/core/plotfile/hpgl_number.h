#pragma once

#include <cstddef>
#include <cstdint>

namespace quorlax {

// Collects one HP-GL number byte by byte, across reads, and converts it once: an optional
// sign, digits, an optional point and more digits; the run goes on to its end but conversion
// stops at the first character that does not fit (1-2 gives 1, 1.2.3 gives 1.2, - gives 0).
class HpglNumber {
  public:
    static bool IsNumberChar(uint8_t c) {
        return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+';
    }

    // Converts a number that starts at text[0] and ends before text[size] when it is simple
    // (an optional sign, at most 15 digits, at most one point); returns the characters of its
    // run, or 0 when the run is not simple or reaches the end of the text.
    static size_t ParseSimple(const uint8_t* text, size_t size, double* value);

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

}  // namespace quorlax
