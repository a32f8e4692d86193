#pragma once
#include "app/simulate.h"
#include "app/study.h"

namespace kd {
// Renders the slump graph and the spins between jackpots (with the curve the
// odds predict) as a PNG into `out`, without a display. Needs a
// QGuiApplication. The caller's output layer owns the file.
bool writePlot(const PlotData& data, std::ostream& out);
// Histograms of a study's final points (with the normal curve of the exact
// mean and standard deviation) and of its deepest falls, as a PNG into `out`.
bool writeStudyPlot(const StudyPlotData& data, std::ostream& out);
}
