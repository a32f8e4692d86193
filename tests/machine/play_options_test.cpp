// The window's pace and sound switches on the command line.
#include <gtest/gtest.h>

#include "app/options.h"

namespace kd::test {
namespace {

// Runs argument lists through parseOptions and compares the error, the speed and the mute flag
// with a table. Without switches the speed is 1 and the sound is on. A speed other than 1, 2, 4 or
// 8, a missing value, a value after --mute, or either switch beside --simulate must give an error.
// The usage text must name both switches.
TEST(PlayOptions, SpeedTakesOneTwoFourOrEightAndMuteStandsAlone) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        int speed;
        bool mute;
    };
    const Case cases[] = {
        {{}, true, 1, false},
        {{"--speed", "1"}, true, 1, false},
        {{"--speed", "2"}, true, 2, false},
        {{"--speed", "4", "--mute"}, true, 4, true},
        {{"--mute", "--speed", "8", "--seed", "3"}, true, 8, true},
        {{"--speed", "3"}, false, 1, false},
        {{"--speed", "16"}, false, 1, false},
        {{"--speed", "0"}, false, 1, false},
        {{"--speed", "4.0"}, false, 1, false},
        {{"--speed"}, false, 1, false},
        {{"--mute", "1"}, false, 1, false},
        {{"--simulate", "5", "--speed", "2"}, false, 1, false},
        {{"--simulate", "5", "--mute"}, false, 1, false},
    };
    for (const Case& c : cases) {
        const ParseResult r = parseOptions(c.args);
        EXPECT_EQ(r.error.empty(), c.ok) << ::testing::PrintToString(c.args) << ": " << r.error;
        // A refused row ends here: its speed and mute are not compared.
        if (!c.ok) continue;
        EXPECT_EQ(r.options.speed, c.speed) << ::testing::PrintToString(c.args);
        EXPECT_EQ(r.options.mute, c.mute) << ::testing::PrintToString(c.args);
    }
    EXPECT_NE(std::string(usage()).find("--speed"), std::string::npos);
    EXPECT_NE(std::string(usage()).find("--mute"), std::string::npos);
}

}  // namespace
}  // namespace kd::test
