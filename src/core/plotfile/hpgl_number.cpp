#include "plotfile/hpgl_number.h"

#include <cmath>
#include <cstdlib>

namespace quorlax {

namespace {

// Powers of ten that are exact in a double.
constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

size_t HpglNumber::ParseSimple(const uint8_t* text, size_t size, double* value) {
    size_t i = 0;
    bool negative = false;
    if (i < size && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    uint64_t mantissa = 0;
    int digits = 0;
    int fraction = 0;
    bool point = false;
    for (; i < size; ++i) {
        const uint8_t c = text[i];
        if (c >= '0' && c <= '9') {
            mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
            ++digits;
            fraction += point ? 1 : 0;
        } else if (c == '.' && !point) {
            point = true;
        } else if (IsNumberChar(c)) {
            return 0;  // a sign or point that stops conversion: the slow path knows the rules
        } else {
            break;
        }
    }
    if (i == size || digits > 15) {
        return 0;
    }
    double v = static_cast<double>(mantissa);
    if (fraction > 0) {
        v /= kExactPow10[fraction];
    }
    *value = negative ? -v : v;
    return i;
}

void HpglNumber::Add(uint8_t c) {
    if (!active_) {
        active_ = true;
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
