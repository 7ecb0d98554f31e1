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
FieldResult ParseIntegerField(const std::string& text, bool isUnsigned, int64_t min, int64_t max,
                              int64_t* value);
// A floating-point field.
FieldResult ParseNumberField(const std::string& text, double* value);

}  // namespace quorlax
