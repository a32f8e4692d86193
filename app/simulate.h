#pragma once
// Headless runs: the machine's own stages on a virtual clock run flat out,
// no window, no sound.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "machine/machine.h"

namespace kd {

// A game that has not reached its next start after this much virtual time
// has stalled: the longest show (reach, revival, re-lottery, jackpot) takes
// under 30 s.
inline constexpr Millis kStallMs = 60000;

struct RunStats {
    std::int64_t games = 0;
    std::int64_t reaches = 0;        // reaches that Timer5 found
    std::int64_t pcModeGames = 0;    // games started in probability-change mode
    Millis virtualMs = 0;            // when Timer8 would start the next game
    bool stalled = false;
    Millis stalledAt = 0;
    std::optional<Stage> stalledAfter;
};

// Runs `machine` (already started) until Timer8 is about to start game
// games+1. `onTick` sees every tick that did something, after its handler.
RunStats runGames(Machine& machine, std::int64_t games,
                  const std::function<void(Stage)>& onTick = {});

// What --plot draws: the points after every `stride`-th game, and the spins
// between jackpots.
struct PlotData {
    std::int64_t stride = 1;
    std::vector<std::int64_t> points;
    std::vector<std::int64_t> gaps;
};
// Draws the plot as a PNG into `out`; false if it could not be drawn.
using PlotWriter = std::function<bool(const PlotData&, std::ostream& out)>;

struct Options;
// kd --simulate: returns the exit status (app/outputs.h). `plot` renders
// --plot (the program gives one; without it --plot is refused). When `out`
// writes through an FdBuf, its failures count like those of the files.
int simulate(const Options& options, std::ostream& out, std::ostream& err, const PlotWriter& plot = {});

}  // namespace kd
