// The command line's switches: which combinations parse, and what the
// window's pace and sound switches set.
#include <gtest/gtest.h>

#include "app/options.h"

namespace kd::test {
namespace {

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

namespace kd {
namespace {

// Rule: --from-game G and --from-event KIND [--nth K] open the window there;
// they go with the window only, one of them at a time, --nth with
// --from-event (or --event), and a game is 1 or more.
TEST(Options, FromGameAndFromEventGoWithTheWindow) {
    struct Row {
        const char* name;
        std::vector<std::string> args;
        bool ok;
        std::optional<std::int64_t> game = std::nullopt;
        std::optional<std::string> event = std::nullopt;
        std::int64_t nth = 1;
    };
    const Row rows[] = {
        {"game", {"--seed", "270", "--from-game", "500"}, true, 500},
        {"game without a seed", {"--from-game", "1"}, true, 1},
        {"event", {"--seed", "270", "--from-event", "jackpot"}, true, std::nullopt, "jackpot"},
        {"event nth", {"--seed", "7", "--from-event", "premium-ring", "--nth", "3"}, true, std::nullopt, "premium-ring", 3},
        {"game 0", {"--from-game", "0"}, false},
        {"game not a number", {"--from-game", "x"}, false},
        {"unknown kind", {"--from-event", "bonus"}, false},
        {"both", {"--from-game", "5", "--from-event", "reach"}, false},
        {"with simulate", {"--simulate", "5", "--from-game", "3"}, false},
        {"with exact", {"--exact", "5", "--from-event", "reach"}, false},
        {"with record", {"--record", "c.mp4", "--seed", "1", "--games", "1-1", "--from-game", "2"}, false},
        {"nth alone", {"--nth", "2"}, false},
        {"nth with from-game", {"--from-game", "2", "--nth", "2"}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const ParseResult p = parseOptions(r.args);
        EXPECT_EQ(p.error.empty(), r.ok) << p.error;
        if (!r.ok) continue;
        EXPECT_EQ(p.options.fromGame, r.game);
        EXPECT_EQ(p.options.fromEvent, r.event);
        EXPECT_EQ(p.options.record.nth, r.nth);
    }
}

}  // namespace
}  // namespace kd
