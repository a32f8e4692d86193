// The command line's switches: which combinations parse, and what the
// window's pace and sound switches set.
#include <gtest/gtest.h>

#include "app/options.h"

namespace kd::test {
namespace {

// Rule: --quit-at takes +X, -Y or both, each bound 1 … 1000000, with
// --exact only; --hours takes 0 < H <= 100000 hours and plays headless.
TEST(Options, QuitRulesAndHoursParseOrAreRefused) {
    // The fields after ok are read only for accepted lines, so refused rows leave them out. win
    // and loss hold sizes without a sign: -3000 is expected as a loss of 3000.
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::optional<std::int64_t> win = {}, loss = {}, hoursMs = {};
    };
    // The two bounds may come in either order. The refused --quit-at rows cover a bound without a
    // sign, two of the same sign, zero, a trailing comma, one past 1000000, and the switch without
    // --exact. Hours are expected in milliseconds: 5 × 3,600,000 = 18,000,000, and the fraction
    // 0.5 gives 1,800,000.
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
        // An empty error means the line parsed. Comparing it with ok catches a line wrongly
        // accepted as well as one wrongly refused, and EXPECT lets the remaining rows run.
        EXPECT_EQ(r.error.empty(), c.ok) << ::testing::PrintToString(c.args) << ": " << r.error;
        if (!c.ok) continue;
        if (c.win || c.loss) {
            // This has to be an ASSERT, since the next two lines read through quitAt. Both bounds
            // are then compared, so with only +1 given the loss must come back empty rather than
            // as 0.
            ASSERT_TRUE(r.options.quitAt) << ::testing::PrintToString(c.args);
            EXPECT_EQ(r.options.quitAt->win, c.win);
            EXPECT_EQ(r.options.quitAt->loss, c.loss);
        }
        // Compared for the --quit-at rows too, where the expected value is empty: a line without
        // --hours must leave hoursMs unset.
        EXPECT_EQ(r.options.hoursMs, c.hoursMs) << ::testing::PrintToString(c.args);
        if (c.hoursMs) {
            // Two of the accepted --hours rows don't name --simulate, so there the parser has to
            // set simulate by itself.
            EXPECT_TRUE(r.options.simulate) << "a day of hours plays headless";
        }
    }
}

TEST(Options, EachCommandLineParsesOrIsRefusedAndSetsThePaceAndSound) {
    // The defaults are expectations as well: an accepted row that names neither switch checks that
    // speed stays 1 and mute stays off.
    struct Case {
        std::vector<std::string> args;
        bool ok;
        int speed = 1;
        bool mute = false;
    };
    // Limits are tested on both sides: 9223372036854775807 is 2^63−1 and parses for --simulate
    // while one more is refused, and --exact ends between 1000000 and 1000001. Speeds are matched
    // strictly, so 3, 16, 0 and 4.0 all fail. A file name may begin with a dash, as -5 does after
    // --csv, but a lone dash is refused. --speed and --mute parse with --seed or on their own, and
    // are refused beside --simulate; --mute is refused beside --exact too.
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
        // A clip widens by at most a minute each way.
        {{"--record", "c.mp4", "--seed", "1", "--games", "1-1", "--before", "60000", "--after", "60000"}, true},
        {{"--record", "c.mp4", "--seed", "1", "--games", "1-1", "--before", "60001"}, false},
        {{"--record", "c.mp4", "--seed", "1", "--games", "1-1", "--after", "60001"}, false},
    };
    for (const Case& c : cases) {
        const ParseResult r = parseOptions(c.args);
        // No trace names the row in this loop, so the message prints the arguments to show which
        // line failed.
        EXPECT_EQ(r.error.empty(), c.ok) << ::testing::PrintToString(c.args) << ": " << r.error;
        if (!c.ok) continue;
        EXPECT_EQ(r.options.speed, c.speed) << ::testing::PrintToString(c.args);
        EXPECT_EQ(r.options.mute, c.mute) << ::testing::PrintToString(c.args);
    }
    // npos would mean that the help text doesn't mention the switch.
    EXPECT_NE(std::string(usage()).find("--speed"), std::string::npos);
    EXPECT_NE(std::string(usage()).find("--mute"), std::string::npos);
}

// A clip's container comes from its extension in any case; --long goes with
// --record; every kind of the table is an --event value.
TEST(Options, ClipExtensionsInAnyCaseAndLongGoesWithRecord) {
    // container is compared only for accepted rows, so the refused ones just fill it with nullopt.
    // allowLong defaults to false, which makes each accepted row without --long check that it
    // stays off.
    struct Row {
        const char* name;
        std::vector<std::string> args;
        bool ok;
        std::optional<ClipContainer> container;
        bool allowLong = false;
    };
    // Only the end of the name counts, so c.mp4.txt is refused, and .mp4 is refused because
    // nothing stands before the extension. Three rows pick the clip by --event instead of --games.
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
        // Stops the test before the next line dereferences file, which would be undefined if it
        // were empty.
        ASSERT_TRUE(p.options.record.file);
        EXPECT_EQ(clipContainer(*p.options.record.file), r.container);
        EXPECT_EQ(p.options.record.allowLong, r.allowLong);
    }
}


// Every option takes its value as the next word or after '='; a switch takes
// none; the two spellings parse to the same options.
TEST(Options, EveryValueCanFollowAnEqualsSign) {
    // The same command line in both spellings. No expected values are listed, because the test
    // asks only that the two agree.
    struct Row {
        std::vector<std::string> joined, apart;
    };
    // Some values are awkward on purpose: a long run of leading zeros still reads as 7, -0 reads
    // as 0, a file name may hold an equals sign of its own, and -5 after --csv= is a value, not an
    // option.
    const Row rows[] = {
        {{"--seed=5"}, {"--seed", "5"}},
        {{"--seed=0000000000000000000000007"}, {"--seed", "7"}},
        {{"--seed=-0"}, {"--seed", "0"}},
        {{"--speed=4", "--mute"}, {"--speed", "4", "--mute"}},
        {{"--simulate=10", "--json", "--trace=t=1.txt", "--csv=-5"}, {"--simulate", "10", "--json", "--trace", "t=1.txt", "--csv", "-5"}},
        {{"--simulate=10", "--runs=3", "--jobs=2", "--plot=p.png"}, {"--simulate", "10", "--runs", "3", "--jobs", "2", "--plot", "p.png"}},
        {{"--exact=30", "--csv=c"}, {"--exact", "30", "--csv", "c"}},
        {{"--record=c.mp4", "--seed=1", "--event=ordinary-jackpot", "--nth=2", "--before=-0", "--after=9", "--fps=30", "--scale=2"},
         {"--record", "c.mp4", "--seed", "1", "--event", "ordinary-jackpot", "--nth", "2", "--before", "0", "--after", "9", "--fps", "30", "--scale", "2"}},
        {{"--record=c.webm", "--seed=1", "--games=2-3"}, {"--record", "c.webm", "--seed", "1", "--games", "2-3"}},
    };
    for (const Row& r : rows) {
        const ParseResult a = parseOptions(r.joined), b = parseOptions(r.apart);
        // Both lines must parse before they are compared; otherwise two refused lines could hold
        // equal options and the row would pass without testing anything.
        ASSERT_EQ(a.error, "") << ::testing::PrintToString(r.joined);
        ASSERT_EQ(b.error, "") << ::testing::PrintToString(r.apart);
        const Options &x = a.options, &y = b.options;
        // The options are compared field by field, so a new option takes part only once it has a
        // line here.
        EXPECT_EQ(x.seed, y.seed);
        EXPECT_EQ(x.speed, y.speed);
        EXPECT_EQ(x.simulate, y.simulate);
        EXPECT_EQ(x.trace, y.trace);
        EXPECT_EQ(x.csv, y.csv);
        EXPECT_EQ(x.plot, y.plot);
        EXPECT_EQ(x.runs, y.runs);
        EXPECT_EQ(x.jobs, y.jobs);
        EXPECT_EQ(x.exact, y.exact);
        EXPECT_EQ(x.record.file, y.record.file);
        EXPECT_EQ(x.record.games, y.record.games);
        EXPECT_EQ(x.record.event, y.record.event);
        EXPECT_EQ(x.record.nth, y.record.nth);
        EXPECT_EQ(x.record.beforeMs, y.record.beforeMs);
        EXPECT_EQ(x.record.afterMs, y.record.afterMs);
        EXPECT_EQ(x.record.fps, y.record.fps);
        EXPECT_EQ(x.record.scale, y.record.scale);
    }
    // Agreement alone would also hold if both spellings were misread alike, so two results are
    // pinned to their values. Splitting the trace argument at its last equals sign would leave
    // 1.txt instead of t=1.txt.
    EXPECT_EQ(parseOptions({"--seed=5"}).options.seed, 5u);
    EXPECT_EQ(parseOptions({"--trace=t=1.txt", "--simulate=1"}).options.trace, "t=1.txt") << "split at the first '='";
}

// What each refused line says: one line, values quoted with their control
// characters escaped, the range as the help gives it, and the first fault
// on the line (a bad value before an unknown option is the one named).
TEST(Options, EachRefusalIsOneLineNamingTheFirstFault) {
    struct Row {
        std::vector<std::string> args;
        std::string error;
    };
    // The arguments hold real control characters, while the expected texts hold a backslash and a
    // letter or hex code. A number outside the range is reported differently from text that is no
    // number: -1 is out of range, x is not a number. The two rows with --fast and a bad --simulate
    // value swap the order, and the fault named changes with it. An unknown option is quoted
    // without its value, and a repeated --seed is refused even when both values are the same.
    const Row rows[] = {
        {{"--seed", "5\n6"}, "--seed: '5\\n6' is not a number"},
        {{"--seed", "-1"}, "--seed: '-1' is out of range (0 … 2^64−1)"},
        {{"--seed", "18446744073709551616"}, "--seed: '18446744073709551616' is out of range (0 … 2^64−1)"},
        {{"--simulate", "0"}, "--simulate: '0' is out of range (1 … 2^63−1)"},
        {{"--jobs=1025", "--simulate=1", "--runs=1"}, "--jobs: '1025' is out of range (1 … 1024)"},
        {{"--record", "c.mp4", "--seed", "1", "--games", "1-1", "--before", "60001"},
         "--before: '60001' is out of range (0 … 60000)"},
        {{"--before=-1", "--record=c.mp4"}, "--before: '-1' is out of range (0 … 60000)"},
        {{"--simulate", "x", "--fast"}, "--simulate: 'x' is not a number"},
        {{"--fast", "--simulate", "x"}, "unknown option '--fast'"},
        {{"--fast=1"}, "unknown option '--fast'"},
        {{"--a\x1b[31m"}, "unknown option '--a\\x1b[31m'"},
        {{"--mute=1"}, "--mute takes no value"},
        {{"--version=2"}, "--version takes no value"},
        {{"--seed="}, "--seed needs a number"},
        {{"--simulate=1", "--csv="}, "--csv needs a file name"},
        {{"--seed=1", "--seed", "1"}, "--seed is given twice"},
        {{"--speed", "3\r"}, "--speed: '3\\r' is not 1, 2, 4 or 8"},
    };
    for (const Row& r : rows) {
        const std::vector<std::string>& args = r.args;
        const ParseResult p = parseOptions(args);
        // The whole message is compared, so changing a word, a quote or a range in the parser's
        // text means changing its row here.
        EXPECT_EQ(p.error, r.error) << ::testing::PrintToString(args);
        // These two checks don't depend on the table: an expected text that itself held a raw
        // newline or escape byte would match above and still fail here.
        EXPECT_EQ(p.error.find('\n'), std::string::npos);
        EXPECT_EQ(p.error.find('\x1b'), std::string::npos);
    }
}

TEST(Options, VersionIsASwitchOfItsOwnAndTheHelpListsIt) {
    // The switch stands alone, so this also shows that it needs no other option beside it.
    const ParseResult p = parseOptions({"--version"});
    EXPECT_EQ(p.error, "");
    EXPECT_TRUE(p.options.version);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // text begins with "kd ".
    EXPECT_EQ(std::string(version()).rfind("kd ", 0), 0u);
    EXPECT_NE(helpText().find("--version"), std::string::npos);
}

}  // namespace
}  // namespace kd::test

namespace kd {
namespace {

// Rule: --from-game G and --from-event KIND [--nth K] open the window there;
// they go with the window only, one of them at a time, --nth with
// --from-event (or --event), and a game is 1 or more.
TEST(Options, FromGameAndFromEventGoWithTheWindow) {
    // The defaults are checked too: a row that gives a game expects no event, a row that gives an
    // event expects no game, and nth is 1 unless the line sets it.
    struct Row {
        const char* name;
        std::vector<std::string> args;
        bool ok;
        std::optional<std::int64_t> game = std::nullopt;
        std::optional<std::string> event = std::nullopt;
        std::int64_t nth = 1;
    };
    // A seed isn't required, as the second row shows. The line in the --record row parses without
    // --from-game in the clip test above, so the added switch is what gets it refused. --nth is
    // refused both alone and beside --from-game, since it counts events and neither line names
    // one.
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
        // Adds the row's name to every failure reported in this pass of the loop.
        SCOPED_TRACE(r.name);
        const ParseResult p = parseOptions(r.args);
        EXPECT_EQ(p.error.empty(), r.ok) << p.error;
        if (!r.ok) continue;
        EXPECT_EQ(p.options.fromGame, r.game);
        EXPECT_EQ(p.options.fromEvent, r.event);
        // The count for --from-event is kept in record.nth, the field --event uses, although no
        // clip is recorded here.
        EXPECT_EQ(p.options.record.nth, r.nth);
    }
}

}  // namespace
}  // namespace kd
