/*
 * Checks how text from an entry field becomes a number, and how a double becomes an int. Two
 * table-driven tests pass each text to ParseIntegerField or ParseNumberField and compare the
 * returned result and the output variable with the row. That variable starts at a marker value, so
 * a refused text can be seen to leave it alone. The last test hands doubles straight to
 * TruncateToInt, with no text involved.
 */
#include "core/frame/field_validation.h"

#include <gtest/gtest.h>

#include <limits>

namespace quorlax {
namespace {

// Held as int64_t so that one pair of limit columns can carry both the signed minimum and
// 4294967295, which an int32_t could not hold.
constexpr int64_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int64_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int64_t kUIntMax = std::numeric_limits<uint32_t>::max();

// One row: what goes to the parser and what must come back. For a refused text the value column is
// not compared, so those rows just put 0 there.
struct IntegerCase {
    const char* text;
    bool isUnsigned;
    int64_t min;
    int64_t max;
    FieldError error;
    int64_t value;  // when accepted
};

// The error for malformed text depends on isUnsigned: NotUnsigned when it is set, NotInteger
// otherwise. Form and 32-bit width count before the limits: with limits 0 to 3000, 4294967295
// still fits 32 bits and is OutOfRange, while 99999999999999999999999 does not fit and is
// NotUnsigned.
TEST(FieldValidation, IntegerFields) {
    const IntegerCase cases[] = {
        // Plain numbers and surrounding blanks.
        {"1000", false, 900, 1100, FieldError::None, 1000},
        {"  1016\t", false, 900, 1100, FieldError::None, 1016},
        {"\r\n42 \n", true, 0, 100, FieldError::None, 42},
        {"007", true, 0, 9, FieldError::None, 7},
        // Signs: integers take one, unsigned fields none.
        {"+5", false, -10, 10, FieldError::None, 5},
        {"-5", false, -10, 10, FieldError::None, -5},
        {"-0", false, 0, 10, FieldError::None, 0},
        {"+5", true, 0, 10, FieldError::NotUnsigned, 0},
        {"-5", true, 0, 10, FieldError::NotUnsigned, 0},
        {"-0", true, 0, 10, FieldError::NotUnsigned, 0},
        {"--5", false, -10, 10, FieldError::NotInteger, 0},
        {"- 5", false, -10, 10, FieldError::NotInteger, 0},
        {"+", false, -10, 10, FieldError::NotInteger, 0},
        // Not integers at all.
        {"", false, 0, 10, FieldError::NotInteger, 0},
        {"   ", true, 0, 10, FieldError::NotUnsigned, 0},
        {"abc", false, 0, 10, FieldError::NotInteger, 0},
        {"12abc", true, 0, 100, FieldError::NotUnsigned, 0},
        {"1 2", false, 0, 100, FieldError::NotInteger, 0},
        {"2.5", false, 0, 10, FieldError::NotInteger, 0},
        {"1e3", true, 0, 10000, FieldError::NotUnsigned, 0},
        {"0x10", false, 0, 100, FieldError::NotInteger, 0},
        {"５", true, 0, 10, FieldError::NotUnsigned, 0},  // full-width digit
        // Ranges, limits included.
        {"899", false, 900, 1100, FieldError::OutOfRange, 0},
        {"1200", false, 900, 1100, FieldError::OutOfRange, 0},
        {"900", false, 900, 1100, FieldError::None, 900},
        {"1100", false, 900, 1100, FieldError::None, 1100},
        {"3001", true, 0, 3000, FieldError::OutOfRange, 0},
        {"-1", false, 0, 9, FieldError::OutOfRange, 0},
        // What fits a 32-bit field; wider values are not numbers of the kind.
        {"2147483647", false, kIntMin, kIntMax, FieldError::None, kIntMax},
        {"-2147483648", false, kIntMin, kIntMax, FieldError::None, kIntMin},
        {"2147483648", false, kIntMin, kIntMax, FieldError::NotInteger, 0},
        {"-2147483649", false, kIntMin, kIntMax, FieldError::NotInteger, 0},
        {"4294967295", true, 0, kUIntMax, FieldError::None, kUIntMax},
        {"4294967296", true, 0, kUIntMax, FieldError::NotUnsigned, 0},
        {"4294967295", true, 0, 3000, FieldError::OutOfRange, 0},
        {"99999999999999999999999", true, 0, 3000, FieldError::NotUnsigned, 0},
    };
    for (const IntegerCase& c : cases) {
        // No accepted row yields -12345, so any other value after a refusal means that the parser
        // wrote to its output too early.
        int64_t value = -12345;
        const FieldResult r = ParseIntegerField(c.text, c.isUnsigned, c.min, c.max, &value);
        EXPECT_EQ(r.error, c.error) << '"' << c.text << '"';
        if (c.error == FieldError::None) {
            EXPECT_EQ(value, c.value) << '"' << c.text << '"';
        } else {
            EXPECT_EQ(value, -12345) << "refused text changed the value: " << c.text;
        }
        // A range refusal carries the limits back to the caller: 899 against 900 to 1100 must
        // return min 900 and max 1100.
        if (c.error == FieldError::OutOfRange) {
            EXPECT_EQ(r.min, c.min);
            EXPECT_EQ(r.max, c.max);
        }
    }
}

struct NumberCase {
    const char* text;
    bool ok;
    double value;
};

// Decimal text may have a sign, a point with digits on just one side, and an exponent. The two
// ends of the double range differ: 1e-400 is accepted as 0, while 1e400 is refused rather than
// turned into infinity.
TEST(FieldValidation, NumberFields) {
    const NumberCase cases[] = {
        {"2.9", true, 2.9},    {" 3 ", true, 3.0},    {"-0.5", true, -0.5},   {"+.5", true, 0.5},
        {"5.", true, 5.0},     {"1e3", true, 1000.0}, {"2.5E-1", true, 0.25}, {"0", true, 0.0},
        {"1e-400", true, 0.0},  // too small to hold: zero
        {"", false, 0},        {"abc", false, 0},     {".", false, 0},        {"-", false, 0},
        {"1e", false, 0},      {"1e+", false, 0},     {"2,5", false, 0},      {"1.2.3", false, 0},
        {"3 4", false, 0},     {"inf", false, 0},     {"nan", false, 0},      {"0x1p3", false, 0},
        {"1e400", false, 0},  // too large for a double
    };
    for (const NumberCase& c : cases) {
        // -7.0 is exact in binary and no accepted row yields it, so the refusal branch can compare
        // with plain equality.
        double value = -7.0;
        const FieldResult r = ParseNumberField(c.text, &value);
        EXPECT_EQ(r.Ok(), c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value) << '"' << c.text << '"';
        } else {
            EXPECT_EQ(r.error, FieldError::NotNumber);
            EXPECT_EQ(value, -7.0) << "refused text changed the value: " << c.text;
        }
    }
}

// The fraction is dropped, not rounded down: -2.9 gives -2, not -3. Values beyond int stop at the
// nearer limit and NaN gives 0, because a plain cast of such doubles is undefined behaviour in
// C++.
TEST(FieldValidation, CountsTruncateTowardsZeroWithinInt) {
    const std::pair<double, int> cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {0.0, 0},
        {1.0, 1},
        {2147483647.9, kIntMax},
        {1e20, kIntMax},
        {-2147483648.0, kIntMin},
        {-1e300, kIntMin},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(TruncateToInt(value), expected) << value;
    }
}

}  // namespace
}  // namespace quorlax
