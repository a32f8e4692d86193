#include "app/simulate.h"

#include <chrono>
#include <fstream>
#include <iostream>
#include <limits>

#include "app/options.h"
#include "ui/board.h"

namespace kd {

RunStats runGames(Machine& m, std::int64_t games, const std::function<void(Stage)>& onTick) {
    RunStats st;
    Scheduler& t = m.timers();
    auto handler = [&](Stage s) {
        if (s == Stage::Timer8) {
            ++st.games;
            if (m.pcMode()) ++st.pcModeGames;
        }
        m(s);
        if (s == Stage::Timer5 && t.enabled(Stage::Timer7)) ++st.reaches;
    };
    for (;;) {
        const auto ev = t.next();
        if (ev && ev->stage == Stage::Timer8 && st.games == games) {
            st.virtualMs = ev->due;
            return st;
        }
        const Scheduler::Progress& p = t.lastProgress();
        if (!ev || ev->due - p.at > kStallMs) {
            st.stalled = true;
            st.stalledAt = p.at;
            st.stalledAfter = p.stage;
            st.virtualMs = t.now();
            return st;
        }
        const std::uint64_t before = t.ticks();
        t.runNext(std::numeric_limits<Millis>::max(), handler);
        if (onTick && t.ticks() != before) onTick(ev->stage);  // idle poll checks left out
    }
}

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
    out << '{';
    for (const Key& k : keys) out << '"' << k.name << "\":" << count(w, k.row) << ',';
    out << "\"virtual_ms\":" << st.virtualMs << ",\"reaches\":" << st.reaches
        << ",\"pc_mode_games\":" << st.pcModeGames << ",\"seed\":" << seed
        << ",\"wall_ms\":" << static_cast<std::int64_t>(wallMs + 0.5) << "}\n";
}

void printBoard(std::ostream& out, const Window& w, const RunStats& st, std::uint64_t seed) {
    // The board's rows in the order the window shows them, caption then value.
    static constexpr int rows[][2] = {{20, 21}, {0, 10}, {7, 11}, {8, 12}, {22, 23}, {9, 13}, {1, 14},
                                      {2, 15},  {3, 16}, {4, 17}, {5, 18}, {6, 19}, {24, 25}, {26, 27}};
    for (const auto& r : rows) out << w.Date1[r[1]].text << '\t' << w.Date1[r[0]].text << '\n';
    out << st.virtualMs << "\tms (virtual)\n" << st.reaches << "\treaches\n"
        << st.pcModeGames << "\tgames in probability-change mode\nseed " << seed << '\n';
}

}  // namespace

int simulate(const Options& o, std::ostream& out, std::ostream& err) {
    std::ofstream trace;
    if (o.trace) {
        trace.open(*o.trace, std::ios::out | std::ios::trunc);
        if (!trace) {
            err << "kd: cannot write trace file '" << *o.trace << "'; " << usage() << '\n';
            return 2;
        }
    }
    const std::uint64_t seed = o.seed ? *o.seed : SeededRandom::freshSeed();
    Window w;
    SeededRandom random(seed);
    SilentCues cues;
    Machine m(w, random, cues);
    const auto t0 = std::chrono::steady_clock::now();
    m.clickStart();
    std::function<void(Stage)> onTick;
    if (o.trace) onTick = [&](Stage s) { trace << m.now() << ' ' << name(s) << '\n'; };
    const RunStats st = runGames(m, *o.simulate, onTick);
    const double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (o.trace) trace.flush();
    if (st.stalled) {
        err << "kd: machine stalled at " << st.stalledAt << " ms after "
            << (st.stalledAfter ? name(*st.stalledAfter) : std::string_view("Start")) << '\n';
        return 3;
    }
    if (o.json)
        printJson(out, w, st, seed, wallMs);
    else
        printBoard(out, w, st, seed);
    return 0;
}

}  // namespace kd
