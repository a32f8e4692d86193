#include "app/exact.h"

#include <cmath>
#include <iomanip>
#include <ostream>

#include "app/options.h"
#include "app/report_outputs.h"
#include "sim/exit_status.h"

namespace kd {

void writeFiguresJson(std::ostream& out, double mean, double sd, bool hasSd, const double* quantiles) {
    out << "{\"mean\":" << mean << ",\"sd\":";
    if (hasSd)
        out << sd;
    else
        out << "null";
    for (std::size_t k = 0; k < kQuantiles.size(); ++k)
        out << ",\"q" << std::lround(kQuantiles[k] * 100) << "\":" << quantiles[k];
    out << '}';
}

void writeExactJson(std::ostream& out, const ExactDay& day) {
    out << "\"games\":" << day.games << ",\"ahead\":" << day.ahead;
    for (const ExactFigure& f : kExactFigures) {
        const LawFigures s = figuresOf(day.*f.law);
        double q[kQuantiles.size()];
        for (std::size_t k = 0; k < kQuantiles.size(); ++k) q[k] = static_cast<double>(s.q[k]);
        out << ",\"" << f.key << "\":";
        writeFiguresJson(out, s.mean, s.sd, true, q);
    }
}

namespace {

void printText(std::ostream& out, const ExactDay& day) {
    out << "exact law of a day of " << day.games << " games from Start (quantile q: the smallest value whose CDF >= q)\n";
    out << std::fixed << std::setprecision(1);
    out << std::left << std::setw(16) << "" << std::right << std::setw(10) << "mean" << std::setw(10) << "sd";
    for (double q : kQuantiles) out << std::setw(7) << std::lround(q * 100) << '%';
    out << '\n';
    for (const ExactFigure& f : kExactFigures) {
        const LawFigures s = figuresOf(day.*f.law);
        out << std::left << std::setw(16) << f.caption << std::right << std::setw(10) << s.mean << std::setw(10) << s.sd;
        for (std::int64_t q : s.q) out << std::setw(8) << q;
        out << '\n';
    }
    out << std::setprecision(4) << "ahead at the end: " << day.ahead * 100 << " % of days\n";
}

// One row per value of each law: its chance and its CDF.
void writeCsv(std::ostream& out, const ExactDay& day) {
    out << "law,value,probability,cdf\n" << std::setprecision(17);
    for (const ExactFigure& f : kExactFigures) {
        const Law& law = day.*f.law;
        long double cdf = 0;
        for (std::size_t k = 0; k < law.pmf.size(); ++k) {
            cdf += law.pmf[k];
            out << f.key << ',' << law.lo + static_cast<std::int64_t>(k) << ',' << law.pmf[k] << ','
                << static_cast<double>(std::min<long double>(cdf, 1)) << '\n';
        }
    }
}

}  // namespace

int exact(const Options& o, std::ostream& out, std::ostream& err, const ExactPlotWriter& plot,
          const std::atomic<bool>& stop) {
    if (!ReportOutputs::plotAvailable(o.plot.has_value(), static_cast<bool>(plot), err)) return kExitUsage;
    ReportOutputs outputs(out, err);
    std::ostream* csv = outputs.add("--csv", o.csv);
    std::ostream* png = outputs.add("--plot", o.plot);
    if (!outputs.open()) return outputs.refused();
    const std::optional<ExactDay> day = exactDay(*o.exact, &stop);
    if (!day) {
        outputs.abandon();
        return kExitInterrupted;
    }
    if (csv) writeCsv(*csv, *day);
    if (png && !plot(*day, *png)) return outputs.plotFailed();
    if (!outputs.finishFiles()) return outputs.writeFailed();
    if (o.json) {
        out << std::setprecision(10) << '{';
        writeExactJson(out, *day);
        out << "}\n";
    } else {
        printText(out, *day);
    }
    return outputs.commit(kExitOk);
}

}  // namespace kd
