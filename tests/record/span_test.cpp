// --event finds the very game that --csv of the same seed lists for that
// kind, and the span runs from that game's first spin (its Timer8 tick in
// --trace) to the next game's.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/options.h"
#include "app/simulate.h"
#include "record/span.h"
#include "stats/game_kinds.h"

namespace kd::record {
namespace {

constexpr std::uint64_t kSeed = 5;
constexpr std::int64_t kGames = 3000;

// One --simulate run with --csv and --trace, read back.
struct Reference {
    std::vector<std::map<std::string, std::string>> rows;  // by column name
    std::vector<Millis> starts;                            // Timer8 ticks: game n starts at starts[n-1]

    Reference() {
        const auto dir = std::filesystem::temp_directory_path() / ("kd-span-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        Options o;
        o.seed = kSeed;
        o.simulate = kGames;
        o.csv = (dir / "g.csv").string();
        o.trace = (dir / "t.trace").string();
        std::ostringstream out, err;
        EXPECT_EQ(simulate(o, out, err), 0) << err.str();
        std::ifstream csv(*o.csv);
        std::string line;
        std::getline(csv, line);
        const std::vector<std::string> header = split(line);
        while (std::getline(csv, line)) {
            const std::vector<std::string> cells = split(line);
            std::map<std::string, std::string> row;
            for (std::size_t i = 0; i < header.size() && i < cells.size(); ++i) row[header[i]] = cells[i];
            rows.push_back(row);
        }
        std::ifstream trace(*o.trace);
        Millis ms = 0;
        std::string stage;
        while (trace >> ms >> stage)
            if (stage == "Timer8") starts.push_back(ms);
        std::filesystem::remove_all(dir);
    }
    static std::vector<std::string> split(const std::string& s) {
        std::vector<std::string> cells;
        std::stringstream in(s);
        for (std::string c; std::getline(in, c, ',');) cells.push_back(c);
        return cells;
    }
    // Game numbers whose row has `column` equal to one of `values`.
    std::vector<std::int64_t> games(const std::string& column, std::vector<std::string> values) const {
        std::vector<std::int64_t> found;
        for (const auto& r : rows)
            for (const std::string& v : values)
                if (r.at(column) == v) found.push_back(std::stoll(r.at("game")));
        return found;
    }
};

const Reference& reference() {
    static const Reference r;
    return r;
}

struct KindRow {
    const char* name;     // row name
    const char* kind;     // --event KIND
    const char* column;   // the --csv column that lists it
    std::vector<std::string> values;
};

// Rows print as their kind in test output and CTest names.
void PrintTo(const KindRow& k, std::ostream* os) { *os << k.kind; }

class EventMatchesCsv : public ::testing::TestWithParam<KindRow> {};

TEST_P(EventMatchesCsv, FirstAndSecondGameOfTheKindAndTheirSpans) {
    const KindRow& k = GetParam();
    const Reference& ref = reference();
    const std::vector<std::int64_t> listed = ref.games(k.column, k.values);
    ASSERT_GE(listed.size(), 2u) << "the seed should have two '" << k.kind << "' games in " << kGames;
    for (std::int64_t nth : {1, 2}) {
        SCOPED_TRACE(nth);
        ClipSettings r;
        r.seed = kSeed;
        r.event = k.kind;
        r.nth = nth;
        const SpanResult found = findSpan(r);
        ASSERT_TRUE(found.span) << found.error;
        const std::int64_t game = listed[std::size_t(nth - 1)];
        EXPECT_EQ(found.span->firstGame, game);
        EXPECT_EQ(found.span->lastGame, game);
        EXPECT_EQ(found.span->from, ref.starts[std::size_t(game - 1)]);
        EXPECT_EQ(found.span->to, ref.starts[std::size_t(game)]);
    }
}

// Every kind, with the --csv column and values that show it, written out
// here rather than taken from the kinds' own table.
const std::vector<KindRow>& kindRows() {
    static const std::vector<KindRow> rows{
        {"Jackpot", "jackpot", "jackpot", {"probability-change", "ordinary"}},
        {"PcJackpot", "pc-jackpot", "jackpot", {"probability-change"}},
        {"OrdinaryJackpot", "ordinary-jackpot", "jackpot", {"ordinary"}},
        {"Relottery", "relottery", "relottery", {"1"}},
        {"PcMode", "pc-mode", "mode", {"probability-change"}},
        {"Reach", "reach", "reach", {"1"}},
        {"Miss", "miss", "result", {"miss"}},
        {"NormalReach", "normal-reach", "performance", {"normal"}},
        {"Revival", "revival", "performance", {"revival"}},
        {"Super", "super", "performance", {"super"}},
        {"SuperRevival", "super-revival", "performance", {"super-revival"}},
        {"Group", "group", "performance", {"group"}},
        {"GroupRevival", "group-revival", "performance", {"group-revival"}},
        {"Spear", "spear", "notice", {"spear"}},
        {"PremiumLamp", "premium-lamp", "premium_lamp", {"1"}},
        {"PremiumRing", "premium-ring", "notice", {"premium-ring"}},
        {"MiniCharacters", "mini-characters", "notice", {"mini-characters"}},
    };
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Kinds, EventMatchesCsv, ::testing::ValuesIn(kindRows()),
                         [](const auto& row) { return std::string(row.param.name); });

// Each value the --csv row shows is a kind: the kinds' table and the rows
// above name the same kinds, each under the column that shows it.
TEST(GameKinds, EveryKindIsCheckedAgainstTheCsvColumnItNames) {
    std::map<std::string, std::string> table, checked;
    for (const GameKindRow& r : kGameKinds) table[std::string(r.name)] = std::string(r.column);
    for (const KindRow& k : kindRows()) checked[k.kind] = k.column;
    EXPECT_EQ(table, checked);
    // Every value of the enumerated columns is some kind's.
    std::map<std::string, std::set<std::string>> values;
    for (const auto& row : reference().rows)
        for (const char* c : {"performance", "jackpot", "notice", "result", "mode"}) values[c].insert(row.at(c));
    for (const auto& [column, seen] : values)
        for (const std::string& v : seen) {
            if (v == "none" || (column == "mode" && v == "normal") || (column == "result" && v == "hit")) continue;
            bool found = false;
            for (const KindRow& k : kindRows())
                for (const std::string& kv : k.values) found = found || (k.column == column && kv == v);
            EXPECT_TRUE(found) << column << " '" << v << "' is shown in the CSV but no --event kind finds it";
        }
}

// The clips page lists the kinds in the table's order, each once.
TEST(GameKinds, TheReadMeListsTheTable) {
    std::ifstream readme(KD_SOURCE_DIR "/docs/clips.md");
    ASSERT_TRUE(readme) << "docs/clips.md not found";
    std::string line, listed;
    while (std::getline(readme, line))
        if (line.rfind("| `--event KIND [--nth K]` |", 0) == 0) listed = line;
    ASSERT_FALSE(listed.empty()) << "no --event row in docs/clips.md";
    std::vector<std::string> names;
    for (std::size_t at = listed.find("KIND is one of"); at != std::string::npos;) {
        const std::size_t open = listed.find('`', at);
        if (open == std::string::npos) break;
        const std::size_t close = listed.find('`', open + 1);
        names.push_back(listed.substr(open + 1, close - open - 1));
        at = close + 1;
    }
    std::vector<std::string> table;
    for (const GameKindRow& r : kGameKinds) table.emplace_back(r.name);
    EXPECT_EQ(names, table) << listed;
}

TEST(Span, GamesRangeRunsFromTheFirstGamesSpinToTheStartAfterTheLastWidenedEachSide) {
    const Reference& ref = reference();
    ClipSettings r;
    r.seed = kSeed;
    r.games = {{4, 6}};
    r.beforeMs = 700;
    r.afterMs = 250;
    const SpanResult found = findSpan(r);
    ASSERT_TRUE(found.span) << found.error;
    EXPECT_EQ(found.span->gamesFrom, ref.starts[3]);
    EXPECT_EQ(found.span->gamesTo, ref.starts[6]);
    EXPECT_EQ(found.span->from, ref.starts[3] - 700);
    EXPECT_EQ(found.span->to, ref.starts[6] + 250);
}

// The length check of a --games range before any search rests on this bound:
// no game is shorter, and some are that short.
TEST(Span, NoGameIsShorterThanTheShortestGame) {
    const std::vector<Millis>& s = reference().starts;
    Millis shortest = s[1] - s[0];
    for (std::size_t i = 1; i < s.size(); ++i) shortest = std::min(shortest, s[i] - s[i - 1]);
    EXPECT_EQ(shortest, kShortestGameMs);
}

TEST(Span, BeforeTheStartClickIsCutAtVirtualZero) {
    ClipSettings r;
    r.seed = kSeed;
    r.games = {{1, 1}};
    r.beforeMs = 60000;
    const SpanResult found = findSpan(r);
    ASSERT_TRUE(found.span);
    EXPECT_EQ(found.span->from, 0);
}

TEST(Span, NoSuchGameWithinTheSearchIsAnErrorNamingTheSeedAndKind) {
    ClipSettings r;
    r.seed = kSeed;
    r.event = "premium-ring";
    r.nth = 1000;
    const SpanResult found = findSpan(r, nullptr, 500);
    EXPECT_FALSE(found.span);
    EXPECT_NE(found.error.find("seed 5"), std::string::npos) << found.error;
    EXPECT_NE(found.error.find("'premium-ring'"), std::string::npos) << found.error;
}

}  // namespace
}  // namespace kd::record
