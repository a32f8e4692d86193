#pragma once
// kd --exact N: the exact law of a day of N games, printed, as CSV and drawn.
#include <atomic>
#include <functional>
#include <iosfwd>

#include "stats/exact.h"
#include "stats/exact_streak.h"

namespace kd {

struct Options;

// The laws of an ExactDay, one by one, with their JSON keys and captions.
struct ExactFigure {
    const char* key;      // JSON and CSV
    const char* caption;  // text
    Law ExactDay::*law;
};
inline constexpr ExactFigure kExactFigures[] = {
    {"final_points", "final points", &ExactDay::finalPoints},
    {"deepest_fall", "deepest fall", &ExactDay::deepestFall},
    {"longest_drought", "longest drought", &ExactDay::longestDrought},
    {"jackpots", "jackpots", &ExactDay::jackpots},
    {"pc_jackpots", "pc jackpots", &ExactDay::pcJackpots},
};

// The laws of streaks and spins (StreakLaws), per first hit or per jackpot,
// not cut by the day's end, and the first hits of the day.
struct StreakFigure {
    const char* key;      // JSON and CSV
    const char* caption;  // text
    Law StreakLaws::*law;
};
inline constexpr StreakFigure kStreakFigures[] = {
    {"streak", "streak (jackpots per first hit)", &StreakLaws::jackpots},
    {"streak_points", "points paid per streak", &StreakLaws::points},
    {"streak_pc_games", "pc games per streak", &StreakLaws::pcGames},
    {"first_spins", "spins to the first jackpot", &StreakLaws::firstSpins},
    {"between", "spins between jackpots", &StreakLaws::between},
};

// {"mean": …, "sd": …, "q1": …, …, "q99": …}; a null sd when there is none.
void writeFiguresJson(std::ostream& out, double mean, double sd, bool hasSd, const double* quantiles);
// "games", "ahead" and one object per figure, without the braces around them:
// the shape the study's summary has too.
void writeExactJson(std::ostream& out, const ExactDay& day);
// ,"first_hits":{…},"streak":{…, "continuation": …},"between":{…}, …: the
// streak laws and the day's first hits.
void writeStreakJson(std::ostream& out, const Law& firstHits);

using ExactPlotWriter = std::function<bool(const ExactDay&, std::ostream& out)>;

// kd --exact N [--json] [--csv FILE] [--plot FILE.png]: returns the exit status.
int exact(const Options& options, std::ostream& out, std::ostream& err, const ExactPlotWriter& plot,
          const std::atomic<bool>& stop);

}  // namespace kd
