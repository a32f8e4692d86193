#include "stats/study.h"

#include <algorithm>
#include <cmath>

#include "machine/rules.h"

namespace kd {

std::uint64_t studySeed(std::uint64_t seed, std::int64_t run) {
    std::uint64_t z = seed + static_cast<std::uint64_t>(run) * 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

void RunTally::gameStarted(std::int64_t /*number*/, bool pcMode) {
    if (!pcMode) lowest_ = std::min(lowest_, points_ - rules::kGameCost);
    r_.longestDrought = std::max(r_.longestDrought, ++sinceJackpot_);
}

void RunTally::jackpotWon(Jackpot kind, bool /*relottery*/, std::int64_t /*spins*/) {
    ++r_.jackpots;
    if (kind == Jackpot::ProbabilityChange) ++r_.pcJackpots;
    sinceJackpot_ = 0;
}

void RunTally::gameEnded(std::int64_t points) { points_ = points; }

RunResult RunTally::result() const {
    RunResult r = r_;
    r.finalPoints = points_;
    r.deepestFall = -lowest_;
    return r;
}

Summary summarize(std::vector<double> v) {
    Summary s;
    if (v.empty()) return s;
    const auto n = static_cast<double>(v.size());
    double sum = 0;
    for (double x : v) sum += x;
    s.mean = sum / n;
    double ss = 0;
    for (double x : v) ss += (x - s.mean) * (x - s.mean);
    s.sd = v.size() > 1 ? std::sqrt(ss / (n - 1)) : 0;
    std::sort(v.begin(), v.end());
    for (std::size_t k = 0; k < kQuantiles.size(); ++k) {
        const double at = (n - 1) * kQuantiles[k];
        const auto lo = static_cast<std::size_t>(std::floor(at));
        const std::size_t hi = std::min(lo + 1, v.size() - 1);
        s.q[k] = v[lo] + (v[hi] - v[lo]) * (at - static_cast<double>(lo));
    }
    return s;
}

Exact exactFinalPoints(std::int64_t games) {
    // f[m], g[m]: first and second moment of the points still to come with
    // n games left, the next one played in mode m (0 normal, 1 probability-change).
    using F = long double;
    const F hit[2] = {static_cast<F>(rules::kHitNormal.num) / rules::kHitNormal.den,
                      static_cast<F>(rules::kHitPc.num) / rules::kHitPc.den};
    const F cost[2] = {-rules::kGameCost, 0};
    const F toPc = static_cast<F>(rules::kJackpotToPc.num) / rules::kJackpotToPc.den;
    const F pay = rules::kJackpotPoints;
    F f[2] = {0, 0}, g[2] = {0, 0};
    for (std::int64_t n = 0; n < games; ++n) {
        F nf[2], ng[2];
        for (int m = 0; m < 2; ++m) {
            // A miss keeps the mode; a jackpot pays and moves to a mode by the settlement's odds.
            struct Outcome {
                F p, points;
                int next;
            };
            const Outcome os[] = {{1 - hit[m], cost[m], m},
                                  {hit[m] * toPc, cost[m] + pay, 1},
                                  {hit[m] * (1 - toPc), cost[m] + pay, 0}};
            nf[m] = ng[m] = 0;
            for (const Outcome& o : os) {
                nf[m] += o.p * (o.points + f[o.next]);
                ng[m] += o.p * (o.points * o.points + 2 * o.points * f[o.next] + g[o.next]);
            }
        }
        for (int m = 0; m < 2; ++m) f[m] = nf[m], g[m] = ng[m];
    }
    const F var = g[0] - f[0] * f[0];
    return {static_cast<double>(f[0]), static_cast<double>(std::sqrt(std::max<F>(var, 0)))};
}

}  // namespace kd
