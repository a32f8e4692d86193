// One number reader for every numeric option: leading zeros, "-0" and the
// edges of each type's range read the same way everywhere.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "sim/number.h"

namespace kd {
namespace {

// Both bounds are inclusive, as the rows for 7, -5 and the two 64-bit limits show. The form of the
// text is judged before its range.
TEST(Number, WholeDecimalsWithinTheirRangeAndWhyNot) {
    using L = std::numeric_limits<std::int64_t>;
    struct Case {
        const char* text;
        std::int64_t lo, hi;
        NumberFault fault;
        // Rows that expect a fault leave this out, since the loop then compares against the
        // starting value instead.
        std::int64_t value = 0;
    };
    // The 26 nines are out of range, but with an x at the end they are not a number, so the reader
    // has to scan the whole text even after the value has overflowed. The lowest 64-bit value has
    // a magnitude one above the highest, so it cannot be read as a positive signed number and then
    // negated.
    const Case cases[] = {
        {"7", 1, 10, NumberFault::None, 7},
        {"0000000000000000000000000007", 1, 10, NumberFault::None, 7},
        {"-0", 0, 10, NumberFault::None, 0},
        {"-0", 1, 10, NumberFault::OutOfRange},
        {"-00", -5, 5, NumberFault::None, 0},
        {"-5", -5, 5, NumberFault::None, -5},
        {"-6", -5, 5, NumberFault::OutOfRange},
        {"0", 1, 10, NumberFault::OutOfRange},
        {"11", 1, 10, NumberFault::OutOfRange},
        {"9223372036854775807", 1, L::max(), NumberFault::None, L::max()},
        {"9223372036854775808", 1, L::max(), NumberFault::OutOfRange},
        {"-9223372036854775808", L::min(), L::max(), NumberFault::None, L::min()},
        {"-9223372036854775809", L::min(), L::max(), NumberFault::OutOfRange},
        {"99999999999999999999999999", 1, L::max(), NumberFault::OutOfRange},
        {"99999999999999999999999999x", 1, L::max(), NumberFault::NotANumber},
        {"", 1, 10, NumberFault::NotANumber},
        {"-", 1, 10, NumberFault::NotANumber},
        {"--5", 1, 10, NumberFault::NotANumber},
        {"+5", 1, 10, NumberFault::NotANumber},
        {" 5", 1, 10, NumberFault::NotANumber},
        {"5 ", 1, 10, NumberFault::NotANumber},
        {"5\n6", 1, 10, NumberFault::NotANumber},
        {"1e3", 1, 10000, NumberFault::NotANumber},
        {"0x10", 1, 100, NumberFault::NotANumber},
        {"4.0", 1, 10, NumberFault::NotANumber},
    };
    for (const Case& c : cases) {
        // No accepted row yields -42, so a refused text that still wrote its result would show.
        std::int64_t v = -42;
        EXPECT_EQ(readInteger<std::int64_t>(c.text, c.lo, c.hi, v), c.fault) << '"' << c.text << '"';
        EXPECT_EQ(v, c.fault == NumberFault::None ? c.value : -42) << '"' << c.text << "\" (untouched when refused)";
    }
    int small = 0;
    EXPECT_EQ(readInteger<int>("1024", 1, 1024, small), NumberFault::None);
    // The text is 2^32 + 1, which cut to 32 bits would be 1 and pass the range, so the check must
    // come before narrowing to int.
    EXPECT_EQ(readInteger<int>("4294967297", 1, 1024, small), NumberFault::OutOfRange) << "not wrapped to 1";
    std::uint64_t big = 0;
    EXPECT_EQ(readInteger<std::uint64_t>("18446744073709551615", 0, UINT64_MAX, big), NumberFault::None);
    EXPECT_EQ(big, UINT64_MAX);
    // Converted to unsigned, -1 would become the largest value and fit these bounds; the sign has
    // to be caught first.
    EXPECT_EQ(readInteger<std::uint64_t>("-1", 0, UINT64_MAX, big), NumberFault::OutOfRange);
}

TEST(Number, RangesAreWrittenAsTheHelpWritesThem) {
    // Only the two type limits are written as powers; an ordinary bound such as 60000 keeps its
    // digits.
    EXPECT_EQ(rangeText(1, static_cast<std::uint64_t>(INT64_MAX)), "1 … 2^63−1");
    EXPECT_EQ(rangeText(0, UINT64_MAX), "0 … 2^64−1");
    EXPECT_EQ(rangeText(0, 60000), "0 … 60000");
}

}  // namespace
}  // namespace kd
