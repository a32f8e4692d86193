#pragma once
// Gentle on the eyes: how a face shows the title lights when its user asks
// for less motion. A presentation filter: the machine's timeline, draws and
// window model are untouched; only what a face paints changes. While the
// all-flash runs (all seven title labels swapped together every 100 ms of
// machine time: 5 flashes a second at x1, 40 at x8) the title holds lit; the
// chase (one label lit, moving every 700 ms), the background change and
// everything else show as the machine sets them.
#include <cstddef>

#include "machine/machine.h"

namespace kd {

// True while the machine runs the title's all-flash (from a reach until the
// next game starts).
bool titleFlashing(const Machine& m);

// The colour a face paints for title label `k` (0..6), gentle on or off.
Color shownTitleColor(const Machine& m, std::size_t k, bool gentle);

}  // namespace kd
