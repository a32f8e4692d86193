#pragma once
// A study's figure judged against its exact law: the standard errors come
// from the law itself (the mean's from its sd, the sd's from its fourth
// moment, a quantile's from the binomial law of order statistics, exactly),
// and a figure is marked only where its test holds at this many runs.
// Without a law the standard errors come from the runs' own spread and
// nothing is marked.
#include <array>
#include <vector>

#include "stats/exact.h"
#include "stats/study.h"

namespace kd {

// Entries of a judgement: mean, sd, then the quantiles kQuantiles.
inline constexpr std::size_t kJudgedFigures = 2 + kQuantiles.size();
// The mean of fewer runs is too far from normal to judge at 4 SE (a
// drought's law is skewed), the sd of fewer too far from its limit law.
inline constexpr std::int64_t kRunsToJudgeMean = 10;
inline constexpr std::int64_t kRunsToJudgeSd = 30;
// A mark: the runs' figure lies where the exact law puts less than this
// chance beyond it on its side, the two-sided chance of 4 normal SEs.
inline constexpr double kMarkChance = 6.334248366623996e-05;

struct Judgement {
    Summary s;                                // the runs' mean, sd and quantiles
    std::array<double, kJudgedFigures> se{};  // NaN where there is none
    std::array<double, kJudgedFigures> z{};   // (runs' - exact) / se; NaN without a law
    std::array<bool, kJudgedFigures> judged{}, marked{};
    bool exact = false;
};
Judgement judge(std::vector<double> values, const Law* exact);
// The same for values kept as counts (one per streak or spell of many runs),
// always against their law.
Judgement judge(const Tally& values, const Law& exact);

// P(X_(k) <= x) for the k-th smallest of `runs` values drawn from a law
// whose CDF at x is `cdf`: P(Binomial(runs, cdf) >= k).
double orderStatisticCdf(double cdf, std::int64_t k, std::int64_t runs);

}  // namespace kd
