/*
 * Builds the table of game outcomes, reads figures off a probability law, and assembles the laws
 * of a whole day. The table feeds the day's points and jackpot counts: exactDay() gives each
 * outcome a value and sumLaw() works out the law of the total. If one law comes back empty, so
 * does the day.
 */
#include "stats/exact.h"

#include <algorithm>
#include <cmath>

#include "machine/rules.h"
#include "stats/exact_detail.h"

namespace kd {

using namespace rules;
using namespace exact_detail;

const GameOutcomes& gameOutcomes() {
    static const GameOutcomes table = [] {
        const Fraction hit[kModes] = {kHitNormal, kHitPc};
        const int cost[kModes] = {kGameCost, 0};
        GameOutcomes t{};
        for (int m = 0; m < kModes; ++m) {
            // Each mode owns three rows from 3 * m: a miss that keeps the mode, a jackpot into
            // mode 1, a jackpot into mode 0. Their chances add up to 1, as the hit chance is split
            // by kJackpotToPc and its complement.
            t[3 * m + 0] = {m, m, hit[m].complement().value(), -cost[m], false, false};
            t[3 * m + 1] = {m, 1, (hit[m] * kJackpotToPc).value(), kJackpotPoints - cost[m], true, true};
            t[3 * m + 2] = {m, 0, (hit[m] * kJackpotToPc.complement()).value(), kJackpotPoints - cost[m], true, false};
        }
        return t;
    }();
    return table;
}

// ---- laws ----

double Law::cdf(std::int64_t x) const {
    long double s = 0;
    for (std::size_t k = 0; k < pmf.size() && lo + static_cast<std::int64_t>(k) <= x; ++k) s += pmf[k];
    return static_cast<double>(s);
}

// With masses 0.25, 0.5, 0.25 from lo = 10, q = 0.5 gives 11. If rounding or cut-off tails keep
// the sum below q, the top value is returned.
std::int64_t Law::quantile(double q) const {
    long double s = 0;
    for (std::size_t k = 0; k < pmf.size(); ++k) {
        s += pmf[k];
        if (s >= q) return lo + static_cast<std::int64_t>(k);
    }
    return hi();
}

double Law::mean() const {
    long double m = 0;
    for (std::size_t k = 0; k < pmf.size(); ++k) m += pmf[k] * static_cast<long double>(k);
    return static_cast<double>(lo + m);
}

double Law::sd() const {
    long double m = 0, v = 0;
    for (std::size_t k = 0; k < pmf.size(); ++k) m += pmf[k] * static_cast<long double>(k);
    for (std::size_t k = 0; k < pmf.size(); ++k) v += pmf[k] * (k - m) * (k - m);
    return static_cast<double>(std::sqrt(v));
}

LawFigures figuresOf(const Law& law) {
    LawFigures f;
    f.mean = law.mean();
    f.sd = law.sd();
    for (std::size_t k = 0; k < kQuantiles.size(); ++k) f.q[k] = law.quantile(kQuantiles[k]);
    return f;
}

std::optional<ExactDay> exactDay(std::int64_t games, const std::atomic<bool>* stop) {
    ExactDay d;
    d.games = games;
    std::array<int, 3 * kModes> points{}, jackpots{}, pcJackpots{};
    for (std::size_t k = 0; k < points.size(); ++k) {
        const GameOutcome& o = gameOutcomes()[k];
        points[k] = o.points;
        jackpots[k] = o.jackpot;
        pcJackpots[k] = o.pcJackpot;
    }
    auto fp = sumLaw(games, points, stop);
    if (!fp) return std::nullopt;
    d.finalPoints = std::move(*fp);
    // Ending exactly level isn't ahead, so P(X = 0) is taken off too.
    d.ahead = 1 - d.finalPoints.cdf(0);
    auto j = sumLaw(games, jackpots, stop);
    // Each law is tried only if the one before it came back, so testing fl covers all four.
    auto pj = j ? sumLaw(games, pcJackpots, stop) : std::nullopt;
    auto dr = pj ? droughtLaw(games, stop) : std::nullopt;
    auto fl = dr ? fallLaw(games, stop) : std::nullopt;
    if (!fl) return std::nullopt;
    d.jackpots = std::move(*j);
    d.pcJackpots = std::move(*pj);
    d.longestDrought = std::move(*dr);
    d.deepestFall = std::move(*fl);
    return d;
}

}  // namespace kd
