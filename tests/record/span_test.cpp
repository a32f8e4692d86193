// --event finds the very game that --csv of the same seed lists for that
// kind, and the span runs from that game's first spin (its Timer8 tick in
// --trace) to the next game's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/options.h"
#include "app/simulate.h"
#include "record/span.h"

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

INSTANTIATE_TEST_SUITE_P(
    Kinds, EventMatchesCsv,
    ::testing::Values(KindRow{"Jackpot", "jackpot", "jackpot", {"probability-change", "ordinary"}},
                      KindRow{"PcJackpot", "pc-jackpot", "jackpot", {"probability-change"}},
                      KindRow{"Relottery", "relottery", "relottery", {"1"}},
                      KindRow{"Revival", "revival", "performance", {"revival"}},
                      KindRow{"Super", "super", "performance", {"super"}},
                      KindRow{"SuperRevival", "super-revival", "performance", {"super-revival"}},
                      KindRow{"Group", "group", "performance", {"group"}},
                      KindRow{"Spear", "spear", "notice", {"spear"}},
                      KindRow{"PremiumLamp", "premium-lamp", "premium_lamp", {"1"}},
                      KindRow{"PremiumRing", "premium-ring", "notice", {"premium-ring"}},
                      KindRow{"MiniCharacters", "mini-characters", "notice", {"mini-characters"}}),
    [](const auto& row) { return std::string(row.param.name); });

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
