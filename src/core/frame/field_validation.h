#pragma once

#include <cstdint>
#include <string>

namespace quorlax {

// Why a dialog field was refused; the dialog turns it into one of the four standard messages.
enum class FieldError { None, NotInteger, NotUnsigned, NotNumber, OutOfRange };

struct FieldResult {
    FieldError error = FieldError::None;
    int64_t min = 0;  // the range, for the OutOfRange message
    int64_t max = 0;
    bool Ok() const { return error == FieldError::None; }
};

// An integer field (unsigned when isUnsigned) that must lie in min..max.
//
// Accepted text: optional blanks, digits, optional blanks. An integer field also takes one sign
// ('+' or '-') right before the digits; an unsigned field takes no sign at all. The number must
// fit its kind (32-bit signed, or 32-bit unsigned); a text that is not such a number gives
// NotInteger or NotUnsigned, a number outside min..max gives OutOfRange with the limits.
// *value is set only when the field is accepted.
FieldResult ParseIntegerField(const std::string& text, bool isUnsigned, int64_t min, int64_t max,
                              int64_t* value);

// A floating-point field: optional blanks, an optional sign, decimal digits with an optional
// point, an optional exponent, optional blanks. The point is always '.', whatever the locale.
// Infinities, NaN, hexadecimal forms and values too large for a double give NotNumber; values
// too small to hold become the nearest double (zero or a subnormal). *value is set only when
// the field is accepted.
FieldResult ParseNumberField(const std::string& text, double* value);

// A number field's value as a count (the job list's copies): truncated towards zero, and held
// at the limits of int where it lies beyond them, since converting such a double is undefined.
int TruncateToInt(double value);

}  // namespace quorlax
