#pragma once
#include "app/simulate.h"

namespace kd {
// Renders the slump graph and the spins between jackpots (with the curve the
// odds predict) as a PNG into `out`, without a display. Needs a
// QGuiApplication. The caller's output layer owns the file.
bool writePlot(const PlotData& data, std::ostream& out);
}
