// The exact laws against the machine itself: a large seeded study of real
// runs (every stage of every game played) lands within four standard errors
// of every exact quantile, mean and the chance to end ahead. The quantile's
// standard error comes from the binomial law of the runs at or below it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/exact.h"
#include "app/study.h"
#include "stats/exact.h"

namespace kd {
namespace {

constexpr std::int64_t kGames = 3000, kRuns = 20000;
constexpr std::int64_t RunResult::*kFields[] = {&RunResult::finalPoints, &RunResult::deepestFall,
                                               &RunResult::longestDrought, &RunResult::jackpots,
                                               &RunResult::pcJackpots};

TEST(ExactAgainstTheMachine, ALargeStudyLiesWithinFourStandardErrorsOfEveryExactFigure) {
    const std::atomic<bool> stop{false};
    const StudyResults res = runStudy(kGames, kRuns, 2, 20261215, stop);
    ASSERT_EQ(res.runs.size(), static_cast<std::size_t>(kRuns));
    const std::optional<ExactDay> day = exactDay(kGames);
    ASSERT_TRUE(day);
    const double n = kRuns;
    for (std::size_t f = 0; f < std::size(kFields); ++f) {
        SCOPED_TRACE(kExactFigures[f].caption);
        const Law& law = (*day).*kExactFigures[f].law;
        std::vector<double> v;
        for (const RunResult& r : res.runs) v.push_back(static_cast<double>(r.*kFields[f]));
        std::sort(v.begin(), v.end());
        double mean = 0;
        for (double x : v) mean += x / n;
        EXPECT_NEAR(mean, law.mean(), 4 * law.sd() / std::sqrt(n));
        for (double q : kQuantiles) {
            const double se = std::sqrt(q * (1 - q) / n);
            const double sampled = quantileOfSorted(v, q);
            EXPECT_GE(sampled, static_cast<double>(law.quantile(std::max(0.0, q - 4 * se)))) << q * 100 << " %";
            EXPECT_LE(sampled, static_cast<double>(law.quantile(std::min(1.0, q + 4 * se)))) << q * 100 << " %";
        }
    }
    const double ahead = static_cast<double>(std::count_if(res.runs.begin(), res.runs.end(),
                                                           [](const RunResult& r) { return r.finalPoints > 0; })) / n;
    EXPECT_NEAR(ahead, day->ahead, 4 * std::sqrt(day->ahead * (1 - day->ahead) / n));
}

}  // namespace
}  // namespace kd
