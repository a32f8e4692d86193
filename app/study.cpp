#include "app/study.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <iomanip>
#include <mutex>
#include <ostream>
#include <sstream>
#include <thread>

#include "app/options.h"
#include "sim/atomic_file.h"
#include "sim/seed.h"
#include "sim/session.h"
#include "app/simulate.h"
#include "sim/progress.h"

namespace kd {

namespace {
// Games between looks at the stop flag: a Ctrl-C is seen within milliseconds.
constexpr std::int64_t kChunk = 1000;
}  // namespace

PlayedRun playRun(std::int64_t games, std::uint64_t seed, std::int64_t run, const std::atomic<bool>& stop) {
    PlayedRun p;
    p.result.run = run;
    p.result.seed = studySeed(seed, run);
    Session session(p.result.seed);
    Machine& m = session.machine();
    RunTally tally;
    m.listen(tally);
    m.clickStart();
    // Stopping where the next game would start and going on from there plays
    // the very same run as one call for all the games.
    for (std::int64_t played = 0; played < games;) {
        if (stop.load(std::memory_order_relaxed)) return p;
        const RunStats st = runGames(m, std::min(kChunk, games - played));
        if (st.stalled) {
            p.stalled = true;
            return p;
        }
        played += st.games;
    }
    const RunResult r = tally.result();
    p.result.finalPoints = r.finalPoints;
    p.result.jackpots = r.jackpots;
    p.result.pcJackpots = r.pcJackpots;
    p.result.deepestFall = r.deepestFall;
    p.result.longestDrought = r.longestDrought;
    p.finished = true;
    return p;
}

StudyResults runStudy(std::int64_t games, std::int64_t runs, int jobs, std::uint64_t seed,
                      const std::atomic<bool>& stop, const std::function<void(std::int64_t)>& progress) {
    std::vector<PlayedRun> played(static_cast<std::size_t>(runs));
    std::atomic<std::int64_t> next{0}, done{0};
    std::atomic<bool> stalled{false};
    std::mutex mu;
    std::condition_variable cv;
    int working = std::max(1, static_cast<int>(std::min<std::int64_t>(jobs, runs)));
    auto worker = [&] {
        for (;;) {
            const std::int64_t i = next.fetch_add(1);
            if (i >= runs || stop.load() || stalled.load()) break;
            PlayedRun p = playRun(games, seed, i + 1, stop);
            if (p.stalled) stalled = true;
            played[static_cast<std::size_t>(i)] = std::move(p);
            if (played[static_cast<std::size_t>(i)].finished) ++done;
        }
        const std::lock_guard<std::mutex> lock(mu);
        --working;
        cv.notify_all();
    };
    std::vector<std::thread> threads;
    for (int k = working; k > 0; --k) threads.emplace_back(worker);
    {
        std::unique_lock<std::mutex> lock(mu);
        while (working > 0) {
            cv.wait_for(lock, std::chrono::milliseconds(100));
            if (progress) {
                lock.unlock();
                progress(done.load());
                lock.lock();
            }
        }
    }
    for (std::thread& t : threads) t.join();
    StudyResults res;
    res.stalled = stalled;
    for (const PlayedRun& p : played)
        if (p.finished) res.runs.push_back(p.result);
    res.partial = static_cast<std::int64_t>(res.runs.size()) < runs;
    return res;
}

namespace {

struct Column {
    const char* key;      // JSON
    const char* caption;  // text
    std::int64_t RunResult::*field;
};
constexpr Column kColumns[] = {
    {"final_points", "final points", &RunResult::finalPoints},
    {"jackpots", "jackpots", &RunResult::jackpots},
    {"pc_jackpots", "pc jackpots", &RunResult::pcJackpots},
    {"deepest_fall", "deepest fall", &RunResult::deepestFall},
    {"longest_drought", "longest drought", &RunResult::longestDrought},
};

Summary summaryOf(const std::vector<RunResult>& runs, std::int64_t RunResult::*field) {
    std::vector<double> v;
    v.reserve(runs.size());
    for (const RunResult& r : runs) v.push_back(static_cast<double>(r.*field));
    return summarize(std::move(v));
}

double aheadShare(const std::vector<RunResult>& runs) {
    if (runs.empty()) return 0;
    const auto ahead = std::count_if(runs.begin(), runs.end(), [](const RunResult& r) { return r.finalPoints > 0; });
    return static_cast<double>(ahead) / static_cast<double>(runs.size());
}

void printText(std::ostream& out, const Options& o, std::uint64_t seed, const StudyResults& res, const Exact& exact) {
    const std::int64_t runs = *o.runs;
    const auto done = static_cast<std::int64_t>(res.runs.size());
    if (res.partial) out << "PARTIAL: interrupted after " << done << " of " << runs << " runs\n";
    out << "study: " << done << " runs of " << *o.simulate << " games, seed " << seed
        << " (run i plays the seed in column 2 of --csv)\n";
    out << std::fixed << std::setprecision(1);
    out << std::left << std::setw(18) << "" << std::right;
    out << std::setw(10) << "mean" << std::setw(10) << "sd";
    for (double q : kQuantiles) out << std::setw(9) << static_cast<int>(std::lround(q * 100)) << '%';
    out << '\n';
    for (const Column& c : kColumns) {
        const Summary s = summaryOf(res.runs, c.field);
        out << std::left << std::setw(18) << c.caption << std::right << std::setw(10) << s.mean << std::setw(10) << s.sd;
        for (double q : s.q) out << std::setw(10) << q;
        out << '\n';
    }
    out << "ahead at the end: " << aheadShare(res.runs) * 100 << " % of runs\n";
    const Summary fp = summaryOf(res.runs, &RunResult::finalPoints);
    out << "final points from the odds: mean " << exact.mean << ", sd " << exact.sd;
    if (done > 1 && fp.sd > 0)
        out << " (the sampled mean is " << std::setprecision(2) << std::abs(fp.mean - exact.mean) / (fp.sd / std::sqrt(static_cast<double>(done)))
            << " standard errors away)";
    out << '\n';
}

void printJson(std::ostream& out, const Options& o, std::uint64_t seed, const StudyResults& res, const Exact& exact,
               double wallMs) {
    out << std::setprecision(10);
    out << "{\"runs\":" << *o.runs << ",\"runs_done\":" << res.runs.size() << ",\"partial\":"
        << (res.partial ? "true" : "false") << ",\"games\":" << *o.simulate << ",\"seed\":" << seed;
    for (const Column& c : kColumns) {
        const Summary s = summaryOf(res.runs, c.field);
        out << ",\"" << c.key << "\":{\"mean\":" << s.mean << ",\"sd\":" << s.sd;
        for (std::size_t k = 0; k < kQuantiles.size(); ++k)
            out << ",\"q" << std::lround(kQuantiles[k] * 100) << "\":" << s.q[k];
        out << '}';
    }
    out << ",\"ahead_share\":" << aheadShare(res.runs) << ",\"exact_final_points\":{\"mean\":" << exact.mean
        << ",\"sd\":" << exact.sd << "},\"wall_ms\":" << static_cast<std::int64_t>(wallMs + 0.5) << "}\n";
}

}  // namespace

int study(const Options& o, std::ostream& out, std::ostream& err, const StudyPlotWriter& plot,
          const std::atomic<bool>& stop, const std::function<void()>& armStop, bool progressBar) {
    if (o.plot && !plot) {
        err << "kd: --plot is not available here; " << usage() << '\n';
        return kExitUsage;
    }
    OutputSet outputs;
    outputs.addStdout(dynamic_cast<FdBuf*>(out.rdbuf()));
    std::ostream* csv = o.csv ? &outputs.add("--csv", *o.csv) : nullptr;
    std::ostream* png = o.plot ? &outputs.add("--plot", *o.plot) : nullptr;
    if (!outputs.open()) {
        err << "kd: " << outputs.error() << '\n';
        return kExitUsage;
    }
    if (armStop) armStop();
    const std::uint64_t seed = o.seed ? *o.seed : freshSeed();
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int jobs = o.jobs ? *o.jobs : cores;
    const auto t0 = std::chrono::steady_clock::now();
    StudyResults res;
    {
        // A bar on stderr, once the study has taken a second; erased at the end.
        Progress bar(err, {"study", "runs", *o.runs, 0, 1, progressBar ? Progress::terminalColumns(2) : 80},
                     progressBar);
        res = runStudy(*o.simulate, *o.runs, jobs, seed, stop, [&](std::int64_t done) { bar.update(done); });
    }
    const double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (res.stalled) {
        outputs.abandon();
        err << "kd: a run of the study stalled; play it alone with --simulate and its seed to see where\n";
        return kExitStalled;
    }
    auto writeFailed = [&] {
        outputs.abandon();
        if (outputs.brokenPipe()) return kExitBrokenPipe;
        err << "kd: " << outputs.error() << '\n';
        return kExitWriteFailed;
    };
    const Exact exact = exactFinalPoints(*o.simulate);
    if (csv) {
        *csv << "run,seed,final_points,jackpots,pc_jackpots,deepest_fall,longest_drought\n";
        for (const RunResult& r : res.runs)
            *csv << r.run << ',' << r.seed << ',' << r.finalPoints << ',' << r.jackpots << ',' << r.pcJackpots << ','
                 << r.deepestFall << ',' << r.longestDrought << '\n';
    }
    if (png) {
        StudyPlotData d;
        d.games = *o.simulate;
        d.exactMean = exact.mean;
        d.exactSd = exact.sd;
        for (const RunResult& r : res.runs) {
            d.finalPoints.push_back(r.finalPoints);
            d.deepestFall.push_back(r.deepestFall);
        }
        if (!plot(d, *png)) {
            outputs.abandon();
            err << "kd: --plot: the plot could not be drawn\n";
            return kExitWriteFailed;
        }
    }
    if (!outputs.finishFiles()) return writeFailed();
    if (o.json)
        printJson(out, o, seed, res, exact, wallMs);
    else
        printText(out, o, seed, res, exact);
    if (!outputs.checkStdout() || !outputs.commit()) return writeFailed();
    return res.partial ? 130 : kExitOk;
}

}  // namespace kd
