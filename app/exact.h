#pragma once
// kd --exact N: the exact law of a day of N games, printed, as CSV and drawn.
#include <atomic>
#include <functional>
#include <iosfwd>
#include <vector>

#include "sim/json.h"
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

// The members "mean", "sd", "q1", …, "q99" of the object `j` has open; a
// null sd when there is none.
void writeFiguresJson(JsonWriter& j, double mean, double sd, bool hasSd, const double* quantiles);
// "games", "ahead", "behind" and one object per figure, as members of the
// object `j` has open: the shape the study's summary has too.
void writeExactJson(JsonWriter& j, const ExactDay& day);
// "first_hits":{…},"streak":{…, "continuation": …},"between":{…}, …: the
// streak laws and the day's first hits, as members of the open object.
void writeStreakJson(JsonWriter& j, const Law& firstHits);

// The bars of a plot over the integers lo … hi: at most 40, each a whole
// number of values, the same for every bar (the last may reach past hi).
struct LawBins {
    std::int64_t lo = 0, width = 1;
    int count = 1;
    LawBins(std::int64_t from, std::int64_t to);
    // The bar of v, or -1 outside them.
    int of(std::int64_t v) const;
    double edge(double b) const { return static_cast<double>(lo) + b * static_cast<double>(width); }
};
// The chance of a law in each bar; what lies outside the bars is in none.
std::vector<double> massPerBin(const LawBins& bins, const Law& law);

// A law's CSV rows list the values whose chance is at least this bound, or
// the law's own error bound (Law::lost) if that is larger; one "beyond" row
// holds the rest, so no row is FFT noise or an unreachable value.
inline constexpr double kCsvBound = 1e-14;
double csvBound(const Law& law);
// law,value,probability,cdf: the day's laws, the streak laws, the first
// hits and with a quit rule the points at quitting.
void writeExactCsv(std::ostream& out, const ExactDay& day, const Law& firstHits, const QuitDay* quit);

using ExactPlotWriter = std::function<bool(const ExactDay&, std::ostream& out)>;

// kd --exact N [--json] [--csv FILE] [--plot FILE.png]: returns the exit status.
int exact(const Options& options, std::ostream& out, std::ostream& err, const ExactPlotWriter& plot,
          const std::atomic<bool>& stop);

}  // namespace kd
