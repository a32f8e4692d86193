#pragma once
#include "app/simulate.h"

namespace kd {
// Renders the slump graph and the spins between jackpots (with the curve the
// odds predict) into a PNG, without a display. Needs a QGuiApplication.
bool writePlot(const PlotData& data, const std::string& file);
}
