// Studies judged honestly: the law of a quantile's rank against the binomial
// sum, few runs that mark (almost) nothing, and the streak and spins laws
// against many real runs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/study.h"
#include "sim/run.h"
#include "sim/session.h"
#include "stats/exact_streak.h"
#include "stats/judge.h"

namespace kd {
namespace {

// Rule: P(k-th smallest of R <= x) = P(Binomial(R, F(x)) >= k), for ranks
// and chances over the whole range, small and large R.
TEST(Judge, OrderStatisticCdfEqualsTheBinomialSum) {
    for (std::int64_t runs : {1, 2, 3, 10, 30, 200})
        for (std::int64_t k = 1; k <= runs; k += std::max<std::int64_t>(1, runs / 7))
            for (double p : {1e-6, 0.01, 0.2, 0.5, 0.77, 0.99, 1 - 1e-9}) {
                long double sum = 0;
                for (std::int64_t i = k; i <= runs; ++i) {
                    const double logChoose = std::lgamma(static_cast<double>(runs) + 1) -
                                             std::lgamma(static_cast<double>(i) + 1) -
                                             std::lgamma(static_cast<double>(runs - i) + 1);
                    sum += std::exp(logChoose + static_cast<double>(i) * std::log(p) +
                                    static_cast<double>(runs - i) * std::log1p(-p));
                }
                EXPECT_NEAR(orderStatisticCdf(p, k, runs), static_cast<double>(sum), 1e-12)
                    << "R " << runs << " k " << k << " p " << p;
            }
}

// Rule: a study marks a figure only where its test holds, so studies of few
// runs mark next to nothing: a true 4-SE rule expects 6e-5 of the figures.
TEST(Judge, TwentyStudiesOfThreeAndOfTenRunsMarkAtMostOneFigureInAll) {
    constexpr std::int64_t kGames = 3000;
    const ExactDay day = *exactDay(kGames);
    const Law* laws[] = {&day.finalPoints, &day.deepestFall, &day.longestDrought, &day.jackpots, &day.pcJackpots};
    std::int64_t RunResult::*fields[] = {&RunResult::finalPoints, &RunResult::deepestFall, &RunResult::longestDrought,
                                         &RunResult::jackpots, &RunResult::pcJackpots};
    const std::atomic<bool> stop{false};
    int marks = 0, figures = 0, judged = 0;
    std::string which;
    for (std::int64_t runs : {3, 10})
        for (std::uint64_t study = 1; study <= 20; ++study) {
            const StudyResults res = runStudy(kGames, runs, 4, 900 + study * 31 + static_cast<std::uint64_t>(runs), stop);
            ASSERT_EQ(res.runs.size(), static_cast<std::size_t>(runs));
            for (std::size_t f = 0; f < std::size(fields); ++f) {
                std::vector<double> v;
                for (const RunResult& r : res.runs) v.push_back(static_cast<double>(r.*fields[f]));
                const Judgement j = judge(v, laws[f]);
                for (std::size_t e = 0; e < kJudgedFigures; ++e) {
                    ++figures;
                    judged += j.judged[e];
                    marks += j.marked[e];
                    if (j.marked[e])
                        which += " (R " + std::to_string(runs) + ", study " + std::to_string(study) + ", figure " +
                                 std::to_string(f) + ", entry " + std::to_string(e) + ")";
                }
                EXPECT_FALSE(j.judged[1]) << "an sd of " << runs << " runs is not judged";
                EXPECT_EQ(j.judged[0], runs >= kRunsToJudgeMean);
            }
        }
    EXPECT_LE(marks, 1) << "of " << figures << " figures, " << judged << " judged; marked:" << which;
    EXPECT_GT(judged, figures / 2) << "the quantiles are judged at any number of runs";
}

// ---- the streak and spins laws against real runs ----

// One real day from Start until its first first hit's streak is over: the
// streak's jackpots, points and probability-change games, the spins to the
// first jackpot and from it to the next one.
struct StreakRun {
    std::int64_t jackpots = 0, points = 0, pcGames = 0, firstSpins = 0, between = 0;
};

StreakRun playStreak(std::uint64_t seed) {
    Session session(seed);
    Machine& m = session.machine();
    struct Watch : GameEvents {
        StreakRun r;
        bool pc = false, inStreak = false, over = false;
        int jackpotsSeen = 0;
        void gameStarted(std::int64_t, bool pcMode) override {
            pc = pcMode;
            if (inStreak && pcMode) ++r.pcGames;
        }
        void jackpotWon(Jackpot kind, bool, std::int64_t spins) override {
            if (++jackpotsSeen == 1) r.firstSpins = spins;
            if (jackpotsSeen == 2) r.between = spins;
            if (!pc && !inStreak && !over) inStreak = true;
            if (inStreak) {
                ++r.jackpots;
                r.points += rules::kJackpotPoints;
                if (kind == Jackpot::Ordinary) inStreak = false, over = true;
            }
        }
    } watch;
    m.listen(watch);
    m.clickStart();
    while (!(watch.over && watch.jackpotsSeen >= 2)) runGames(m, 1);
    m.ignore(watch);
    return watch.r;
}

TEST(StreakLawsSampled, TwentyThousandRealRunsAgreeWithTheStreakAndSpinsLawsWithinFourStandardErrors) {
    constexpr std::int64_t kRuns = 20000;
    std::vector<double> jackpots, points, pcGames, firstSpins, between;
    for (std::int64_t i = 1; i <= kRuns; ++i) {
        const StreakRun r = playStreak(studySeed(20261219, i));
        jackpots.push_back(static_cast<double>(r.jackpots));
        points.push_back(static_cast<double>(r.points));
        pcGames.push_back(static_cast<double>(r.pcGames));
        firstSpins.push_back(static_cast<double>(r.firstSpins));
        between.push_back(static_cast<double>(r.between));
    }
    const StreakLaws& s = streakLaws();
    const struct {
        const char* name;
        const std::vector<double>* values;
        const Law* law;
    } rows[] = {{"jackpots per first hit", &jackpots, &s.jackpots}, {"points per streak", &points, &s.points},
                {"pc games per streak", &pcGames, &s.pcGames},      {"spins to the first jackpot", &firstSpins, &s.firstSpins},
                {"spins between jackpots", &between, &s.between}};
    for (const auto& row : rows) {
        const Judgement j = judge(*row.values, row.law);
        for (std::size_t e = 0; e < kJudgedFigures; ++e) {
            EXPECT_TRUE(j.judged[e]) << row.name << " entry " << e;
            EXPECT_FALSE(j.marked[e]) << row.name << " entry " << e << ": z " << j.z[e];
        }
        EXPECT_LT(std::abs(j.z[0]), 4) << row.name << " mean";
        EXPECT_LT(std::abs(j.z[1]), 4) << row.name << " sd";
    }
}

}  // namespace
}  // namespace kd
