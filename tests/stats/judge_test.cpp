// Studies judged honestly: the law of a quantile's rank against the binomial
// sum, few runs that mark (almost) nothing, and the streak and spins laws
// against many real runs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/exact.h"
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
    const Law hits = *firstHitsLaw(kGames);
    const Law* laws[] = {&day.finalPoints, &day.deepestFall, &day.longestDrought, &day.jackpots, &day.pcJackpots, &hits};
    std::int64_t RunResult::*fields[] = {&RunResult::finalPoints, &RunResult::deepestFall, &RunResult::longestDrought,
                                         &RunResult::jackpots,    &RunResult::pcJackpots,  &RunResult::firstHits};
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
            // The streaks and spells of those runs, judged by their count.
            const Judgement pooled[] = {judge(res.streaks, streakLaws().jackpots), judge(res.between, streakLaws().between)};
            for (std::size_t f = 0; f < std::size(pooled); ++f)
                for (std::size_t e = 0; e < kJudgedFigures; ++e) {
                    ++figures;
                    judged += pooled[f].judged[e];
                    marks += pooled[f].marked[e];
                    if (pooled[f].marked[e])
                        which += " (R " + std::to_string(runs) + ", study " + std::to_string(study) + ", pooled " +
                                 std::to_string(f) + ", entry " + std::to_string(e) + ")";
                }
        }
    EXPECT_LE(marks, 1) << "of " << figures << " figures, " << judged << " judged; marked:" << which;
    EXPECT_GT(judged, figures / 2) << "the quantiles are judged at any number of runs";
}

// Rule: values kept as counts give the very figures and judgement of the
// same values listed, whatever their order and however few.
TEST(Judge, CountsJudgeAsTheValuesListed) {
    const Law& law = streakLaws().between;
    const std::vector<std::vector<std::int64_t>> cases = {
        {7}, {1, 1}, {3, 1, 2}, {400, 1, 1, 1, 9, 60, 2, 2, 30, 5, 1},
        [] {  // forty values, spread as spells are, some far out
            std::vector<std::int64_t> v;
            for (std::int64_t i = 0; i < 40; ++i) v.push_back(1 + (i * i * 37) % 301);
            return v;
        }()};
    for (const auto& values : cases) {
        Tally t;
        std::vector<double> listed;
        for (std::int64_t v : values) {
            t.add(v);
            listed.push_back(static_cast<double>(v));
        }
        ASSERT_EQ(t.n, static_cast<std::int64_t>(values.size()));
        const Judgement a = judge(t, law), b = judge(listed, &law);
        const std::string at = std::to_string(values.size()) + " values";
        EXPECT_NEAR(a.s.mean, b.s.mean, 1e-12) << at;
        EXPECT_NEAR(a.s.sd, b.s.sd, 1e-9) << at;
        for (std::size_t e = 0; e < kJudgedFigures; ++e) {
            if (e >= 2) {
                EXPECT_EQ(a.s.q[e - 2], b.s.q[e - 2]) << at << " quantile " << e - 2;
            }
            EXPECT_EQ(std::isnan(a.se[e]), std::isnan(b.se[e])) << at << " entry " << e;
            if (!std::isnan(b.se[e])) {
                EXPECT_NEAR(a.se[e], b.se[e], 1e-9) << at << " entry " << e;
            }
            if (!std::isnan(b.z[e])) {
                EXPECT_NEAR(a.z[e], b.z[e], 1e-6) << at << " entry " << e;
            }
            EXPECT_EQ(a.judged[e], b.judged[e]) << at << " entry " << e;
            EXPECT_EQ(a.marked[e], b.marked[e]) << at << " entry " << e;
        }
    }
}

// Rule: a run's streaks are those its first hits began and its spells those
// that follow its jackpots, each played on past the day's end: one per
// first hit and one per jackpot of the day.
TEST(StudyStreaks, ARunCountsAStreakPerFirstHitAndASpellPerJackpotOfTheDay) {
    const std::atomic<bool> stop{false};
    int cutShort = 0;
    for (std::int64_t run = 1; run <= 60; ++run) {
        const PlayedRun p = playRun(40, 5, run, stop);
        ASSERT_TRUE(p.finished);
        EXPECT_EQ(static_cast<std::int64_t>(p.streaks.size()), p.result.firstHits) << "run " << run;
        EXPECT_EQ(static_cast<std::int64_t>(p.between.size()), p.result.jackpots) << "run " << run;
        std::int64_t streakJackpots = 0;
        for (std::int64_t k : p.streaks) streakJackpots += k;
        // From Start every jackpot of the day is in a streak the day began.
        EXPECT_GE(streakJackpots, p.result.jackpots) << "run " << run;
        cutShort += streakJackpots > p.result.jackpots;
    }
    EXPECT_GT(cutShort, 0) << "some streak went on past a day of 40 games";
}

// Rule: the study's first hits per run, its streaks and its spells, each
// pooled over the runs, follow their exact laws: within 4 standard errors and
// no quantile marked, for long days and for days so short that a streak
// cut at the day's end would show.
TEST(StudyStreaks, AStudysFirstHitsStreaksAndSpellsAgreeWithTheirLaws) {
    const std::atomic<bool> stop{false};
    const struct {
        std::int64_t games, runs;
        std::uint64_t seed;
    } rows[] = {{3000, 300, 41}, {25, 20000, 42}};
    for (const auto& row : rows) {
        const StudyResults res = runStudy(row.games, row.runs, 4, row.seed, stop);
        ASSERT_EQ(res.runs.size(), static_cast<std::size_t>(row.runs));
        std::vector<double> hits;
        for (const RunResult& r : res.runs) hits.push_back(static_cast<double>(r.firstHits));
        const Law hitsLaw = *firstHitsLaw(row.games);
        const StreakLaws& s = streakLaws();
        const struct {
            const char* name;
            Judgement j;
        } figures[] = {{"first hits", judge(hits, &hitsLaw)},
                       {"streak", judge(res.streaks, s.jackpots)},
                       {"spins between", judge(res.between, s.between)}};
        for (const auto& f : figures) {
            const std::string at = std::string(f.name) + " at " + std::to_string(row.games) + " games";
            EXPECT_TRUE(f.j.judged[0] && f.j.judged[1]) << at;
            EXPECT_LT(std::abs(f.j.z[0]), 4) << at << " mean";
            EXPECT_LT(std::abs(f.j.z[1]), 4) << at << " sd";
            for (std::size_t e = 2; e < kJudgedFigures; ++e) EXPECT_FALSE(f.j.marked[e]) << at << " entry " << e;
        }
        EXPECT_GT(res.streaks.n, 1000) << row.games << " games";
    }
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
