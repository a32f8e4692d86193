#pragma once
// Headless runs: the machine's own stages on a virtual clock run flat out,
// no window, no sound.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "sim/run.h"

namespace kd {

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
// kd --simulate: returns the exit status (sim/exit_status.h). `plot` renders
// --plot (the program gives one; without it --plot is refused). When `out`
// writes through an FdBuf, its failures count like those of the files.
int simulate(const Options& options, std::ostream& out, std::ostream& err, const PlotWriter& plot = {});

}  // namespace kd
