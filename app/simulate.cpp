/*
 * Plays one session without a window and reports it as a trace, a CSV, a plot and, on stdout, a
 * closing board or JSON line. The outputs are opened before the machine starts; while runGames
 * drives it, the GameLog callback feeds the CSV and the plot data, and onTick feeds the trace.
 * After the run the order is fixed: draw the plot, finish the files, write stdout, then commit. A
 * step that fails ends the run through ReportOutputs, which picks the exit status.
 */
#include "app/simulate.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <limits>

#include "stats/game_log.h"
#include "app/options.h"
#include "app/report_outputs.h"
#include "sim/json.h"
#include "sim/seed.h"
#include "sim/session.h"
#include "model/board.h"

namespace kd {

namespace {

void printJson(std::ostream& out, const Window& w, const RunStats& st, std::uint64_t seed, double wallMs) {
    struct Key {
        const char* name;
        int row;
    };
    static constexpr Key keys[] = {
        {"points", row::Points},           {"total_spins", row::TotalSpins},
        {"spins_since_jackpot", row::CurrentSpins}, {"pc_hits", row::PcHits},
        {"relotteries", row::Relotteries}, {"ordinary_hits", row::OrdinaryHits},
        {"normal_hits", row::NormalHits},  {"normal_misses", row::NormalMisses},
        {"super_hits", row::SuperHits},    {"super_misses", row::SuperMisses},
        {"group_hits", row::GroupHits},    {"group_misses", row::GroupMisses},
        {"premium_lamp", row::PremiumLamp}, {"premium_ring", row::PremiumRing},
    };
    JsonWriter j;
    j.beginObject();
    for (const Key& k : keys) j.member(k.name, count(w, k.row));
    j.member("virtual_ms", st.virtualMs).member("reaches", st.reaches).member("pc_mode_games", st.pcModeGames);
    // Adding 0.5 before the cast rounds to the nearest millisecond: 12.6 becomes 13, where the
    // bare cast would give 12.
    j.member("seed", seed).member("wall_ms", static_cast<std::int64_t>(wallMs + 0.5)).endObject();
    out << j.text() << '\n';
}

void printBoard(std::ostream& out, const Window& w, const RunStats& st, std::uint64_t seed) {
    // The board's rows in the order the window shows them, caption then value.
    static constexpr int rows[][2] = {{20, 21}, {0, 10}, {7, 11}, {8, 12}, {22, 23}, {9, 13}, {1, 14},
                                      {2, 15},  {3, 16}, {4, 17}, {5, 18}, {6, 19}, {24, 25}, {26, 27}};
    // The second index of a pair is printed first: {0, 10} writes Date1[10], a tab, then Date1[0].
    for (const auto& r : rows) out << w.Date1[r[1]].text << '\t' << w.Date1[r[0]].text << '\n';
    out << st.virtualMs << "\tms (virtual)\n" << st.reaches << "\treaches\n"
        << st.pcModeGames << "\tgames in probability-change mode\nseed " << seed << '\n';
}

}  // namespace

int simulate(const Options& o, std::ostream& out, std::ostream& err, const PlotWriter& plot) {
    if (!ReportOutputs::plotAvailable(o.plot.has_value(), static_cast<bool>(plot), err)) return kExitUsage;
    // A write that failed ends the run and the program: nothing is replaced.
    ReportOutputs outputs(out, err);
    std::ostream* trace = outputs.add("--trace", o.trace);
    std::ostream* csv = outputs.add("--csv", o.csv);
    std::ostream* png = outputs.add("--plot", o.plot);
    if (!outputs.open()) return outputs.refused();
    const std::uint64_t seed = o.seed ? *o.seed : freshSeed();
    Session session(seed);
    Machine& m = session.machine();
    const Window& w = session.window();

    PlotData plotData;
    if (o.plot) {
        constexpr std::int64_t kMaxPoints = 200000;
        // A day of hours has at most a game per 3,700 ms.
        const std::int64_t most = o.hoursMs ? std::min(*o.simulate, *o.hoursMs / 3700 + 1) : *o.simulate;
        // Integer division, so the points kept can reach almost twice kMaxPoints: 399,999 games
        // give stride 1 and keep 399,999 points, while 400,000 give stride 2 and keep 200,000. The
        // floor of 1 keeps the modulo in the log callback from dividing by zero on short runs.
        plotData.stride = std::max<std::int64_t>(1, most / kMaxPoints);
    }
    // A full disk or a closed pipe is noticed within a few thousand lines,
    // and ends the run there.
    struct WriteFailed {};
    std::uint32_t lines = 0;
    // One counter serves both the trace and the CSV, and the look at the outputs comes at its
    // 4,096th line, its 8,192nd and so on. The throw travels out through runGames to the catch
    // below.
    auto checkOutputs = [&] {
        if (++lines % 4096 == 0 && outputs.failed()) throw WriteFailed{};
    };
    if (csv) *csv << csvHeader() << '\n';
    GameLog log([&](const GameRecord& g) {
        if (csv) {
            checkOutputs();
            *csv << csvRow(g) << '\n';
        }
        if (o.plot) {
            // The stride thins the points but not the gaps: a jackpot's spins are kept whichever
            // game it falls on.
            if (g.number % plotData.stride == 0) plotData.points.push_back(g.points);
            if (g.jackpot != Jackpot::None) plotData.gaps.push_back(g.spinsAtHit);
        }
    }, [&] { return m.now() - m.startedAt(); });

    // A trace alone needs no game records, so the log is attached just for the CSV or the plot.
    if (o.csv || o.plot) m.listen(log);
    std::function<void(Stage)> onTick;
    std::string line;
    if (trace)
        onTick = [&](Stage s) {
            // The string is reused from tick to tick, so clearing it keeps its storage and spares
            // an allocation per line.
            line.clear();
            appendTraceLine(line, m.now(), s);
            *trace << line;
            checkOutputs();
        };
    const auto t0 = std::chrono::steady_clock::now();
    m.clickStart();
    RunStats st;
    try {
        st = runGames(m, *o.simulate, onTick, o.hoursMs.value_or(kNoTimeLimit));
    } catch (const WriteFailed&) {
        outputs.finishFiles();  // names the failed output
        return outputs.writeFailed();
    }
    const double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (st.stalled) {
        // What was written up to the stall is whole, and is what shows the stall.
        if (!outputs.replaceFiles()) return outputs.writeFailed();
        err << "kd: machine stalled at " << st.stalledAt << " ms after "
            << (st.stalledAfter ? name(*st.stalledAfter) : std::string_view("Start")) << '\n';
        return kExitStalled;
    }
    if (png && !plot(plotData, *png)) return outputs.plotFailed();
    if (!outputs.finishFiles()) return outputs.writeFailed();
    if (o.json)
        printJson(out, w, st, seed, wallMs);
    else
        printBoard(out, w, st, seed);
    // Pushes out what the stream still holds, so that the check of stdout inside commit covers the
    // whole report.
    out.flush();
    return outputs.commit(kExitOk);
}

}  // namespace kd
