#pragma once
// The exact law of a day at the machine: N games from Start with every
// counter at zero, worked out from the odds alone (machine/rules.h), not
// sampled. Per game the mode decides the cost and the chance of a jackpot; a
// jackpot pays and decides the next game's mode. That two-state chain gives
// the whole law of the final points, the deepest fall, the longest drought
// and the number of jackpots, as the study counts them (RunTally).
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "stats/study.h"

namespace kd {

// One of the three ends of a game played in mode `from` (0 normal, 1
// probability-change): a miss, a jackpot into probability-change mode, an
// ordinary jackpot.
struct GameOutcome {
    int from = 0, to = 0;
    double chance = 0;
    int points = 0;  // the game's cost and payout together
    bool jackpot = false, pcJackpot = false;
};
inline constexpr int kModes = 2;
using GameOutcomes = std::array<GameOutcome, 3 * kModes>;
const GameOutcomes& gameOutcomes();

// A law on consecutive integers: pmf[k] = P(X = lo + k). `lost` bounds the
// chance outside [lo, lo + size) and the error of every entry.
struct Law {
    std::int64_t lo = 0;
    std::vector<double> pmf;
    double lost = 0;

    std::int64_t hi() const { return lo + static_cast<std::int64_t>(pmf.size()) - 1; }
    double cdf(std::int64_t x) const;  // P(X <= x)
    // The smallest value whose CDF >= q.
    std::int64_t quantile(double q) const;
    double mean() const;
    double sd() const;  // from the mean's deviations, never E[X^2] - E[X]^2
};

// What a study prints for one figure: mean, sd and the quantiles kQuantiles.
struct LawFigures {
    double mean = 0, sd = 0;
    std::array<std::int64_t, kQuantiles.size()> q{};
};
LawFigures figuresOf(const Law& law);

struct ExactDay {
    std::int64_t games = 0;
    double ahead = 0;  // P(final points > 0)
    Law finalPoints, deepestFall, longestDrought, jackpots, pcJackpots;
};

// The laws of a day of `games` games. Empty when `stop` was set on the way
// (it is looked at often enough to answer within milliseconds).
std::optional<ExactDay> exactDay(std::int64_t games, const std::atomic<bool>* stop = nullptr);

// The law of the points after `games` games from Start, one law for each
// mode of the game after the last: P(points = x, next mode = m).
std::array<Law, kModes> pointsLawByMode(std::int64_t games);

// P(longest drought <= longest) for a day of `games` games: O(games).
double longestDroughtAtMost(std::int64_t games, std::int64_t longest);

// P(longest drought <= l) for days of n = 0, 1, 2, ... games in turn, for
// `Lanes` values of l at once (longest, longest + 1, ...): a game more costs
// O(1) a lane, and the memory is O(longest). Between two jackpots the mode
// stands still, so a day is a row of spells, each a run of misses in one mode
// ended by a jackpot (which the drought counter counts), the last one maybe
// cut off by the end of the day; the longest drought is the longest spell.
template <int Lanes>
class DroughtAtMost {
public:
    explicit DroughtAtMost(std::int64_t longest);
    void advanceTo(std::int64_t games);  // never fewer than games()
    std::int64_t games() const { return games_; }
    std::int64_t longest() const { return longest_; }
    // For longest + lane.
    double chance(int lane = 0) const { return f_[0][static_cast<std::size_t>(lane)]; }

private:
    using Row = std::array<double, Lanes>;
    std::int64_t longest_, games_ = 0;
    double miss_[kModes] = {}, hitTo_[kModes][kModes] = {};
    // F_n(m): the chance that no spell of the n games left is longer than l,
    // a spell starting in mode m; A_n(m): the same after a jackpot in mode m.
    // The sum over the first spell's length slides along n.
    Row f_[kModes], after_[kModes], sliding_[kModes], staying_[kModes], missRun_[kModes];
    // A_k(m) of lane b in row (k + b) mod its size: the one a game needs, of
    // k = n - 1 - l, is then one row for every lane.
    std::vector<double> history_;
    std::size_t mask_ = 0;
};

// Mean and sd of a sum over the games of `value(outcome)`, by powers of the
// chain's moment matrices: O(log games), and the variance comes from the
// deviations from the long-run mean per game, so no digits cancel at 10^9 games.
template <class Value>
Exact exactMoments(std::int64_t games, Value value);
Exact exactMomentsOf(std::int64_t games, const std::array<double, 3 * kModes>& valueOfOutcome);

template <class Value>
Exact exactMoments(std::int64_t games, Value value) {
    std::array<double, 3 * kModes> v{};
    for (std::size_t k = 0; k < v.size(); ++k) v[k] = static_cast<double>(value(gameOutcomes()[k]));
    return exactMomentsOf(games, v);
}

}  // namespace kd
