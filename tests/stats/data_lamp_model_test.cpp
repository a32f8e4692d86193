// The data lamp's figures against the board and the game records of seeded
// headless runs: the lamp adds nothing of its own but the history, the
// longest drought and the per-mode odds, and those are checked from outside.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "machine/rules.h"
#include "stats/data_lamp_model.h"
#include "sim/run.h"
#include "stats/exact.h"
#include "model/board.h"

namespace kd::test {
namespace {

struct LampRun {
    Window w;
    SeededRandom random;
    SilentCues cues;
    Machine m{w, random, cues};
    DataLampModel lamp{w};
    std::vector<GameRecord> games;  // what --csv writes, one per finished game
    GameLog log{[this](const GameRecord& g) { games.push_back(g); }};
    std::function<void(Stage)> check;

    explicit LampRun(std::uint64_t seed) : random(seed) {
        m.listen(lamp);
        m.listen(log);
        m.clickStart();
    }
    void play(std::int64_t n) {
        runGames(m, n, [this](Stage s) {
            if (check) check(s);
        });
    }
};

TEST(DataLampModel, FiguresEqualTheBoardAfterEveryTick) {
    LampRun run(11);
    std::int64_t ticks = 0;
    run.check = [&](Stage) {
        const LampFigures& f = run.lamp.figures();
        ++ticks;
        ASSERT_EQ(f.currentSpins, count(run.w, row::CurrentSpins)) << "tick " << ticks;
        ASSERT_EQ(f.totalSpins, count(run.w, row::TotalSpins));
        ASSERT_EQ(f.pcHits, count(run.w, row::PcHits));
        ASSERT_EQ(f.ordinaryHits, count(run.w, row::OrdinaryHits));
        ASSERT_EQ(f.relotteries, count(run.w, row::Relotteries));
        ASSERT_EQ(f.points, count(run.w, row::Points));
        ASSERT_EQ(f.pcMode, run.m.pcMode());
    };
    run.play(2000);
    EXPECT_GT(run.lamp.figures().pcHits, 0);
    EXPECT_GT(run.lamp.figures().ordinaryHits, 0);
    EXPECT_GT(run.lamp.figures().relotteries, 0) << "the seed should reach every counter";
}

// Each jackpot enters the history when it settles, with the game it hit on
// and the spins since the one before; only the last twenty are kept.
TEST(DataLampModel, HistoryHoldsTheLastTwentyJackpotsInOrderWithTheirSpins) {
    LampRun run(5);
    struct Seen {
        std::int64_t game, spins;
        Jackpot kind;
        bool relottery;
    };
    std::vector<Seen> settled;  // read straight off the board as hits settle
    std::int64_t hits = 0, relotteries = 0, lastPc = 0;
    std::size_t historyWhenSettled = 0;
    run.check = [&](Stage) {
        const std::int64_t pc = count(run.w, row::PcHits), ord = count(run.w, row::OrdinaryHits);
        if (pc + ord == hits) return;
        hits = pc + ord;
        const bool promoted = count(run.w, row::Relotteries) != relotteries;
        relotteries = count(run.w, row::Relotteries);
        const Jackpot k = pc != lastPc ? Jackpot::ProbabilityChange : Jackpot::Ordinary;
        lastPc = pc;
        settled.push_back({count(run.w, row::TotalSpins), count(run.w, row::CurrentSpins), k, promoted});
        historyWhenSettled = run.lamp.history().size();
        ASSERT_EQ(run.lamp.history().back().game, settled.back().game) << "taken at the settling tick";
    };
    run.play(3000);
    ASSERT_GT(settled.size(), DataLampModel::kHistory);
    EXPECT_EQ(historyWhenSettled, DataLampModel::kHistory);

    const auto& h = run.lamp.history();
    ASSERT_EQ(h.size(), DataLampModel::kHistory);
    const std::size_t first = settled.size() - h.size();
    for (std::size_t i = 0; i < h.size(); ++i) {
        const Seen& s = settled[first + i];
        EXPECT_EQ(h[i].game, s.game) << i;
        EXPECT_EQ(h[i].spins, s.spins) << i;
        EXPECT_EQ(h[i].kind, s.kind) << i;
        EXPECT_EQ(h[i].relottery, s.relottery) << i;
        // The spins at a hit are the games since the previous jackpot's game.
        EXPECT_EQ(h[i].spins, s.game - settled[first + i - 1].game) << i;
    }

    // The same hits, in the same order, as the per-game records (--csv) give.
    std::vector<const GameRecord*> recorded;
    for (const GameRecord& g : run.games)
        if (g.jackpot != Jackpot::None) recorded.push_back(&g);
    ASSERT_GE(recorded.size(), h.size());
    const std::size_t from = recorded.size() - h.size();
    for (std::size_t i = 0; i < h.size(); ++i) {
        const GameRecord& g = *recorded[from + i];
        EXPECT_EQ(h[i], (LampHit{g.number, g.spinsAtHit, g.jackpot, g.relottery, g.performance, g.pcMode})) << i;
    }
}

TEST(DataLampModel, LongestDroughtIsTheMostSpinsBetweenJackpotsOrSinceTheLast) {
    LampRun run(7);
    std::int64_t longest = 0, previousGame = 0, hits = 0;
    run.check = [&](Stage) {
        const std::int64_t h = count(run.w, row::PcHits) + count(run.w, row::OrdinaryHits);
        if (h != hits) {
            hits = h;
            const std::int64_t game = count(run.w, row::TotalSpins);
            longest = std::max(longest, game - previousGame);
            previousGame = game;
        }
        const std::int64_t since = count(run.w, row::TotalSpins) - previousGame;
        ASSERT_EQ(run.lamp.figures().longestDrought, std::max(longest, since));
    };
    run.play(1500);
    EXPECT_GT(longest, 100) << "a normal-mode drought of this seed";
}

// Observed odds are games started in a mode over the jackpots hit in games
// of that mode; over a long seeded run they sit within four standard errors
// of the true 25/1512 and 8/63.
TEST(DataLampModel, ObservedOddsAreGamesPerJackpotInEachMode) {
    LampRun run(3);
    EXPECT_FALSE(run.lamp.observedOdds(false));
    EXPECT_FALSE(run.lamp.observedOdds(true)) << "no odds before a first jackpot";
    run.play(30000);
    std::int64_t games[2] = {}, hits[2] = {};
    for (const GameRecord& g : run.games) {
        ++games[g.pcMode];
        hits[g.pcMode] += g.jackpot != Jackpot::None;
    }
    const LampFigures& f = run.lamp.figures();
    EXPECT_EQ(f.normalGames, games[0]);
    EXPECT_EQ(f.pcGames, games[1]);
    EXPECT_EQ(f.normalModeHits, hits[0]);
    EXPECT_EQ(f.pcModeHits, hits[1]);
    for (bool pc : {false, true}) {
        const double n = double(games[pc]);
        const double p = (pc ? rules::kHitPc : rules::kHitNormal).value();
        const double se = std::sqrt(n * p * (1 - p));
        EXPECT_NEAR(double(hits[pc]), n * p, 4 * se) << (pc ? "probability-change" : "normal");
        ASSERT_TRUE(run.lamp.observedOdds(pc));
        EXPECT_DOUBLE_EQ(*run.lamp.observedOdds(pc), n / double(hits[pc]));
    }
}

TEST(DataLampModel, SlumpGraphHasThePointsAfterEveryGame) {
    LampRun run(9);
    run.play(400);
    const auto& s = run.lamp.slump();
    ASSERT_EQ(s.size(), run.games.size() + 1);
    EXPECT_EQ(s[0].spins, 0);
    EXPECT_EQ(s[0].points, 0);
    for (std::size_t i = 0; i < run.games.size(); ++i) {
        EXPECT_EQ(s[i + 1].spins, run.games[i].number);
        EXPECT_EQ(s[i + 1].points, run.games[i].points);
    }
}

// The panel repaints only when the lamp changes: a game's reel steps change
// nothing it shows, its start and its end do.
TEST(DataLampModel, ChangesOnlyWhenSomethingItShowsChanges) {
    LampRun run(1);
    int steps = 0, changedSteps = 0, starts = 0, changedStarts = 0;
    run.check = [&](Stage s) {
        const bool changed = run.lamp.takeChanged();
        if (s == Stage::Timer1 || s == Stage::Timer2 || s == Stage::Timer3) {
            ++steps;
            changedSteps += changed;
        }
        if (s == Stage::Timer8) {
            ++starts;
            changedStarts += changed;
        }
    };
    run.play(50);
    EXPECT_GT(steps, 1000);
    EXPECT_EQ(changedSteps, 0);
    EXPECT_EQ(changedStarts, starts);
    EXPECT_FALSE(run.lamp.takeChanged()) << "taken";
}

// The luck meter after game n of a seeded run says what kd --exact n says of
// the day's points and longest drought: the share of days below them.
TEST(DataLampModel, LuckMeterEqualsTheExactLawOfDaysAsLong) {
    LampRun run(20261215);
    EXPECT_FALSE(run.lamp.luck()) << "no game ended yet";
    for (std::int64_t n = 1; n <= 600; ++n) {
        run.play(1);
        if (n % 25 != 0 && n > 3) continue;
        ASSERT_TRUE(run.lamp.luck());
        const Luck l = *run.lamp.luck();
        const std::optional<ExactDay> day = exactDay(n);
        ASSERT_TRUE(day);
        const std::int64_t points = count(run.w, row::Points);
        const std::int64_t drought = run.lamp.figures().longestDrought;
        EXPECT_EQ(l.games, n);
        EXPECT_NEAR(l.pointsBetterThan, day->finalPoints.cdf(points - 1), 1e-9) << "game " << n << ", points " << points;
        EXPECT_NEAR(l.droughtLongerThan, day->longestDrought.cdf(drought - 1), 1e-9) << "game " << n << ", drought " << drought;
        EXPECT_NEAR(l.pointsLevelWith, day->finalPoints.cdf(points) - day->finalPoints.cdf(points - 1), 1e-9);
        EXPECT_NEAR(l.droughtLevelWith, day->longestDrought.cdf(drought) - day->longestDrought.cdf(drought - 1), 1e-9);
        EXPECT_EQ(count(run.w, row::TotalSpins), n) << "the meter counts the games the board counts";
    }
    // The seed's day went both ways: the meter was not stuck at one end.
    EXPECT_GT(run.lamp.luck()->pointsBetterThan, 0.01);
    EXPECT_LT(run.lamp.luck()->pointsBetterThan, 0.99);
}

// Rule: ties are said as ties. After 15 games without a jackpot every such
// day stands on -165 points, 77.9 % of days, none below; its longest drought
// of 15 is shared by the days whose first jackpot came at game 15 (the
// counter counts the game that hits), 79.2 % in all.
TEST(LuckMeter, FifteenGamesWithoutAJackpotReadLevelWithTheExactShare) {
    LuckMeter meter;
    const Luck l = meter.at(15, -15 * rules::kGameCost, 15);
    const double none = std::pow(1 - rules::kHitNormal.value(), 15);
    const ExactDay day = *exactDay(15);
    EXPECT_NEAR(none, 0.7788, 1e-4);
    EXPECT_NEAR(l.pointsBetterThan, 0, 1e-15);
    EXPECT_NEAR(l.pointsLevelWith, none, 1e-12);
    EXPECT_NEAR(l.droughtLevelWith, day.longestDrought.pmf.back(), 1e-12);
    const double noneIn14 = std::pow(1 - rules::kHitNormal.value(), 14);
    EXPECT_NEAR(l.droughtLevelWith, noneIn14, 1e-12);
    EXPECT_NEAR(l.droughtLongerThan, 1 - noneIn14, 1e-12);
    const LuckLines lines = luckLines(l);
    EXPECT_EQ(lines.points, "ポイント (points): better than 0 %, level with 78 % of days of 15 games");
    EXPECT_EQ(lines.drought, "最大ハマリ (longest drought): longer than 20 %, level with 79 % of days of 15 games");
}

// Rule: a first hit is a jackpot won in normal mode; its streak counts it and
// every jackpot up to the next first hit. The lamp's figures equal the
// game records' after every game.
TEST(DataLampModel, StreakFiguresEqualTheGameRecords) {
    LampRun run(20261219);
    std::int64_t longestSeen = 0;
    for (std::int64_t n = 1; n <= 3000; ++n) {
        run.play(1);
        std::int64_t firstHits = 0, current = 0, longest = 0, lastSpins = 0;
        for (const GameRecord& g : run.games) {
            if (g.jackpot == Jackpot::None) continue;
            if (!g.pcMode) ++firstHits, current = 0, lastSpins = g.spinsAtHit;
            longest = std::max(longest, ++current);
        }
        const LampFigures& f = run.lamp.figures();
        ASSERT_EQ(f.firstHits, firstHits) << "game " << n;
        ASSERT_EQ(f.currentStreak, current) << "game " << n;
        ASSERT_EQ(f.longestStreak, longest) << "game " << n;
        ASSERT_EQ(f.lastFirstHitSpins, lastSpins) << "game " << n;
        longestSeen = longest;
    }
    EXPECT_GE(longestSeen, 4) << "the seed should show a streak of a few";
}

// A meter asked first after many games takes the exact law there instead of
// stepping to it, and steps on from it: either way its share of days below
// any points is the exact law's, at the law's middle and at both tails.
struct LateMeterCase {
    const char* name;
    std::int64_t firstAsked, games;
    friend void PrintTo(const LateMeterCase& c, std::ostream* os) { *os << c.name; }
};

class LateLuckMeter : public ::testing::TestWithParam<LateMeterCase> {};

TEST_P(LateLuckMeter, EqualsTheExactLawOfThePoints) {
    const LateMeterCase c = GetParam();
    ASSERT_GT(c.firstAsked, LuckMeter::kJumpGames) << "far enough behind to take the exact law";
    LuckMeter meter;
    meter.advance(c.firstAsked);
    const std::optional<ExactDay> day = exactDay(c.games);
    ASSERT_TRUE(day);
    for (double q : {1e-6, 0.01, 0.5, 0.99, 1 - 1e-6}) {
        const std::int64_t points = day->finalPoints.quantile(q);
        const Luck l = meter.at(c.games, points, 1);
        EXPECT_EQ(l.games, c.games);
        EXPECT_NEAR(l.pointsBetterThan, day->finalPoints.cdf(points - 1), 1e-9) << "points " << points;
    }
}

INSTANTIATE_TEST_SUITE_P(LuckMeter, LateLuckMeter,
                         ::testing::Values(LateMeterCase{"AskedFirstAfter3000Games", 3000, 3000},
                                           LateMeterCase{"AskedAfter3000ThenStepped40Games", 3000, 3040}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace kd::test
