// Studies: per-run figures, runs that replay alone, threads that change
// nothing, a stop that leaves a consistent partial result, and the exact
// final-points figures against a hand-worked case and a large sample.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "sim/run.h"
#include "app/study.h"
#include "machine/rules.h"
#include "model/board.h"

namespace kd {
namespace {

// ---- per-run figures from the game events ----

struct Game {
    bool pcMode;
    Jackpot jackpot;
};
struct TallyCase {
    const char* name;
    std::vector<Game> games;
    std::int64_t finalPoints, deepestFall, longestDrought;
};

void PrintTo(const TallyCase& c, std::ostream* os) { *os << c.name; }

class Tally : public ::testing::TestWithParam<TallyCase> {};

TEST_P(Tally, DeepestFallCountsTheCostBeforeThePayoutAndDroughtIsTheHighestSpinCount) {
    const TallyCase& c = GetParam();
    RunTally t;
    std::int64_t points = 0, number = 0;
    for (const Game& g : c.games) {
        t.gameStarted(++number, g.pcMode);
        if (!g.pcMode) points -= rules::kGameCost;
        if (g.jackpot != Jackpot::None) {
            t.jackpotWon(g.jackpot, false, 0);
            points += rules::kJackpotPoints;
        }
        t.gameEnded(points);
    }
    const RunResult r = t.result();
    EXPECT_EQ(r.finalPoints, c.finalPoints);
    EXPECT_EQ(r.deepestFall, c.deepestFall);
    EXPECT_EQ(r.longestDrought, c.longestDrought);
}

constexpr Game kMiss{false, Jackpot::None}, kPcMiss{true, Jackpot::None};
constexpr Game kHitToPc{false, Jackpot::ProbabilityChange}, kPcHitOrdinary{true, Jackpot::Ordinary};

INSTANTIATE_TEST_SUITE_P(
    Study, Tally,
    ::testing::Values(
        TallyCase{"ThreeMisses", {kMiss, kMiss, kMiss}, -33, 33, 3},
        // The first game's cost is the lowest point though it pays 370 at its end.
        TallyCase{"JackpotInTheFirstGame", {kHitToPc, kPcMiss, kPcHitOrdinary, kMiss}, 718, 11, 2},
        TallyCase{"FreeGamesNeverFall", {kHitToPc, kPcMiss, kPcMiss, kPcMiss}, 359, 11, 3},
        TallyCase{"DroughtBeforeAndAfterAJackpot", {kMiss, kMiss, kHitToPc, kPcHitOrdinary, kMiss, kMiss, kMiss, kMiss},
                  -33 + 740 - 44, 33, 4}),
    [](const auto& row) { return std::string(row.param.name); });

// A quantile q of n sorted values is the first value with at least q·n
// values at or below it (nearest rank): of 1..100, the q-th hundredth itself;
// of 1..10, 0.25 is the third value and 0.95 the tenth.
TEST(Study, AQuantileIsTheFirstValueWithItsShareAtOrBelowIt) {
    std::vector<double> hundred, ten;
    for (int k = 1; k <= 100; ++k) hundred.push_back(k);
    for (int k = 1; k <= 10; ++k) ten.push_back(k);
    struct Case {
        double q, ofHundred, ofTen;
    };
    for (const Case& c : {Case{0.01, 1, 1}, Case{0.05, 5, 1}, Case{0.25, 25, 3}, Case{0.50, 50, 5},
                          Case{0.75, 75, 8}, Case{0.95, 95, 10}, Case{0.99, 99, 10}}) {
        EXPECT_EQ(quantileOfSorted(hundred, c.q), c.ofHundred) << c.q;
        EXPECT_EQ(quantileOfSorted(ten, c.q), c.ofTen) << c.q;
    }
    EXPECT_EQ(quantileOfSorted({7}, 0.99), 7);
    // The figures of a run take those quantiles in the order kQuantiles gives.
    const Summary f = summarize(hundred);
    EXPECT_EQ(f.q, (std::array<double, 7>{1, 5, 25, 50, 75, 95, 99}));
}

// The exact law's quantile is the smallest value whose CDF reaches q.
TEST(Study, AnExactQuantileIsTheSmallestValueWhoseCdfReachesIt) {
    const Law law{10, {0.25, 0.25, 0.5}, 0};  // 10, 11, 12
    struct Case {
        double q;
        std::int64_t value;
    };
    for (const Case& c : {Case{0.01, 10}, Case{0.25, 10}, Case{0.26, 11}, Case{0.5, 11}, Case{0.51, 12}, Case{0.99, 12}})
        EXPECT_EQ(law.quantile(c.q), c.value) << c.q;
}

// ---- the exact figures ----

TEST(Study, ExactFiguresMatchTheOneAndTwoGameTreesWorkedByHand) {
    const double p = 25.0 / 1512, pp = 8.0 / 63, q = 34.0 / 70, pay = 370, cost = 11;
    // One game: -11, plus 370 with chance p.
    const Exact one = exactFinalPoints(1);
    EXPECT_NEAR(one.mean, -cost + pay * p, 1e-9);
    EXPECT_NEAR(one.sd, pay * std::sqrt(p * (1 - p)), 1e-9);
    // Two games: every leaf of the tree, with its chance and its points.
    struct Leaf {
        double chance, points;
    };
    const std::vector<Leaf> leaves{
        {(1 - p) * (1 - p), -2 * cost},          {(1 - p) * p, -2 * cost + pay},
        {p * q * (1 - pp), -cost + pay},          {p * q * pp, -cost + 2 * pay},
        {p * (1 - q) * (1 - p), -2 * cost + pay}, {p * (1 - q) * p, -2 * cost + 2 * pay},
    };
    double total = 0, mean = 0, square = 0;
    for (const Leaf& l : leaves) total += l.chance, mean += l.chance * l.points, square += l.chance * l.points * l.points;
    ASSERT_NEAR(total, 1, 1e-12);
    const Exact two = exactFinalPoints(2);
    EXPECT_NEAR(two.mean, mean, 1e-9);
    EXPECT_NEAR(two.sd, std::sqrt(square - mean * mean), 1e-9);
}

TEST(Study, SampledMeanOfFinalPointsLiesWithinFourStandardErrorsOfTheExactOne) {
    const std::atomic<bool> stop{false};
    constexpr std::int64_t kGames = 300, kRuns = 2000;
    const StudyResults res = runStudy(kGames, kRuns, 2, 20261214, stop);
    ASSERT_EQ(res.runs.size(), static_cast<std::size_t>(kRuns));
    std::vector<double> points;
    for (const RunResult& r : res.runs) points.push_back(static_cast<double>(r.finalPoints));
    const Summary s = summarize(points);
    const Exact e = exactFinalPoints(kGames);
    EXPECT_NEAR(s.mean, e.mean, 4 * e.sd / std::sqrt(double(kRuns)));
    // The spread too, loosely: the sampled sd of a skewed law is within 10 %.
    EXPECT_NEAR(s.sd, e.sd, 0.1 * e.sd);
}

// ---- runs, threads, stop ----

TEST(Study, RunIPlaysTheSameGamesAsASingleRunWithItsDerivedSeed) {
    const std::atomic<bool> stop{false};
    constexpr std::int64_t kGames = 2000;
    for (std::int64_t run : {1, 7}) {
        const PlayedRun p = playRun(kGames, 99, run, stop);
        ASSERT_TRUE(p.finished);
        Window w;
        SeededRandom random(studySeed(99, run));
        SilentCues cues;
        Machine m(w, random, cues);
        m.clickStart();
        runGames(m, kGames);
        EXPECT_EQ(p.result.finalPoints, count(w, row::Points)) << "run " << run;
        EXPECT_EQ(p.result.jackpots, count(w, row::PcHits) + count(w, row::OrdinaryHits)) << "run " << run;
        EXPECT_EQ(p.result.pcJackpots, count(w, row::PcHits)) << "run " << run;
    }
}

TEST(Study, TheNumberOfThreadsChangesNothing) {
    const std::atomic<bool> stop{false};
    const StudyResults one = runStudy(500, 12, 1, 5, stop);
    for (int jobs : {2, 3}) {
        const StudyResults many = runStudy(500, 12, jobs, 5, stop);
        EXPECT_TRUE(one.runs == many.runs) << jobs << " threads";
        EXPECT_TRUE(one.streaks == many.streaks && one.between == many.between) << jobs << " threads";
    }
    ASSERT_EQ(one.runs.size(), 12u);
    for (std::size_t i = 0; i < one.runs.size(); ++i) EXPECT_EQ(one.runs[i].run, static_cast<std::int64_t>(i + 1));
}

TEST(Study, AStopKeepsOnlyFinishedRunsInRunOrderEachAsItWouldHaveEnded) {
    std::atomic<bool> stop{false};
    // Long runs, stopped at the first look at the progress.
    const StudyResults res = runStudy(20000, 64, 2, 11, stop, [&](std::int64_t) { stop = true; });
    EXPECT_TRUE(res.partial);
    ASSERT_LT(res.runs.size(), 64u);
    for (std::size_t i = 1; i < res.runs.size(); ++i) EXPECT_LT(res.runs[i - 1].run, res.runs[i].run);
    const std::atomic<bool> go{false};
    for (const RunResult& r : res.runs) EXPECT_TRUE(playRun(20000, 11, r.run, go).result == r) << "run " << r.run;
}

}  // namespace
}  // namespace kd
