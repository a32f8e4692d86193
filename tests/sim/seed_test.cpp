// One seed parser for the command line and the page.
#include <gtest/gtest.h>

#include <optional>

#include "sim/seed.h"

namespace kd {
namespace {

TEST(Seed, DecimalZeroToTwoToTheSixtyFourMinusOneAndNothingElse) {
    struct Case {
        const char* name;
        const char* text;
        // An empty optional means the text is refused, which keeps a refusal apart from the valid
        // seed 0: "0" and "-0" must give 0, while "" and "-" must give nothing.
        std::optional<std::uint64_t> seed;
    };
    // Length alone can't decide overflow: the 23 characters of 00018446744073709551615 still fit,
    // while the 20 of 18446744073709551616 must be refused, not wrapped to 0. Going through a
    // double would turn 9007199254740993 into 9007199254740992.
    const Case cases[] = {
        {"zero", "0", 0},
        {"leading zeros", "007", 7},
        {"more leading zeros than a seed has digits", "000000000000000000007", 7},
        {"2^64 - 1 behind leading zeros", "00018446744073709551615", 18446744073709551615ULL},
        {"2^53 + 1 (not exact as a double)", "9007199254740993", 9007199254740993ULL},
        {"2^64 - 1", "18446744073709551615", 18446744073709551615ULL},
        {"2^64", "18446744073709551616", std::nullopt},
        {"far beyond", "99999999999999999999999", std::nullopt},
        {"empty", "", std::nullopt},
        {"letters", "abc", std::nullopt},
        {"negative", "-1", std::nullopt},
        {"negative zero is zero, as for every number", "-0", 0},
        {"a lone minus", "-", std::nullopt},
        {"plus sign", "+7", std::nullopt},
        {"space", " 7", std::nullopt},
        {"fraction", "7.5", std::nullopt},
        {"exponent", "1e3", std::nullopt},
        {"hex", "0x10", std::nullopt},
        {"a newline inside", "5\n6", std::nullopt},
    };
    // Comparing whole optionals checks refusal and value at once, and a failing row doesn't stop
    // the rows after it.
    for (const Case& c : cases) EXPECT_EQ(parseSeed(c.text), c.seed) << c.name;
}

}  // namespace
}  // namespace kd
