// The exact laws of a day against every path of a short day, played through
// the study's own tally, and the moments against the laws.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "machine/rules.h"
#include "stats/exact.h"
#include "stats/study.h"

namespace kd {
namespace {

// ---- every path of N games, three ends a game, each counted by RunTally ----

using Pmf = std::map<std::int64_t, double>;
struct Enumerated {
    Pmf finalPoints, deepestFall, longestDrought, jackpots, pcJackpots;
};

void walk(int gamesLeft, bool pc, std::int64_t number, std::int64_t points, double chance, RunTally tally,
          Enumerated& e) {
    if (gamesLeft == 0) {
        const RunResult r = tally.result();
        e.finalPoints[r.finalPoints] += chance;
        e.deepestFall[r.deepestFall] += chance;
        e.longestDrought[r.longestDrought] += chance;
        e.jackpots[r.jackpots] += chance;
        e.pcJackpots[r.pcJackpots] += chance;
        return;
    }
    // The odds as the rules state them: the mode's jackpot chance, then the
    // settlement's chance of probability-change mode.
    const double hit = (pc ? rules::kHitPc : rules::kHitNormal).value();
    const double toPc = rules::kJackpotToPc.value();
    tally.gameStarted(number + 1, pc);
    const std::int64_t afterCost = points - (pc ? 0 : rules::kGameCost);
    {
        RunTally t = tally;
        t.gameEnded(afterCost);
        walk(gamesLeft - 1, pc, number + 1, afterCost, chance * (1 - hit), t, e);
    }
    for (bool toPcMode : {true, false}) {
        RunTally t = tally;
        t.jackpotWon(toPcMode ? Jackpot::ProbabilityChange : Jackpot::Ordinary, false, number + 1);
        t.gameEnded(afterCost + rules::kJackpotPoints);
        walk(gamesLeft - 1, toPcMode, number + 1, afterCost + rules::kJackpotPoints,
             chance * hit * (toPcMode ? toPc : 1 - toPc), t, e);
    }
}

Enumerated enumerate(int games) {
    Enumerated e;
    walk(games, false, 0, 0, 1, RunTally{}, e);
    return e;
}

double at(const Law& law, std::int64_t x) {
    const std::int64_t k = x - law.lo;
    return k < 0 || k >= static_cast<std::int64_t>(law.pmf.size()) ? 0 : law.pmf[static_cast<std::size_t>(k)];
}

std::int64_t quantileOf(const Pmf& p, double q) {
    double s = 0;
    for (const auto& [x, c] : p)
        if ((s += c) >= q) return x;
    return p.rbegin()->first;
}

void expectSameLaw(const char* what, const Law& law, const Pmf& brute) {
    SCOPED_TRACE(what);
    double total = 0, mean = 0;
    for (const auto& [x, c] : brute) total += c, mean += c * static_cast<double>(x);
    ASSERT_NEAR(total, 1, 1e-12);
    double var = 0;
    for (const auto& [x, c] : brute) var += c * (static_cast<double>(x) - mean) * (static_cast<double>(x) - mean);
    for (std::int64_t x = std::min(law.lo, brute.begin()->first); x <= std::max(law.hi(), brute.rbegin()->first); ++x) {
        const auto it = brute.find(x);
        ASSERT_NEAR(at(law, x), it == brute.end() ? 0 : it->second, 1e-12) << "at " << x;
    }
    const LawFigures f = figuresOf(law);
    EXPECT_NEAR(f.mean, mean, 1e-9 * std::max(1.0, std::abs(mean)));
    EXPECT_NEAR(f.sd, std::sqrt(var), 1e-9 * std::max(1.0, std::sqrt(var)));
    for (std::size_t k = 0; k < kQuantiles.size(); ++k)
        EXPECT_EQ(f.q[k], quantileOf(brute, kQuantiles[k])) << kQuantiles[k] * 100 << " %";
}

class EveryPath : public ::testing::TestWithParam<int> {};

TEST_P(EveryPath, EveryLawEqualsTheSumOverAllPathsOfTheDay) {
    const int games = GetParam();
    const Enumerated e = enumerate(games);
    const std::optional<ExactDay> d = exactDay(games);
    ASSERT_TRUE(d);
    expectSameLaw("final points", d->finalPoints, e.finalPoints);
    expectSameLaw("deepest fall", d->deepestFall, e.deepestFall);
    expectSameLaw("longest drought", d->longestDrought, e.longestDrought);
    expectSameLaw("jackpots", d->jackpots, e.jackpots);
    expectSameLaw("pc jackpots", d->pcJackpots, e.pcJackpots);
    double ahead = 0;
    for (const auto& [x, c] : e.finalPoints)
        if (x > 0) ahead += c;
    EXPECT_NEAR(d->ahead, ahead, 1e-12);
    // The moments by matrix powers agree with the laws.
    const Exact m = exactFinalPoints(games);
    EXPECT_NEAR(m.mean, figuresOf(d->finalPoints).mean, 1e-9);
    EXPECT_NEAR(m.sd, figuresOf(d->finalPoints).sd, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Exact, EveryPath, ::testing::Values(1, 2, 7, 12),
                         [](const auto& row) { return std::to_string(row.param) + "Games"; });

}  // namespace
}  // namespace kd
