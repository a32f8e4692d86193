#pragma once
// A study: many independent days at the machine, each a run of N games from
// Start with every counter at zero. What one run leaves behind, the summary
// of many, and what the odds say the final points should be.
#include <array>
#include <cstdint>
#include <vector>

#include "machine/events.h"

namespace kd {

// The seed of run i (1, 2, ...) of a study seeded with S: the i-th output of
// SplitMix64 started at S. `kd --simulate N --seed <it>` plays that run alone.
std::uint64_t studySeed(std::uint64_t studySeed, std::int64_t run);

struct RunResult {
    std::int64_t run = 0;             // 1-based
    std::uint64_t seed = 0;
    std::int64_t finalPoints = 0;
    std::int64_t jackpots = 0;
    std::int64_t pcJackpots = 0;      // jackpots that lead to probability-change mode
    std::int64_t deepestFall = 0;     // start minus the lowest points reached; 0 if never below
    std::int64_t longestDrought = 0;  // the highest the spins-since-jackpot counter climbed
    std::int64_t games = 0;           // games played
    std::int64_t virtualMs = 0;       // where the next game would start
    std::int64_t firstHits = 0;       // jackpots won in games begun in normal mode
    bool operator==(const RunResult&) const = default;
};

// Listens to one run's machine and keeps its RunResult figures. The lowest
// points of a game come right after its cost is taken, before any payout.
class RunTally final : public GameEvents {
public:
    void gameStarted(std::int64_t number, bool pcMode) override;
    void jackpotWon(Jackpot kind, bool relottery, std::int64_t spins) override;
    void gameEnded(std::int64_t points) override;
    // Figures so far (the run and seed fields are left to the caller).
    RunResult result() const;

private:
    std::int64_t points_ = 0, lowest_ = 0, sinceJackpot_ = 0;
    bool pc_ = false;
    RunResult r_;
};

// How many times each whole value came: a figure counted over many runs
// (a value per streak or per spell) without keeping every value.
struct Tally {
    std::vector<std::int64_t> counts;  // counts[v]: how often v came (v >= 0)
    std::int64_t n = 0;
    void add(std::int64_t v);
    void add(const Tally& other);
    bool operator==(const Tally&) const = default;
};

// Follows one run's streaks and spells between jackpots. A streak is counted
// when its first hit came in the day, a spell when the jackpot it follows
// did; the day over (dayOver), the run plays on until both are over
// (settled), so none is cut short: which streaks and spells count is settled
// before they begin, and so they follow their laws (stats/exact_streak.h).
class StreakTally final : public GameEvents {
public:
    void gameStarted(std::int64_t number, bool pcMode) override;
    void jackpotWon(Jackpot kind, bool relottery, std::int64_t spins) override;
    void dayOver() { inDay_ = false; }
    bool settled() const { return !spellOpen_ && !streakOpen_; }
    const std::vector<std::int64_t>& streaks() const { return streaks_; }  // jackpots per streak
    const std::vector<std::int64_t>& between() const { return between_; }  // spins of each spell

private:
    bool pc_ = false, inDay_ = true, spellOpen_ = false, streakOpen_ = false;
    std::int64_t streakJackpots_ = 0;
    std::vector<std::int64_t> streaks_, between_;
};

// Mean, standard deviation (with R - 1) and the quantiles below, each the
// smallest value whose share of the values at or below it is >= q: the
// definition the exact laws use too.
inline constexpr std::array<double, 7> kQuantiles{0.01, 0.05, 0.25, 0.50, 0.75, 0.95, 0.99};
struct Summary {
    double mean = 0, sd = 0;
    std::array<double, kQuantiles.size()> q{};
};
Summary summarize(std::vector<double> values);
Summary summarize(const Tally& values);
// That quantile of values sorted in ascending order (not empty).
double quantileOfSorted(const std::vector<double>& sorted, double q);

// The mean and standard deviation of the final points after `games` games
// from Start, from the odds alone: per game the mode decides the cost and the
// chance of a jackpot, a jackpot pays and decides the next game's mode: a
// Markov chain over the mode, its moments by matrix powers (stats/exact.h),
// O(log games).
struct Exact {
    double mean = 0, sd = 0;
};
Exact exactFinalPoints(std::int64_t games);

}  // namespace kd
