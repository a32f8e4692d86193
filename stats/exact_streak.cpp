#include "stats/exact_streak.h"

#include <cmath>

#include "machine/rules.h"
#include "stats/exact_detail.h"

namespace kd {

using namespace rules;

namespace {

// P(X = lo + k) = chance(k) for k = 0, 1, ... until what is left is below
// kStreakTail; `tail(k)` is P(X >= lo + k).
template <class Chance, class Tail>
Law lawOf(std::int64_t lo, Chance chance, Tail tail) {
    Law law;
    law.lo = lo;
    std::int64_t k = 0;
    for (; tail(k) >= kStreakTail; ++k) law.pmf.push_back(chance(k));
    law.lost = tail(k);
    return law;
}

// Runs of geometric length: P(T = t) = p (1 - p)^(t - 1), t = 1, 2, ...
double geometric(double p, std::int64_t t) { return p * std::pow(1 - p, static_cast<double>(t - 1)); }
double geometricAtLeast(double p, std::int64_t t) { return std::pow(1 - p, static_cast<double>(t - 1)); }

StreakLaws make() {
    const double a = kJackpotToPc.value(), h0 = kHitNormal.value(), h1 = kHitPc.value();
    StreakLaws s;
    s.continuation = a;
    s.jackpots = lawOf(
        1, [&](std::int64_t k) { return (1 - a) * std::pow(a, static_cast<double>(k)); },
        [&](std::int64_t k) { return std::pow(a, static_cast<double>(k)); });
    // Each jackpot pays the same: the streak's points are its jackpots' law
    // on every kJackpotPoints-th value.
    s.points.lo = kJackpotPoints;
    s.points.pmf.assign((s.jackpots.pmf.size() - 1) * kJackpotPoints + 1, 0.0);
    for (std::size_t k = 0; k < s.jackpots.pmf.size(); ++k) s.points.pmf[k * kJackpotPoints] = s.jackpots.pmf[k];
    s.points.lost = s.jackpots.lost;
    // In probability-change mode each game ends the streak with the chance of
    // an ordinary jackpot, and nothing else ends it; an ordinary first hit
    // plays no such game.
    const double end = h1 * (1 - a);
    s.pcGames = lawOf(
        0, [&](std::int64_t g) { return g == 0 ? 1 - a : a * geometric(end, g); },
        [&](std::int64_t g) { return g == 0 ? 1 : a * geometricAtLeast(end, g); });
    s.firstSpins = lawOf(
        1, [&](std::int64_t k) { return geometric(h0, k + 1); },
        [&](std::int64_t k) { return geometricAtLeast(h0, k + 1); });
    // After any jackpot the next game's mode is probability-change with the
    // continuation rate, and the spell lasts until the next jackpot.
    s.between = lawOf(
        1, [&](std::int64_t k) { return a * geometric(h1, k + 1) + (1 - a) * geometric(h0, k + 1); },
        [&](std::int64_t k) { return a * geometricAtLeast(h1, k + 1) + (1 - a) * geometricAtLeast(h0, k + 1); });
    return s;
}

}  // namespace

const StreakLaws& streakLaws() {
    static const StreakLaws laws = make();
    return laws;
}

double streakAtLeast(std::int64_t k) {
    return k <= 1 ? 1 : std::pow(kJackpotToPc.value(), static_cast<double>(k - 1));
}

std::optional<Law> firstHitsLaw(std::int64_t games, const std::atomic<bool>* stop) {
    std::array<int, 3 * kModes> firstHit{};
    for (std::size_t k = 0; k < firstHit.size(); ++k)
        firstHit[k] = gameOutcomes()[k].jackpot && gameOutcomes()[k].from == 0;
    return exact_detail::sumLaw(games, firstHit, stop);
}

}  // namespace kd
