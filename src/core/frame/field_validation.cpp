#include "frame/field_validation.h"

#include <cstdlib>

namespace quorlax {

FieldResult ParseIntegerField(const std::string& text, bool isUnsigned, int64_t min, int64_t max,
                              int64_t* value) {
    (void)isUnsigned;
    *value = std::strtoll(text.c_str(), nullptr, 10);
    FieldResult r;
    if (*value < min || *value > max) {
        r.error = FieldError::OutOfRange;
        r.min = min;
        r.max = max;
    }
    return r;
}

FieldResult ParseNumberField(const std::string& text, double* value) {
    *value = std::strtod(text.c_str(), nullptr);
    return {};
}

}  // namespace quorlax
