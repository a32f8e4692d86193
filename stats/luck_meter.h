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
#include <string>
#include <vector>

#include "stats/exact.h"

namespace kd {

struct Luck {
    std::int64_t games = 0;
    // The chance that a day of `games` games ends below these points, and
    // on exactly these points: "better than 39 %, level with 78 % of days".
    // Early in a day most days stand level (15 games without a jackpot: 78 %
    // of days), and "better than 0 %" alone would read as the worst day.
    double pointsBetterThan = 0;
    double pointsLevelWith = 0;
    // The chance that a day of `games` games has a shorter longest drought
    // (最大ハマリ, as the board's longest run without a jackpot), and one as long.
    double droughtLongerThan = 0;
    double droughtLevelWith = 0;
    bool operator==(const Luck&) const = default;
};

// The meter's two lines, Japanese with English beside it, as both faces
// show them: "ポイント (points): better than 0 %, level with 78 % of days of
// 15 games" and "最大ハマリ (longest drought): longer than 45 %, level with
// 3 % of days of 15 games". A share of days is floored for "better" and
// "longer" (never more than it is) and rounded for "level with", which is
// left out below 0.5 %.
struct LuckLines {
    std::string points, drought;
};
LuckLines luckLines(const Luck& luck);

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
    // The drought's chances for the longest drought last asked and one less,
    // carried on from game to game while the lamp asks about the same drought.
    std::optional<DroughtAtMost<1>> drought_[2];
};

}  // namespace kd
