#pragma once
#include "app/simulate.h"
#include "app/exact.h"
#include "app/study.h"

namespace kd {
// Renders the slump graph and the spins between jackpots (with the curve the
// odds predict) as a PNG into `out`, without a display. Needs a
// QGuiApplication. The caller's output layer owns the file.
bool writePlot(const PlotData& data, std::ostream& out);
// Histograms of a study's final points, deepest falls, longest droughts and
// first hits, each with the runs its exact law expects per bar, and of its
// streaks and spins between jackpots with theirs, as a PNG into `out`.
bool writeStudyPlot(const StudyPlotData& data, std::ostream& out);
// The exact laws of a day, one panel each, as a PNG into `out`.
bool writeExactPlot(const ExactDay& day, std::ostream& out);
// Before the QGuiApplication of a plot: the toolkit's messages stay off the
// terminal (kd says its own line); a fatal one ends kd with that line, its
// temporaries removed, status 4.
void quietPlotMessages();
}
