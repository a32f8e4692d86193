// The command line's switches: which combinations parse, and what the
// window's pace and sound switches set.
#include <gtest/gtest.h>

#include "app/options.h"

namespace kd::test {
namespace {

TEST(Options, EachCommandLineParsesOrIsRefusedAndSetsThePaceAndSound) {
    // Only args and ok are needed in a row; speed and mute left out stand for the defaults, normal
    // pace with sound.
    struct Case {
        std::vector<std::string> args;
        bool ok;
        int speed = 1;
        bool mute = false;
    };
    // Several rows sit on either side of a limit. 9223372036854775807, the largest signed 64-bit
    // value, is accepted for --simulate and one more is refused; --seed takes the largest unsigned
    // one; --exact ends at 1000000. A --csv value may start with a dash, as in -5, but may not be
    // a lone dash. Pace and sound belong to the window, so --simulate and --exact refuse them.
    const Case cases[] = {
        {{}, true},
        {{"--seed", "5"}, true},
        {{"--speed", "1"}, true, 1},
        {{"--speed", "2"}, true, 2},
        {{"--speed", "4", "--mute"}, true, 4, true},
        {{"--mute", "--speed", "8", "--seed", "3"}, true, 8, true},
        {{"--simulate", "10", "--seed", "18446744073709551615", "--json", "--trace", "t"}, true},
        {{"--simulate", "9223372036854775807"}, true},
        {{"--simulate", "5", "--csv", "-5"}, true},
        {{"--speed", "3"}, false},
        {{"--speed", "16"}, false},
        {{"--speed", "0"}, false},
        {{"--speed", "4.0"}, false},
        {{"--speed"}, false},
        {{"--mute", "1"}, false},
        {{"--mute", "--mute"}, false},
        {{"--simulate", "5", "--speed", "2"}, false},
        {{"--simulate", "5", "--mute"}, false},
        {{"--simulate", "9223372036854775808"}, false},
        {{"--simulate", "5", "--csv", "-"}, false},
        {{"-h", "--help"}, false},
        {{"--simulate"}, false},
        {{"--simulate", "0"}, false},
        {{"--simulate", "1e3"}, false},
        {{"--seed", "x"}, false},
        {{"--trace", "t"}, false},
        {{"-x"}, false},
        {{"--exact", "3000", "--json", "--csv", "c", "--plot", "p.png"}, true},
        {{"--exact", "1000000"}, true},
        {{"--exact", "1000001"}, false},
        {{"--exact", "0"}, false},
        {{"--exact", "10", "--trace", "t"}, false},
        {{"--exact", "10", "--runs", "5"}, false},
        {{"--exact", "10", "--mute"}, false},
    };
    for (const Case& c : cases) {
        const ParseResult r = parseOptions(c.args);
        // An empty error text is what marks a line as parsed.
        EXPECT_EQ(r.error.empty(), c.ok) << ::testing::PrintToString(c.args) << ": " << r.error;
        // For a refused line only the error counts; its options are not looked at.
        if (!c.ok) continue;
        EXPECT_EQ(r.options.speed, c.speed) << ::testing::PrintToString(c.args);
        EXPECT_EQ(r.options.mute, c.mute) << ::testing::PrintToString(c.args);
    }
    EXPECT_NE(std::string(usage()).find("--speed"), std::string::npos);
    EXPECT_NE(std::string(usage()).find("--mute"), std::string::npos);
}

}  // namespace
}  // namespace kd::test
