// The streak, spins and quit-rule laws against every path of a short day,
// and the quit rules against the absorbing chain solved directly.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "machine/rules.h"
#include "stats/exact_streak.h"

namespace kd {
namespace {

using Pmf = std::map<std::int64_t, double>;

double at(const Law& law, std::int64_t x) {
    const std::int64_t k = x - law.lo;
    return k < 0 || k >= static_cast<std::int64_t>(law.pmf.size()) ? 0 : law.pmf[static_cast<std::size_t>(k)];
}

const double kHit[2] = {rules::kHitNormal.value(), rules::kHitPc.value()};
const double kToPc = rules::kJackpotToPc.value();

// ---- every path of N games, each a miss, a jackpot into probability-change
// mode or an ordinary one, with what the day saw ----

struct Seen {
    std::int64_t firstHits = 0;
    std::int64_t games = 0;
    std::vector<std::int64_t> jackpotGames;  // the game of every jackpot
    std::optional<std::int64_t> streakJackpots, streakPcGames;  // the first first hit's streak, once it ended
    std::int64_t streakSoFar = 0, pcGamesSoFar = 0;
    bool inFirstStreak = false;
};

struct Paths {
    Pmf firstHits, firstSpins, secondGap, streakJackpots, streakPoints, streakPcGames;
};

void walk(int left, int mode, double chance, Seen s, Paths& out) {
    if (left == 0) {
        out.firstHits[s.firstHits] += chance;
        if (!s.jackpotGames.empty()) out.firstSpins[s.jackpotGames[0]] += chance;
        if (s.jackpotGames.size() >= 2) out.secondGap[s.jackpotGames[1] - s.jackpotGames[0]] += chance;
        if (s.streakJackpots) {
            out.streakJackpots[*s.streakJackpots] += chance;
            out.streakPoints[*s.streakJackpots * rules::kJackpotPoints] += chance;
            out.streakPcGames[*s.streakPcGames] += chance;
        }
        return;
    }
    ++s.games;
    if (mode == 1 && s.inFirstStreak) ++s.pcGamesSoFar;
    walk(left - 1, mode, chance * (1 - kHit[mode]), s, out);
    for (int to : {1, 0}) {
        Seen t = s;
        t.jackpotGames.push_back(t.games);
        if (mode == 0) {
            ++t.firstHits;
            if (!t.streakJackpots && !t.inFirstStreak) t.inFirstStreak = true;
        }
        if (t.inFirstStreak) {
            ++t.streakSoFar;
            if (to == 0) {
                t.streakJackpots = t.streakSoFar;
                t.streakPcGames = t.pcGamesSoFar;
                t.inFirstStreak = false;
            }
        }
        walk(left - 1, to, chance * kHit[mode] * (to == 1 ? kToPc : 1 - kToPc), t, out);
    }
}

Paths paths(int games) {
    Paths p;
    walk(games, 0, 1, Seen{}, p);
    return p;
}

double choose(std::int64_t n, std::int64_t k) {
    if (k < 0 || k > n) return 0;
    double c = 1;
    for (std::int64_t j = 1; j <= k; ++j) c = c * static_cast<double>(n - k + j) / static_cast<double>(j);
    return c;
}
// P(the sum of `spells` runs, each ended by a probability-change game's
// jackpot, is g games): the spells of a streak of spells + 1 jackpots.
double spellsTake(std::int64_t spells, std::int64_t g) {
    if (spells == 0) return g == 0 ? 1 : 0;
    return choose(g - 1, spells - 1) * std::pow(kHit[1], static_cast<double>(spells)) * std::pow(1 - kHit[1], static_cast<double>(g - spells));
}

class EveryPath : public ::testing::TestWithParam<int> {};

TEST_P(EveryPath, FirstHitsPerDayEqualTheSumOverAllPaths) {
    const int n = GetParam();
    const Paths p = paths(n);
    const Law law = *firstHitsLaw(n);
    double total = 0;
    for (std::int64_t k = 0; k <= n; ++k) {
        const double brute = p.firstHits.count(k) ? p.firstHits.at(k) : 0;
        EXPECT_NEAR(at(law, k), brute, 1e-12) << k << " first hits";
        total += at(law, k);
    }
    EXPECT_NEAR(total, 1, 1e-12);
}

// Laws not cut by the day's end: each entry the day of N games decides is
// checked against the paths, the rest of the way given by what the test
// works out itself (the time to the first jackpot, the spells of a streak).
TEST_P(EveryPath, SpinsAndStreakLawsEqualTheSumOverAllPathsAsFarAsTheDayDecides) {
    const int n = GetParam();
    const Paths p = paths(n);
    const StreakLaws& s = streakLaws();
    auto brute = [](const Pmf& pmf, std::int64_t x) { return pmf.count(x) ? pmf.at(x) : 0.0; };
    for (std::int64_t g = 1; g <= n; ++g) {
        EXPECT_NEAR(at(s.firstSpins, g), brute(p.firstSpins, g), 1e-12) << "first jackpot at spin " << g;
        double secondGap = 0;  // the first jackpot at t, the next one g spins later, both within the day
        for (std::int64_t t = 1; t + g <= n; ++t) secondGap += at(s.firstSpins, t) * at(s.between, g);
        EXPECT_NEAR(secondGap, brute(p.secondGap, g), 1e-12) << "spins between " << g;
    }
    // The first hit comes at its spin t (at the first jackpot), and the streak
    // ends within the day: k jackpots, g probability-change games, t + g <= n.
    for (std::int64_t k = 1; k <= n; ++k) {
        double jackpots = 0, points = 0;
        for (std::int64_t t = 1; t <= n; ++t)
            for (std::int64_t g = 0; t + g <= n; ++g) {
                jackpots += at(s.firstSpins, t) * at(s.jackpots, k) * spellsTake(k - 1, g);
                points += at(s.firstSpins, t) * at(s.points, k * rules::kJackpotPoints) * spellsTake(k - 1, g);
            }
        EXPECT_NEAR(jackpots, brute(p.streakJackpots, k), 1e-12) << k << " jackpots a streak";
        EXPECT_NEAR(points, brute(p.streakPoints, k * rules::kJackpotPoints), 1e-12) << k << " jackpots' points";
        for (std::int64_t x = (k - 1) * rules::kJackpotPoints + 1; x < k * rules::kJackpotPoints; ++x)
            ASSERT_EQ(at(s.points, x), 0) << "no streak pays " << x;
    }
    for (std::int64_t g = 0; g < n; ++g) {
        double pcGames = 0;
        for (std::int64_t t = 1; t + g <= n; ++t) pcGames += at(s.firstSpins, t) * at(s.pcGames, g);
        EXPECT_NEAR(pcGames, brute(p.streakPcGames, g), 1e-12) << g << " probability-change games a streak";
    }
}

INSTANTIATE_TEST_SUITE_P(Streaks, EveryPath, ::testing::Values(1, 2, 7, 12),
                         [](const auto& param) { return "Games" + std::to_string(param.param); });

// Rule: the streak goes on at each jackpot with the chance of probability-change
// mode, so the laws' sums, means and tails are those of that rate.
TEST(StreakLaws, SumToOneAndContinueAtTheRateOfProbabilityChangeJackpots) {
    const StreakLaws& s = streakLaws();
    EXPECT_NEAR(s.continuation, 34.0 / 70.0, 1e-15);
    for (const Law* law : {&s.jackpots, &s.points, &s.pcGames, &s.firstSpins, &s.between}) {
        double total = law->lost;
        for (double x : law->pmf) total += x;
        EXPECT_NEAR(total, 1, 1e-13);
        EXPECT_LT(law->lost, kStreakTail);
    }
    EXPECT_NEAR(s.jackpots.mean(), 1 / (1 - s.continuation), 1e-12);
    EXPECT_NEAR(s.points.mean(), rules::kJackpotPoints / (1 - s.continuation), 1e-9);
    for (std::int64_t k = 1; k <= 10; ++k) {
        double tail = 0;
        for (std::int64_t j = k; j <= s.jackpots.hi(); ++j) tail += at(s.jackpots, j);
        EXPECT_NEAR(streakAtLeast(k), tail + s.jackpots.lost, 1e-14) << "P(streak >= " << k << ")";
    }
}

// ---- quit rules ----

struct QuitPaths {
    double win = 0, loss = 0, cap = 0, games = 0;
    Pmf points;
};

void quitWalk(int left, int mode, std::int64_t points, std::int64_t played, double chance, const QuitRule& r,
              QuitPaths& out) {
    const bool won = r.win && points >= *r.win, lost = r.loss && points <= -*r.loss;
    if (won || lost || left == 0) {
        (won ? out.win : lost ? out.loss : out.cap) += chance;
        out.games += chance * static_cast<double>(played);
        out.points[points] += chance;
        return;
    }
    const std::int64_t cost = mode == 0 ? rules::kGameCost : 0;
    quitWalk(left - 1, mode, points - cost, played + 1, chance * (1 - kHit[mode]), r, out);
    for (int to : {1, 0})
        quitWalk(left - 1, to, points - cost + rules::kJackpotPoints, played + 1,
                 chance * kHit[mode] * (to == 1 ? kToPc : 1 - kToPc), r, out);
}

struct QuitCase {
    const char* name;
    QuitRule rule;
};

const QuitCase kQuitCases[] = {
    {"WinAndLoss", {300, 40}},
    {"LossOnlyWithinReach", {std::nullopt, 30}},
    {"WinOnly", {700, std::nullopt}},
    {"FirstGameDecides", {1, 1}},
    {"OneJackpotWins", {359, 1000}},
};

class QuitEveryPath : public ::testing::TestWithParam<std::tuple<int, QuitCase>> {};

// Rule: the day quits at the end of the first game whose points are >= X or
// <= -Y, or at the cap; every path of the capped day says how it ends.
TEST_P(QuitEveryPath, QuitRuleEqualsTheSumOverAllPaths) {
    const auto [n, c] = GetParam();
    QuitPaths brute;
    quitWalk(n, 0, 0, 0, 1, c.rule, brute);
    const QuitDay d = *quitDay(n, c.rule);
    EXPECT_NEAR(d.win, brute.win, 1e-12);
    EXPECT_NEAR(d.loss, brute.loss, 1e-12);
    EXPECT_NEAR(d.atCap, brute.cap, 1e-12);
    EXPECT_NEAR(d.games, brute.games, 1e-11);
    double mean = 0;
    for (const auto& [x, p] : brute.points) mean += p * static_cast<double>(x);
    EXPECT_NEAR(d.points, mean, 1e-9);
    EXPECT_LE(d.pointsAtEnd.lost, 1e-15);
    const std::int64_t lo = std::min(d.pointsAtEnd.lo, brute.points.begin()->first);
    const std::int64_t hi = std::max(d.pointsAtEnd.hi(), brute.points.rbegin()->first);
    for (std::int64_t x = lo; x <= hi; ++x)
        ASSERT_NEAR(at(d.pointsAtEnd, x), brute.points.count(x) ? brute.points.at(x) : 0, 1e-12) << "at " << x;
}

INSTANTIATE_TEST_SUITE_P(Quit, QuitEveryPath,
                         ::testing::Combine(::testing::Values(1, 2, 7, 12), ::testing::ValuesIn(kQuitCases)),
                         [](const auto& param) {
                             return std::string(std::get<1>(param.param).name) + "Games" +
                                    std::to_string(std::get<0>(param.param));
                         });

// Rule: with both bounds and no cap to speak of, the chances of each end and
// the expected games are those of the absorbing chain on (points, mode),
// found here by iterating h <- P h + b from zero until it stands still. The
// bounds let a jackpot both end the day and leave it in play.
TEST(QuitRule, BothBoundsEqualTheAbsorbingChainIteratedToItsFixedPoint) {
    const std::int64_t X = 500, Y = 120;
    const auto S = static_cast<std::size_t>((X + Y - 1) * 2);
    auto index = [&](std::int64_t points, int mode) { return static_cast<std::size_t>((points + Y - 1) * 2 + mode); };
    // win, loss, games: each h = P h + (what ends there, or 1 for a game).
    std::vector<double> win(S, 0), loss(S, 0), games(S, 0);
    for (int sweep = 0; sweep < 200000; ++sweep) {
        double change = 0;
        std::vector<double> w(S, 0), l(S, 0), g(S, 1);
        for (std::int64_t x = -Y + 1; x < X; ++x)
            for (int m = 0; m < 2; ++m) {
                const std::size_t i = index(x, m);
                const std::int64_t cost = m == 0 ? rules::kGameCost : 0;
                auto go = [&](std::int64_t y, int to, double p) {
                    if (y >= X) w[i] += p;
                    else if (y <= -Y) l[i] += p;
                    else {
                        const std::size_t j = index(y, to);
                        w[i] += p * win[j], l[i] += p * loss[j], g[i] += p * games[j];
                    }
                };
                go(x - cost, m, 1 - kHit[m]);
                go(x - cost + rules::kJackpotPoints, 1, kHit[m] * kToPc);
                go(x - cost + rules::kJackpotPoints, 0, kHit[m] * (1 - kToPc));
                change = std::max({change, std::abs(w[i] - win[i]), std::abs(l[i] - loss[i]),
                                   std::abs(g[i] - games[i]) / g[i]});
            }
        win.swap(w), loss.swap(l), games.swap(g);
        if (change < 1e-16) break;
    }
    const std::size_t start = index(0, 0);
    const QuitDay d = *quitDay(1000000, {X, Y});
    EXPECT_TRUE(d.solved) << "a cap this far takes the solve, not the game-by-game sweep";
    EXPECT_NEAR(d.win, win[start], 1e-11);
    EXPECT_NEAR(d.loss, loss[start], 1e-11);
    EXPECT_LT(d.atCap, 1e-20);
    EXPECT_NEAR(d.games, games[start], 1e-9 * games[start]);
    // ... and the game-by-game sweep, run to a cap where it ends too, agrees.
    const QuitDay swept = *quitDay(600, {X, Y});
    EXPECT_FALSE(swept.solved);
    EXPECT_NEAR(swept.win, win[start], 1e-11);
    EXPECT_NEAR(swept.games, games[start], 1e-9 * games[start]);
}

}  // namespace
}  // namespace kd
