// The exact laws of a day against every path of a short day, played through
// the study's own tally, and the moments against the laws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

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

// ---- longer days against plain sweeps written from the rules ----

struct LongerDay {
    const char* name;
    int games;
    friend void PrintTo(const LongerDay& c, std::ostream* os) { *os << c.name; }
};

// P(deepest fall >= y), y = 0 ... games · cost: u_n(m, y), the chance that
// within n games, the next in mode m, the points fall y below where they
// stand, one level of n at a time and every y of it, nothing left out.
std::vector<double> fallAtLeast(int games) {
    const double hit[2] = {rules::kHitNormal.value(), rules::kHitPc.value()};
    const double toPc = rules::kJackpotToPc.value();
    const int cost[2] = {rules::kGameCost, 0};
    const int deepest = games * rules::kGameCost;
    const auto size = static_cast<std::size_t>(deepest + rules::kJackpotPoints + 1);
    std::vector<double> u[2] = {std::vector<double>(size), std::vector<double>(size)};
    std::vector<double> next[2] = {u[0], u[1]};
    for (int n = 1; n <= games; ++n) {
        for (int m = 0; m < 2; ++m)
            for (int y = 1; y <= deepest; ++y) {
                const auto rest = static_cast<std::size_t>(y - cost[m]);
                const std::size_t up = rest + rules::kJackpotPoints;
                next[m][static_cast<std::size_t>(y)] =
                    y <= cost[m] ? 1 : (1 - hit[m]) * u[m][rest] + hit[m] * (toPc * u[1][up] + (1 - toPc) * u[0][up]);
            }
        std::swap(u, next);
    }
    u[0].resize(static_cast<std::size_t>(deepest + 1));
    u[0][0] = 1;
    return u[0];
}

// P(longest drought <= longest): a forward sweep over the mode and the spins
// since the last jackpot, the game that hits counted in its spell.
double droughtAtMost(int games, int longest) {
    const double hit[2] = {rules::kHitNormal.value(), rules::kHitPc.value()};
    const double toPc = rules::kJackpotToPc.value();
    const auto spins = static_cast<std::size_t>(longest + 1);
    std::vector<double> p[2] = {std::vector<double>(spins), std::vector<double>(spins)};
    std::vector<double> next[2] = {p[0], p[1]};
    p[0][0] = 1;
    for (int n = 0; n < games; ++n) {
        for (auto& v : next) std::fill(v.begin(), v.end(), 0);
        for (int m = 0; m < 2; ++m)
            for (std::size_t c = 0; c + 1 < spins; ++c) {  // this game makes it c + 1 <= longest
                next[m][c + 1] += p[m][c] * (1 - hit[m]);
                next[1][0] += p[m][c] * hit[m] * toPc;
                next[0][0] += p[m][c] * hit[m] * (1 - toPc);
            }
        std::swap(p, next);
    }
    double s = 0;
    for (const auto& v : p)
        for (double x : v) s += x;
    return s;
}

class LongerFalls : public ::testing::TestWithParam<LongerDay> {};
class LongerDroughts : public ::testing::TestWithParam<LongerDay> {};

// The fall's sweep goes through the levels in runs and tiles, and leaves out
// depths whose chance is below its stated bound: every P(fall >= y) is still
// the level-by-level one to that bound.
TEST_P(LongerFalls, DeepestFallEqualsTheLevelByLevelSweepToItsBound) {
    const std::optional<ExactDay> d = exactDay(GetParam().games);
    ASSERT_TRUE(d);
    const Law& law = d->deepestFall;
    EXPECT_LE(law.lost, 1e-9);
    const std::vector<double> atLeast = fallAtLeast(GetParam().games);
    double below = 0;
    for (std::size_t y = 0; y < atLeast.size(); ++y) {
        ASSERT_NEAR(1 - below, atLeast[y], law.lost + 1e-12) << "fall " << y;
        below += at(law, static_cast<std::int64_t>(y));
    }
}

// Sixteen rows of the drought's law go in one pass, each lane in its own
// phase: each row is still the chance that no spell is longer.
TEST_P(LongerDroughts, LongestDroughtEqualsTheSweepOverTheSpins) {
    const int games = GetParam().games;
    const std::optional<ExactDay> d = exactDay(games);
    ASSERT_TRUE(d);
    for (int l = 1; l <= games; ++l) {
        const double expected = droughtAtMost(games, l);
        ASSERT_NEAR(d->longestDrought.cdf(l), expected, 1e-12) << "longest " << l;
        ASSERT_NEAR(longestDroughtAtMost(games, l), expected, 1e-12) << "longest " << l;
    }
}

auto rowName = [](const auto& row) { return std::string(row.param.name); };
INSTANTIATE_TEST_SUITE_P(Exact, LongerFalls,
                         ::testing::Values(LongerDay{"TwoRunsOfLevelsAndAShortOne", 23},
                                           LongerDay{"ManyTilesAndRuns", 2000}),
                         rowName);
// Rows of sixteen, most of them past the first spell's reach.
INSTANTIATE_TEST_SUITE_P(Exact, LongerDroughts,
                         ::testing::Values(LongerDay{"OneRunOfRows", 23}, LongerDay{"ManyRunsOfRows", 400}), rowName);

}  // namespace
}  // namespace kd
