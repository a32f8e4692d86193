#include "stats/judge.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kd {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The regularized incomplete beta I_x(a, b) by its continued fraction
// (modified Lentz), on the side where it converges fast.
double betaFraction(double a, double b, double x) {
    constexpr double kTiny = 1e-300;
    double c = 1, d = 1 - (a + b) * x / (a + 1);
    d = 1 / (std::abs(d) < kTiny ? kTiny : d);
    double h = d;
    for (int m = 1; m <= 100000; ++m) {
        const double m2 = 2.0 * m;
        double aa = m * (b - m) * x / ((a + m2 - 1) * (a + m2));
        d = 1 + aa * d;
        d = 1 / (std::abs(d) < kTiny ? kTiny : d);
        c = 1 + aa / c;
        if (std::abs(c) < kTiny) c = kTiny;
        h *= d * c;
        aa = -(a + m) * (a + b + m) * x / ((a + m2) * (a + m2 + 1));
        d = 1 + aa * d;
        d = 1 / (std::abs(d) < kTiny ? kTiny : d);
        c = 1 + aa / c;
        if (std::abs(c) < kTiny) c = kTiny;
        const double step = d * c;
        h *= step;
        if (std::abs(step - 1) < 1e-15) break;
    }
    return h;
}

double incompleteBeta(double a, double b, double x) {
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    const double front =
        std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) + b * std::log1p(-x));
    if (x < (a + 1) / (a + b + 2)) return front * betaFraction(a, b, x) / a;
    return 1 - front * betaFraction(b, a, 1 - x) / b;
}

// Central moments 2 and 4 of a law.
std::pair<double, double> centralMoments(const Law& law) {
    const double mean = law.mean() - static_cast<double>(law.lo);
    long double m2 = 0, m4 = 0;
    for (std::size_t k = 0; k < law.pmf.size(); ++k) {
        const long double d = static_cast<long double>(k) - mean, d2 = d * d;
        m2 += law.pmf[k] * d2;
        m4 += law.pmf[k] * d2 * d2;
    }
    return {static_cast<double>(m2), static_cast<double>(m4)};
}

// The rank the study's quantile takes (quantileOfSorted), 1-based.
std::int64_t rankOf(double q, std::int64_t runs) {
    const double need = std::ceil(q * static_cast<double>(runs) - 1e-9);
    return std::min<std::int64_t>(runs, std::max<std::int64_t>(1, static_cast<std::int64_t>(need)));
}

}  // namespace

double orderStatisticCdf(double cdf, std::int64_t k, std::int64_t runs) {
    // P(Bin(n, p) >= k) = I_p(k, n - k + 1).
    return incompleteBeta(static_cast<double>(k), static_cast<double>(runs - k + 1), std::clamp(cdf, 0.0, 1.0));
}

namespace {

// The standard errors, z-scores and marks of the summary j.s of n values
// against their exact law.
void judgeAgainst(Judgement& j, std::int64_t n, const Law& exact) {
    const auto R = static_cast<double>(n);
    j.exact = true;
    const auto [m2, m4] = centralMoments(exact);
    const double sigma = std::sqrt(m2);
    j.se[0] = sigma / std::sqrt(R);
    j.z[0] = j.se[0] > 0 ? (j.s.mean - exact.mean()) / j.se[0] : 0;
    j.judged[0] = n >= kRunsToJudgeMean && j.se[0] > 0;
    if (n >= 2 && sigma > 0) {
        // Var(s^2) = m4 / R - sigma^4 (R - 3) / (R (R - 1)); s by the delta method.
        const double varS2 = std::max(0.0, m4 / R - m2 * m2 * (R - 3) / (R * (R - 1)));
        j.se[1] = std::sqrt(varS2) / (2 * sigma);
        j.z[1] = j.se[1] > 0 ? (j.s.sd - sigma) / j.se[1] : 0;
        j.judged[1] = n >= kRunsToJudgeSd && j.se[1] > 0;
    }
    std::vector<double> cdfs(exact.pmf.size());
    {
        long double c = 0;
        for (std::size_t i = 0; i < cdfs.size(); ++i) cdfs[i] = static_cast<double>(c += exact.pmf[i]);
    }
    for (std::size_t k = 0; k < kQuantiles.size(); ++k) {
        const std::int64_t rank = rankOf(kQuantiles[k], n);
        // The exact law of the rank-th smallest run: its mean and sd, and
        // the chance on either side of what the runs show.
        const auto x = static_cast<std::int64_t>(j.s.q[k]);
        long double mean = 0, square = 0;
        double before = 0, atOrBelow = 0, below = 0;
        // Below where the rank-th run lies with a chance under 1e-25 the
        // values count for nothing: found by halving, the chance grows with x.
        std::size_t first = 0;
        for (std::size_t hi = cdfs.size() - 1; first < hi;) {
            const std::size_t mid = (first + hi) / 2;
            if (orderStatisticCdf(cdfs[mid], rank, n) < 1e-25)
                first = mid + 1;
            else
                hi = mid;
        }
        for (std::size_t i = first; i < exact.pmf.size() && before < 1 - 1e-17; ++i) {
            if (exact.pmf[i] == 0 && i + 1 < exact.pmf.size()) continue;
            const double cdf = cdfs[i];
            const double g = orderStatisticCdf(cdf, rank, n);
            const std::int64_t value = exact.lo + static_cast<std::int64_t>(i);
            const long double chance = g - before;
            mean += chance * value;
            square += chance * static_cast<long double>(value) * value;
            if (value < x) below = g;
            if (value <= x) atOrBelow = g;
            before = g;
        }
        const double sd = static_cast<double>(std::sqrt(std::max<long double>(0, square - mean * mean)));
        j.se[2 + k] = sd;
        j.z[2 + k] = sd > 0 ? (static_cast<double>(x) - static_cast<double>(mean)) / sd : 0;
        // A mark is possible at all only where one end of the law leaves
        // less than the mark's chance to the rank-th run.
        const double lowest = orderStatisticCdf(exact.pmf.empty() ? 1 : exact.pmf[0], rank, n);
        double top = 1 - exact.lost;
        if (!exact.pmf.empty()) top -= exact.pmf.back();
        const double highest = 1 - orderStatisticCdf(top, rank, n);
        j.judged[2 + k] = lowest < kMarkChance / 2 || highest < kMarkChance / 2;
        const double lowSide = atOrBelow, highSide = 1 - below;
        j.marked[2 + k] = j.judged[2 + k] && std::min(lowSide, highSide) < kMarkChance / 2;
    }
    j.marked[0] = j.judged[0] && std::abs(j.z[0]) > 4;
    j.marked[1] = j.judged[1] && std::abs(j.z[1]) > 4;
}

}  // namespace

Judgement judge(std::vector<double> v, const Law* exact) {
    Judgement j;
    j.se.fill(kNaN);
    j.z.fill(kNaN);
    j.s = summarize(v);
    const auto n = static_cast<std::int64_t>(v.size());
    if (n == 0) return j;
    const auto R = static_cast<double>(n);
    std::sort(v.begin(), v.end());
    if (!exact) {
        // The runs' own spread: the sd's error needs a fourth moment of many
        // runs (of a few it comes out 0 or imaginary).
        if (n >= 2) j.se[0] = j.s.sd / std::sqrt(R);
        if (n >= kRunsToJudgeSd) {
            double m4 = 0;
            for (double x : v) m4 += std::pow(x - j.s.mean, 4);
            m4 /= R;
            const double var = j.s.sd * j.s.sd;
            if (var > 0) j.se[1] = std::sqrt(std::max(0.0, m4 - var * var) / (4 * var * R));
        }
        // A quantile's, from the runs at the levels a standard error away:
        // with few runs those are the same run, and the error would read 0.
        if (n >= kRunsToJudgeSd)
            for (std::size_t k = 0; k < kQuantiles.size(); ++k) {
                const double q = kQuantiles[k], spread = std::sqrt(q * (1 - q) / R);
                j.se[2 + k] = (quantileOfSorted(v, std::min(1.0, q + spread)) -
                               quantileOfSorted(v, std::max(0.0, q - spread))) / 2;
            }
        return j;
    }
    judgeAgainst(j, n, *exact);
    return j;
}

Judgement judge(const Tally& values, const Law& exact) {
    Judgement j;
    j.se.fill(kNaN);
    j.z.fill(kNaN);
    j.s = summarize(values);
    if (values.n > 0) judgeAgainst(j, values.n, exact);
    return j;
}

}  // namespace kd
