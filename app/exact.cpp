/*
 * Prints the exact laws of a day of N games as text or JSON and writes them as CSV. exact() opens
 * the outputs, works out the day, the first hits and the quit rule in that order, and formats only
 * when all that was asked for is there. The tables kExactFigures and kStreakFigures pair names
 * with pointers to Law members, so the three formats walk the same laws in the same order.
 * figuresOf() reduces a law to mean, sd and quantiles; the streak laws do not depend on N. LawBins
 * and massPerBin() gather a law into bars.
 */
#include "app/exact.h"

#include <cmath>
#include <iomanip>
#include <ostream>

#include "app/options.h"
#include "app/report_outputs.h"
#include "sim/exit_status.h"

namespace kd {

// `quantiles` must point to kQuantiles.size() values, in the order of kQuantiles.
void writeFiguresJson(JsonWriter& j, double mean, double sd, bool hasSd, const double* quantiles) {
    j.member("mean", mean).key("sd");
    if (hasSd)
        j.number(sd);
    else
        j.null();
    // The name is the quantile in whole percent, so 0.25 gives q25. It is rounded because 0.29 *
    // 100 comes out just below 29 in floating point and truncation would make it 28.
    for (std::size_t k = 0; k < kQuantiles.size(); ++k)
        j.member("q" + std::to_string(std::lround(kQuantiles[k] * 100)), quantiles[k]);
}

void writeExactJson(JsonWriter& j, const ExactDay& day) {
    // Where "ahead" rounds to 1, "behind" keeps the chance left (at 0 points or below).
    j.member("games", day.games).member("ahead", day.ahead).member("behind", day.finalPoints.cdf(0));
    for (const ExactFigure& f : kExactFigures) {
        const LawFigures s = figuresOf(day.*f.law);
        // writeFiguresJson() takes doubles, so the integer quantiles are converted; up to 2^53
        // they stay exact.
        double q[kQuantiles.size()];
        for (std::size_t k = 0; k < kQuantiles.size(); ++k) q[k] = static_cast<double>(s.q[k]);
        j.key(f.key).beginObject();
        writeFiguresJson(j, s.mean, s.sd, true, q);
        j.endObject();
    }
}

namespace {

// Writes a complete object as a value, so the caller must have written its key first. A null
// `extraKey` leaves the extra member out.
void writeLawJson(JsonWriter& j, const Law& law, const char* extraKey = nullptr, double extra = 0) {
    const LawFigures s = figuresOf(law);
    j.beginObject().member("mean", s.mean).member("sd", s.sd);
    if (extraKey) j.member(extraKey, extra);
    for (std::size_t k = 0; k < kQuantiles.size(); ++k)
        j.member("q" + std::to_string(std::lround(kQuantiles[k] * 100)), s.q[k]);
    j.endObject();
}

}  // namespace

void writeStreakJson(JsonWriter& j, const Law& firstHits) {
    const StreakLaws& laws = streakLaws();
    j.key("first_hits");
    writeLawJson(j, firstHits);
    for (const StreakFigure& f : kStreakFigures) {
        j.key(f.key);
        // Comparing the member pointers finds the one row, jackpots per streak, that also carries
        // the continuation rate.
        if (f.law == &StreakLaws::jackpots)
            writeLawJson(j, laws.*f.law, "continuation", laws.continuation);
        else
            writeLawJson(j, laws.*f.law);
    }
}

namespace {

void writeQuitJson(JsonWriter& j, const QuitDay& q) {
    j.key("quit").beginObject();
    if (q.rule.win) j.member("at_win", *q.rule.win);
    // The loss bound is held as a positive amount and gets its sign back here: +500,-300 is
    // written as at_win 500 and at_loss -300.
    if (q.rule.loss) j.member("at_loss", -*q.rule.loss);
    j.member("win", q.win).member("loss", q.loss).member("cap", q.atCap).member("games", q.games);
    j.member("points", q.points).key("points_law");
    writeLawJson(j, q.pointsAtEnd);
    j.endObject();
}

// Relies on the std::fixed that printText() leaves set on `out`. Without it a precision of 1 would
// mean one significant digit, so it has to be called after printText().
void printStreakText(std::ostream& out, const Law& firstHits) {
    const StreakLaws& laws = streakLaws();
    out << std::setprecision(1)
        << "per first hit (初当たり, a jackpot in normal mode) and per jackpot, not cut by the day's end:\n";
    auto row = [&](const char* caption, const Law& law) {
        const LawFigures s = figuresOf(law);
        out << std::left << std::setw(32) << caption << std::right << std::setw(10) << s.mean << std::setw(10) << s.sd;
        for (std::int64_t q : s.q) out << std::setw(8) << q;
        out << '\n';
    };
    row("first hits in the day", firstHits);
    for (const StreakFigure& f : kStreakFigures) row(f.caption, laws.*f.law);
    out << std::setprecision(2) << "continuation: " << laws.continuation * 100 << " % of jackpots lead to another; ";
    out << "streak of at least 2: " << streakAtLeast(2) * 100 << " %, 3: " << streakAtLeast(3) * 100 << " %, 5: "
        << streakAtLeast(5) * 100 << " %, 10: " << streakAtLeast(10) * 100 << " %\n";
}

void printQuitText(std::ostream& out, const QuitDay& q) {
    out << "quit rule:";
    if (q.rule.win) out << " quit at +" << *q.rule.win;
    if (q.rule.win && q.rule.loss) out << " or";
    if (q.rule.loss) out << " at -" << *q.rule.loss;
    out << " points, at most " << q.cap << " games\n";
    out << std::setprecision(4) << "  ends at the win bound: " << q.win * 100 << " %, at the loss bound: " << q.loss * 100
        << " %, at the cap: " << q.atCap * 100 << " %\n";
    out << std::setprecision(1) << "  expected games: " << q.games << ", expected points at the end: " << q.points
        << '\n';
}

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
    // The chance to end at 0 points or below. With four decimals a value of 3e-7 would show as
    // 100.0000 % ahead, so below 1e-6 the small chance itself is printed in scientific notation,
    // and fixed is restored for what follows.
    const double behind = day.finalPoints.cdf(0);
    if (behind < 1e-6)
        out << std::scientific << std::setprecision(2) << "ahead at the end: all days but a chance of " << behind
            << " (behind: " << behind << ")\n" << std::fixed;
    else
        out << std::setprecision(4) << "ahead at the end: " << day.ahead * 100 << " % of days\n";
}

void writeLawCsv(std::ostream& out, const char* key, const Law& law) {
    const double bound = csvBound(law);
    // `beyond` starts with the chance the law itself has lost and collects each value left out
    // below. `cdf` adds up the listed rows only: chances 0.6, 1e-20 and 0.4 give cdf 0.6 and 1,
    // and the 1e-20 goes to the last row.
    long double cdf = 0, beyond = law.lost;
    for (std::size_t k = 0; k < law.pmf.size(); ++k) {
        if (law.pmf[k] < bound) {
            beyond += law.pmf[k];
            continue;
        }
        cdf += law.pmf[k];
        // Index k stands for the value lo + k. The cdf is capped because rounding can carry the
        // sum slightly over 1.
        out << key << ',' << law.lo + static_cast<std::int64_t>(k) << ',' << law.pmf[k] << ','
            << static_cast<double>(std::min<long double>(cdf, 1)) << '\n';
    }
    out << key << ",beyond," << static_cast<double>(beyond) << ",1\n";
}

}  // namespace

// The width is span / 40 rounded up, which keeps the bars to 40 at most. From 0 to 99 the span is
// 100, the width 139 / 40 = 3 and the count 102 / 3 = 34. A range with `to` below `from` counts as
// one value in one bar.
LawBins::LawBins(std::int64_t from, std::int64_t to) : lo(from) {
    const std::int64_t span = std::max<std::int64_t>(to - from + 1, 1);
    width = (span + 39) / 40;
    count = static_cast<int>((span + width - 1) / width);
}

int LawBins::of(std::int64_t v) const {
    // Tested before the division, which truncates toward zero and would put values just below `lo`
    // into bar 0.
    if (v < lo) return -1;
    const std::int64_t b = (v - lo) / width;
    // Compared as 64 bits first; only a bar number known to be in range is narrowed to int.
    return b < count ? static_cast<int>(b) : -1;
}

std::vector<double> massPerBin(const LawBins& bins, const Law& law) {
    std::vector<double> m(static_cast<std::size_t>(bins.count), 0);
    for (std::size_t k = 0; k < law.pmf.size(); ++k)
        if (const int b = bins.of(law.lo + static_cast<std::int64_t>(k)); b >= 0) m[static_cast<std::size_t>(b)] += law.pmf[k];
    return m;
}

double csvBound(const Law& law) { return std::max(kCsvBound, law.lost); }

void writeExactCsv(std::ostream& out, const ExactDay& day, const Law& firstHits, const QuitDay* quit) {
    // 17 significant digits are enough for a double to be read back unchanged.
    out << "law,value,probability,cdf\n" << std::setprecision(17);
    for (const ExactFigure& f : kExactFigures) writeLawCsv(out, f.key, day.*f.law);
    writeLawCsv(out, "first_hits", firstHits);
    for (const StreakFigure& f : kStreakFigures) writeLawCsv(out, f.key, streakLaws().*f.law);
    if (quit) writeLawCsv(out, "quit_points", quit->pointsAtEnd);
}

int exact(const Options& o, std::ostream& out, std::ostream& err, const ExactPlotWriter& plot,
          const std::atomic<bool>& stop) {
    // Refused before any output is opened or any law worked out.
    if (!ReportOutputs::plotAvailable(o.plot.has_value(), static_cast<bool>(plot), err)) return kExitUsage;
    ReportOutputs outputs(out, err);
    std::ostream* csv = outputs.add("--csv", o.csv);
    std::ostream* png = outputs.add("--plot", o.plot);
    if (!outputs.open()) return outputs.refused();
    // An empty result means the work was stopped, and each later step is skipped once one is
    // empty.
    const std::optional<ExactDay> day = exactDay(*o.exact, &stop);
    const std::optional<Law> firstHits = day ? firstHitsLaw(*o.exact, &stop) : std::nullopt;
    const std::optional<QuitDay> quit = firstHits && o.quitAt ? quitDay(*o.exact, *o.quitAt, &stop) : std::nullopt;
    // An empty `quit` counts as stopped only if a quit rule was given.
    if (!day || !firstHits || (o.quitAt && !quit)) {
        outputs.abandon();
        return kExitInterrupted;
    }
    if (csv) writeExactCsv(*csv, *day, *firstHits, quit ? &*quit : nullptr);
    if (png && !plot(*day, *png)) return outputs.plotFailed();
    // The CSV and the plot are finished before anything is printed, so if either fails there is no
    // report on `out`.
    if (!outputs.finishFiles()) return outputs.writeFailed();
    if (o.json) {
        // Ten significant digits: chances far into the tails stay readable.
        JsonWriter j(10);
        // The writers below add members to this one open object.
        j.beginObject();
        writeExactJson(j, *day);
        writeStreakJson(j, *firstHits);
        if (quit) writeQuitJson(j, *quit);
        j.endObject();
        out << j.text() << '\n';
    } else {
        printText(out, *day);
        printStreakText(out, *firstHits);
        if (quit) printQuitText(out, *quit);
    }
    return outputs.commit(kExitOk);
}

}  // namespace kd
