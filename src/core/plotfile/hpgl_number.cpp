/*
 * Add gathers a number's digits both as text and as an integer mantissa, and Take converts
 * whichever is exact enough, then resets everything for the next number.
 */
#include "core/plotfile/hpgl_number.h"

#include <cmath>
#include <cstdlib>

namespace quorlax {

void HpglNumber::Add(uint8_t c) {
    if (!active_) {
        active_ = true;
        // The leading zero makes a lone sign or ".5" valid text; the sign itself is kept only in
        // negative_.
        text_[textLen_++] = '0';
        if (c == '-' || c == '+') {
            negative_ = c == '-';
            return;
        }
    }
    if (stopped_) {
        return;
    }
    if (c == '.') {
        if (seenPoint_) {
            stopped_ = true;
        } else {
            seenPoint_ = true;
            text_[textLen_++] = '.';
        }
        return;
    }
    if (c < '0' || c > '9') {
        stopped_ = true;
        return;
    }
    if (!seenPoint_) {
        if (c == '0' && intDigits_ == 0) {
            return;  // leading zeros add nothing
        }
        // The zero takes one place, so the 400th significant integer digit makes the number
        // infinite. Surplus fraction digits are just dropped.
        if (textLen_ >= kMaxText) {
            hugeInteger_ = true;
            return;
        }
        ++intDigits_;
    } else {
        if (textLen_ >= kMaxText) {
            return;
        }
        ++fracDigits_;
    }
    text_[textLen_++] = static_cast<char>(c);
    if (mantissaDigits_ < 19) {
        mantissa_ = mantissa_ * 10 + static_cast<uint64_t>(c - '0');
        ++mantissaDigits_;
    } else {
        // Nineteen digits always fit 64 bits. The value 99 marks the mantissa as incomplete and
        // sends Take to strtod.
        mantissaDigits_ = 99;
    }
}

double HpglNumber::Take() {
    double value;
    if (hugeInteger_) {
        value = HUGE_VAL;
    } else if (mantissaDigits_ <= 19 && mantissa_ < (uint64_t{1} << 53) && fracDigits_ <= 22) {
        // Both operands are exact, so the one division rounds correctly.
        value = static_cast<double>(mantissa_) / kExactPow10[fracDigits_];
    } else {
        text_[textLen_] = '\0';
        value = std::strtod(text_, nullptr);
    }
    if (negative_) {
        value = -value;
    }
    active_ = stopped_ = negative_ = seenPoint_ = hugeInteger_ = false;
    intDigits_ = fracDigits_ = textLen_ = mantissaDigits_ = 0;
    mantissa_ = 0;
    return value;
}

}  // namespace quorlax
