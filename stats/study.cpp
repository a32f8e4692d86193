/*
 * Turns the events of one run into its figures, and the values of many runs into a summary. Both
 * listeners note in gameStarted the mode a game began in and read it in jackpotWon, so a game's
 * start has to reach them before its jackpot. The values are then summarized either as a plain
 * list or as counts, under one definition of mean, spread and quantile.
 */
#include "stats/study.h"

#include <algorithm>
#include <cmath>

#include "machine/rules.h"
#include "stats/exact.h"

namespace kd {

std::uint64_t studySeed(std::uint64_t seed, std::int64_t run) {
    // Unsigned arithmetic wraps modulo 2^64, so a large seed or run is well defined, and a run's
    // seed needs none of the earlier ones.
    std::uint64_t z = seed + static_cast<std::uint64_t>(run) * 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

void RunTally::gameStarted(std::int64_t /*number*/, bool pcMode) {
    pc_ = pcMode;
    // points_ still holds the total the previous game ended on, so the cost comes off here to
    // catch the dip; a game begun in pc mode leaves the low mark alone.
    if (!pcMode) lowest_ = std::min(lowest_, points_ - rules::kGameCost);
    r_.longestDrought = std::max(r_.longestDrought, ++sinceJackpot_);
}

void RunTally::jackpotWon(Jackpot kind, bool /*relottery*/, std::int64_t /*spins*/) {
    ++r_.jackpots;
    if (!pc_) ++r_.firstHits;
    if (kind == Jackpot::ProbabilityChange) ++r_.pcJackpots;
    sinceJackpot_ = 0;
}

void RunTally::gameEnded(std::int64_t points) { points_ = points; }

RunResult RunTally::result() const {
    RunResult r = r_;
    r.finalPoints = points_;
    // lowest_ starts at 0 and only falls, so this is never negative.
    r.deepestFall = -lowest_;
    return r;
}

void Tally::add(std::int64_t v) {
    const auto i = static_cast<std::size_t>(std::max<std::int64_t>(0, v));
    if (i >= counts.size()) counts.resize(i + 1, 0);
    ++counts[i];
    ++n;
}

void Tally::add(const Tally& o) {
    if (o.counts.size() > counts.size()) counts.resize(o.counts.size(), 0);
    for (std::size_t i = 0; i < o.counts.size(); ++i) counts[i] += o.counts[i];
    n += o.n;
}

void StreakTally::gameStarted(std::int64_t /*number*/, bool pcMode) { pc_ = pcMode; }

void StreakTally::jackpotWon(Jackpot kind, bool /*relottery*/, std::int64_t spins) {
    // A spell already open is recorded even after dayOver, but a new one opens only during the
    // day; that lets settled() come true.
    if (spellOpen_) between_.push_back(spins);
    spellOpen_ = inDay_;
    if (!pc_ && inDay_) {
        streakOpen_ = true;
        streakJackpots_ = 0;
    }
    if (!streakOpen_) return;
    ++streakJackpots_;
    // Only an ordinary jackpot closes a streak: two probability changes and then an ordinary one
    // push 3.
    if (kind == Jackpot::Ordinary) {
        streaks_.push_back(streakJackpots_);
        streakOpen_ = false;
    }
}

Summary summarize(const Tally& t) {
    Summary s;
    if (t.n == 0) return s;
    const auto n = static_cast<double>(t.n);
    long double sum = 0;
    for (std::size_t v = 0; v < t.counts.size(); ++v) sum += static_cast<long double>(t.counts[v]) * v;
    s.mean = static_cast<double>(sum / n);
    long double ss = 0;
    for (std::size_t v = 0; v < t.counts.size(); ++v) {
        const long double d = static_cast<long double>(v) - s.mean;
        ss += static_cast<long double>(t.counts[v]) * d * d;
    }
    s.sd = t.n > 1 ? static_cast<double>(std::sqrt(ss / (n - 1))) : 0;
    // The same rank as quantileOfSorted takes among the values sorted.
    for (std::size_t k = 0; k < kQuantiles.size(); ++k) {
        // With n = 100 and q = 0.05 the rank is 5; the slack keeps a product a hair above 5 from
        // becoming 6.
        const double need = std::ceil(kQuantiles[k] * n - 1e-9);
        const std::int64_t rank = std::min(t.n, static_cast<std::int64_t>(std::max(1.0, need)));
        std::int64_t seen = 0;
        std::size_t v = 0;
        while (v + 1 < t.counts.size() && (seen += t.counts[v]) < rank) ++v;
        s.q[k] = static_cast<double>(v);
    }
    return s;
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
    for (std::size_t k = 0; k < kQuantiles.size(); ++k) s.q[k] = quantileOfSorted(v, kQuantiles[k]);
    return s;
}

double quantileOfSorted(const std::vector<double>& v, double q) {
    // The first value with at least q·n values at or below it; the slack
    // keeps q·n that is whole in exact arithmetic whole here too.
    const double need = std::ceil(q * static_cast<double>(v.size()) - 1e-9);
    // Rank to index: 3 values at q = 0.5 give ceil(1.5) = 2, so index 1.
    const auto k = static_cast<std::size_t>(std::max(1.0, need)) - 1;
    return v[std::min(k, v.size() - 1)];
}

Exact exactFinalPoints(std::int64_t games) {
    return exactMoments(games, [](const GameOutcome& o) { return o.points; });
}

}  // namespace kd
