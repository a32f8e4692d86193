#pragma once
// Where a day stands in the exact law of days as long, after every game: the
// luck meter of the data lamp. The law of the points after n games grows by
// one game at a time (a forward sweep over the mode and the points, its far
// tails dropped below 1e-20), so a game costs in proportion to the law's
// width, not to n; a meter far behind (a lamp opened late) takes the exact
// law where it is asked instead of stepping there. The drought's figure goes
// on from game to game too, and takes one O(n) pass only when the day's
// longest drought grows. Nothing is worked out until someone asks.
#include <cstdint>
#include <optional>
#include <vector>

#include "stats/exact.h"

namespace kd {

struct Luck {
    std::int64_t games = 0;
    // The chance that a day of `games` games ends below these points: "better
    // than 83 % of days this long".
    double pointsBetterThan = 0;
    // The chance that a day of `games` games has a shorter longest drought:
    // "longer than 97 % of droughts".
    double droughtLongerThan = 0;
    bool operator==(const Luck&) const = default;
};

class LuckMeter {
public:
    // Further behind than this, the meter takes the exact law of the points
    // (pointsLawByMode) instead of stepping game by game: about where the two
    // cost the same at 10,000 games (bench_core's LuckMeter rows).
    static constexpr std::int64_t kJumpGames = 256;

    LuckMeter();
    // The law of the points after `games` games (never fewer than last time).
    void advance(std::int64_t games);
    // After game `games`: the day's points and its longest drought so far (as
    // the study counts it, the game that hits included).
    Luck at(std::int64_t games, std::int64_t points, std::int64_t longestDrought);
    std::int64_t games() const { return games_; }

private:
    void step();
    void jump(std::int64_t games);
    void keep(std::size_t from, std::size_t to);
    double droughtAtMost(std::int64_t games, std::int64_t longest);
    std::int64_t games_ = 0;
    std::int64_t lo_ = 0;  // the points of entry first_
    // P(points, mode of the next game): entries [first_, first_ + size_) of
    // p_, with zeros for a game's spread on either side; a game is worked
    // out into next_, and the two trade places.
    std::vector<double> p_[kModes], next_[kModes];
    std::size_t first_ = 0, size_ = 1;
    double lostBelow_ = 0;  // chance dropped from the low tail
    // The drought's chance for the longest drought last asked, carried on
    // from game to game while the lamp asks about the same drought.
    std::optional<DroughtAtMost<1>> drought_;
};

}  // namespace kd
