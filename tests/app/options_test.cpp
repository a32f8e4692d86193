// The command line's switches: which combinations parse, and what the
// window's pace and sound switches set.
#include <gtest/gtest.h>

#include "app/options.h"

namespace kd::test {
namespace {

// Rule: --quit-at takes +X, -Y or both, each bound 1 … 1000000, with
// --exact only; --hours takes 0 < H <= 100000 hours and plays headless.
TEST(Options, QuitRulesAndHoursParseOrAreRefused) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::optional<std::int64_t> win = {}, loss = {}, hoursMs = {};
    };
    const Case cases[] = {
        {{"--exact", "100", "--quit-at", "+5000,-3000"}, true, 5000, 3000},
        {{"--exact", "100", "--quit-at", "-3000,+5000"}, true, 5000, 3000},
        {{"--exact", "100", "--quit-at", "+1"}, true, 1, std::nullopt},
        {{"--exact", "100", "--quit-at", "-1000000"}, true, std::nullopt, 1000000},
        {{"--exact", "100", "--quit-at", "5000"}, false},
        {{"--exact", "100", "--quit-at", "+5000,+3000"}, false},
        {{"--exact", "100", "--quit-at", "+0"}, false},
        {{"--exact", "100", "--quit-at", "+5000,"}, false},
        {{"--exact", "100", "--quit-at", "-1000001"}, false},
        {{"--quit-at", "+5000"}, false},
        {{"--hours", "5"}, true, {}, {}, 18000000},
        {{"--hours", "0.5", "--runs", "3", "--json"}, true, {}, {}, 1800000},
        {{"--simulate", "100", "--hours", "2"}, true, {}, {}, 7200000},
        {{"--hours", "0"}, false},
        {{"--hours", "-1"}, false},
        {{"--hours", "100001"}, false},
        {{"--hours", "x"}, false},
        {{"--hours", "5", "--exact", "10"}, false},
    };
    for (const Case& c : cases) {
        const ParseResult r = parseOptions(c.args);
        EXPECT_EQ(r.error.empty(), c.ok) << ::testing::PrintToString(c.args) << ": " << r.error;
        if (!c.ok) continue;
        if (c.win || c.loss) {
            ASSERT_TRUE(r.options.quitAt) << ::testing::PrintToString(c.args);
            EXPECT_EQ(r.options.quitAt->win, c.win);
            EXPECT_EQ(r.options.quitAt->loss, c.loss);
        }
        EXPECT_EQ(r.options.hoursMs, c.hoursMs) << ::testing::PrintToString(c.args);
        if (c.hoursMs) {
            EXPECT_TRUE(r.options.simulate) << "a day of hours plays headless";
        }
    }
}

TEST(Options, EachCommandLineParsesOrIsRefusedAndSetsThePaceAndSound) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        int speed = 1;
        bool mute = false;
    };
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
        EXPECT_EQ(r.error.empty(), c.ok) << ::testing::PrintToString(c.args) << ": " << r.error;
        if (!c.ok) continue;
        EXPECT_EQ(r.options.speed, c.speed) << ::testing::PrintToString(c.args);
        EXPECT_EQ(r.options.mute, c.mute) << ::testing::PrintToString(c.args);
    }
    EXPECT_NE(std::string(usage()).find("--speed"), std::string::npos);
    EXPECT_NE(std::string(usage()).find("--mute"), std::string::npos);
}

// A clip's container comes from its extension in any case; --long goes with
// --record; every kind of the table is an --event value.
TEST(Options, ClipExtensionsInAnyCaseAndLongGoesWithRecord) {
    struct Row {
        const char* name;
        std::vector<std::string> args;
        bool ok;
        std::optional<ClipContainer> container;
        bool allowLong = false;
    };
    const Row rows[] = {
        {"lower mp4", {"--record", "c.mp4", "--seed", "1", "--games", "1-1"}, true, ClipContainer::Mp4},
        {"upper MP4", {"--record", "c.MP4", "--seed", "1", "--games", "1-1"}, true, ClipContainer::Mp4},
        {"mixed WebM", {"--record", "c.WebM", "--seed", "1", "--games", "1-1"}, true, ClipContainer::WebM},
        {"long", {"--record", "c.webm", "--seed", "1", "--games", "1-2000", "--long"}, true, ClipContainer::WebM, true},
        {"group revival", {"--record", "c.mp4", "--seed", "1", "--event", "group-revival"}, true, ClipContainer::Mp4},
        {"ordinary jackpot", {"--record", "c.mp4", "--seed", "1", "--event", "ordinary-jackpot"}, true, ClipContainer::Mp4},
        {"normal reach", {"--record", "c.mp4", "--seed", "1", "--event", "normal-reach"}, true, ClipContainer::Mp4},
        {"extension only", {"--record", ".mp4", "--seed", "1", "--games", "1-1"}, false, std::nullopt},
        {"mp4 not at the end", {"--record", "c.mp4.txt", "--seed", "1", "--games", "1-1"}, false, std::nullopt},
        {"long without record", {"--long"}, false, std::nullopt},
        {"long with simulate", {"--simulate", "5", "--long"}, false, std::nullopt},
        {"long twice", {"--record", "c.mp4", "--seed", "1", "--games", "1-1", "--long", "--long"}, false, std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const ParseResult p = parseOptions(r.args);
        EXPECT_EQ(p.error.empty(), r.ok) << p.error;
        if (!r.ok) continue;
        ASSERT_TRUE(p.options.record.file);
        EXPECT_EQ(clipContainer(*p.options.record.file), r.container);
        EXPECT_EQ(p.options.record.allowLong, r.allowLong);
    }
}

}  // namespace
}  // namespace kd::test
