/*
 * Plays many runs of one length, each on a seed of its own, spreads them over threads and sets
 * their figures beside the exact laws. study() checks memory and options, arms the stop flag and
 * opens the outputs; runStudy() then hands out run numbers to workers, which call playRun() for
 * them. Results return in run order and go to the CSV, the plot, and a text table or a JSON
 * object. Workers share the stop flag, the two streak tallies and a mutex; a run that is cut short
 * is dropped whole, and the finished ones are still reported as partial.
 */
#include "app/study.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <iomanip>
#include <mutex>
#include <ostream>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

#include "app/exact.h"
#include "stats/judge.h"
#include "app/options.h"
#include "app/report_outputs.h"
#include "sim/seed.h"
#include "sim/session.h"
#include "app/simulate.h"
#include "sim/progress.h"

namespace kd {

namespace {
// Games between looks at the stop flag: a Ctrl-C is seen within milliseconds.
constexpr std::int64_t kChunk = 1000;
}  // namespace

// Plays one run on the calling thread, sharing nothing with other runs but the stop flag. `run`
// counts from 1 and its seed comes from `seed` and `run` alone, so which thread plays it makes no
// difference. `finished` is set at the very end; a stop or a stall returns before that, and the
// caller must then ignore the figures.
PlayedRun playRun(std::int64_t games, std::uint64_t seed, std::int64_t run, const std::atomic<bool>& stop,
                  Millis startBefore) {
    PlayedRun p;
    p.result.run = run;
    p.result.seed = studySeed(seed, run);
    Session session(p.result.seed);
    Machine& m = session.machine();
    RunTally tally;
    StreakTally streaks;
    m.listen(tally);
    m.listen(streaks);
    m.clickStart();
    // Stopping where the next game would start and going on from there plays
    // the very same run as one call for all the games.
    std::int64_t played = 0;
    while (played < games) {
        if (stop.load(std::memory_order_relaxed)) return p;
        // The last chunk is cut to what is left: 2,500 games are played as 1,000, 1,000 and 500.
        const std::int64_t want = std::min(kChunk, games - played);
        const RunStats st = runGames(m, want, {}, startBefore);
        if (st.stalled) {
            p.stalled = true;
            return p;
        }
        played += st.games;
        p.result.virtualMs = st.virtualMs;
        if (st.games < want) break;  // the time is up
    }
    p.result.games = played;
    // The tally is read here, before the extra games below. It stays attached to the machine, so
    // reading it later would count those games into the day.
    const RunResult r = tally.result();
    p.result.finalPoints = r.finalPoints;
    p.result.jackpots = r.jackpots;
    p.result.pcJackpots = r.pcJackpots;
    p.result.deepestFall = r.deepestFall;
    p.result.longestDrought = r.longestDrought;
    p.result.firstHits = r.firstHits;
    // The day is over; its last streak and spell play on to their end.
    streaks.dayOver();
    // These games go one at a time and without the time limit, since the day has already ended. A
    // stop seen here discards the run although its day is complete, because its streak and spell
    // would lack their true length.
    while (!streaks.settled()) {
        if (stop.load(std::memory_order_relaxed)) return p;
        if (runGames(m, 1).stalled) {
            p.stalled = true;
            return p;
        }
    }
    p.streaks = streaks.streaks();
    p.between = streaks.between();
    p.finished = true;
    return p;
}

// Plays runs 1 to `runs` on up to `jobs` threads and returns the finished ones. `progress` is
// called from the calling thread, about every 100 ms, with the number finished so far; it is not
// called when that thread has to play the runs itself. An exception in a worker is thrown again
// here once the threads have ended.
StudyResults runStudy(std::int64_t games, std::int64_t runs, int jobs, std::uint64_t seed,
                      const std::atomic<bool>& stop, const std::function<void(std::int64_t)>& progress,
                      Millis startBefore) {
    // One slot per run, sized up front and not resized while threads work. Each index belongs to a
    // single worker, so the slots are written without the lock, and the results come out in run
    // order whoever finishes first.
    std::vector<PlayedRun> played(static_cast<std::size_t>(runs));
    std::atomic<std::int64_t> next{0}, done{0};
    std::atomic<bool> stalled{false}, failed{false};
    std::exception_ptr failure;  // the first run that could not be played (out of memory)
    std::mutex mu;
    Tally streakCounts, betweenCounts;
    std::condition_variable cv;
    int working = 0;
    auto work = [&] {
        try {
            for (;;) {
                // The atomic step gives an index to one worker only. With 3 runs and 2 workers, 0,
                // 1 and 2 are played, and the workers draw 3 and 4 and leave the loop.
                const std::int64_t i = next.fetch_add(1);
                if (i >= runs || stop.load() || stalled.load() || failed.load()) break;
                PlayedRun p = playRun(games, seed, i + 1, stop, startBefore);
                // Keeps the workers from starting further runs; those already being played go on
                // to their own end.
                if (p.stalled) stalled = true;
                if (p.finished) {
                    // Counts add up the same in any order: the threads change nothing.
                    const std::lock_guard<std::mutex> lock(mu);
                    for (std::int64_t v : p.streaks) streakCounts.add(v);
                    for (std::int64_t v : p.between) betweenCounts.add(v);
                }
                p.streaks = {};
                p.between = {};
                played[static_cast<std::size_t>(i)] = std::move(p);
                if (played[static_cast<std::size_t>(i)].finished) ++done;
            }
        } catch (...) {
            const std::lock_guard<std::mutex> lock(mu);
            // An exception that left a thread's function would end the program, so the first one
            // is stored for the calling thread and later ones are dropped. The `failed` flag stops
            // the others from taking new runs.
            if (!failure) failure = std::current_exception();
            failed = true;
        }
    };
    auto worker = [&] {
        work();
        // The count goes down under the same lock the waiting thread tests it with, so the last
        // wake-up cannot slip between its test and its wait.
        const std::lock_guard<std::mutex> lock(mu);
        --working;
        cv.notify_all();
    };
    // As many threads as asked for and the system gives: a system out of
    // threads or memory for their stacks gives fewer, down to none, and then
    // the calling thread plays every run itself.
    std::vector<std::thread> threads;
    // More threads than runs would have nothing to do: 8 jobs for 3 runs start 3 threads.
    const int wanted = std::max(1, static_cast<int>(std::min<std::int64_t>(jobs, runs)));
    threads.reserve(static_cast<std::size_t>(wanted));
    for (int k = 0; k < wanted; ++k) {
        {
            const std::lock_guard<std::mutex> lock(mu);
            // Counted before the thread exists: a worker could otherwise finish and lower the
            // count before it was raised. When the thread cannot be started, the catch below takes
            // the count back.
            ++working;
        }
        try {
            threads.emplace_back(worker);
        } catch (const std::system_error&) {
            const std::lock_guard<std::mutex> lock(mu);
            --working;
            break;
        }
    }
    if (threads.empty()) {
        work();
    } else {
        std::unique_lock<std::mutex> lock(mu);
        while (working > 0) {
            // The timeout sets the pace of the progress calls, while a worker's end wakes the wait
            // sooner. The loop tests the count again, so a wake-up without cause does no harm.
            cv.wait_for(lock, std::chrono::milliseconds(100));
            if (progress) {
                // The lock is released around the callback, so that a slow terminal does not hold
                // up workers that need it to add their counts.
                lock.unlock();
                progress(done.load());
                lock.lock();
            }
        }
    }
    // Joining comes before the rethrow, since destroying a thread that is still joinable ends the
    // program. It also means that the slots, the tallies and `failure` can be read below without
    // the lock.
    for (std::thread& t : threads) t.join();
    if (failure) std::rethrow_exception(failure);
    StudyResults res;
    // With no thread started the calling thread did the work, which counts as one.
    res.threads = std::max<int>(1, static_cast<int>(threads.size()));
    res.stalled = stalled;
    for (const PlayedRun& p : played)
        if (p.finished) res.runs.push_back(p.result);
    res.partial = static_cast<std::int64_t>(res.runs.size()) < runs;
    res.streaks = std::move(streakCounts);
    res.between = std::move(betweenCounts);
    return res;
}

namespace {

// The study's figures, in the order and with the keys of kExactFigures.
constexpr std::int64_t RunResult::*kFields[] = {&RunResult::finalPoints, &RunResult::deepestFall,
                                               &RunResult::longestDrought, &RunResult::jackpots,
                                               &RunResult::pcJackpots};
// Both arrays are read with the same index, and this checks their lengths only. A figure added or
// moved in one must take the same place in the other, or runs would be judged against another
// figure's law.
static_assert(std::size(kFields) == std::size(kExactFigures));

// A figure of the runs, judged against the exact law where there is one.
Judgement judgedOf(const std::vector<RunResult>& runs, std::int64_t RunResult::*field, const Law* exact) {
    std::vector<double> v;
    v.reserve(runs.size());
    for (const RunResult& r : runs) v.push_back(static_cast<double>(r.*field));
    return judge(std::move(v), exact);
}

// Games and points per hour of virtual time, a run's own rate, over the runs.
struct PerHour {
    Summary games, points;
    // Standard errors of the two means, the sd over the square root of the number of runs; NaN
    // with fewer than two runs, which the printers show as a dash or as null.
    double gamesSe = 0, pointsSe = 0;
};
// Averages the runs' own rates, so a long run weighs no more than a short one. Runs of 1,000 games
// in one hour and 1,000 in two have rates 1,000 and 500 and a mean of 750, not the 667 that the
// totals would give.
PerHour perHourOf(const std::vector<RunResult>& runs) {
    std::vector<double> g, p;
    for (const RunResult& r : runs) {
        const double hours = static_cast<double>(r.virtualMs) / 3.6e6;
        // A run without virtual time has no rate. It is left out, and n below counts just the runs
        // kept.
        if (hours <= 0) continue;
        g.push_back(static_cast<double>(r.games) / hours);
        p.push_back(static_cast<double>(r.finalPoints) / hours);
    }
    PerHour h;
    h.games = summarize(g);
    h.points = summarize(p);
    const double n = static_cast<double>(g.size());
    h.gamesSe = g.size() > 1 ? h.games.sd / std::sqrt(n) : std::nan("");
    h.pointsSe = g.size() > 1 ? h.points.sd / std::sqrt(n) : std::nan("");
    return h;
}

// The share of runs that end above zero; a run that ends at exactly 0 is not ahead. `runs` must
// not be empty, as the division would be 0/0, and both callers test for that first.
double aheadShare(const std::vector<RunResult>& runs) {
    const auto ahead = std::count_if(runs.begin(), runs.end(), [](const RunResult& r) { return r.finalPoints > 0; });
    return static_cast<double>(ahead) / static_cast<double>(runs.size());
}

// Writes the text report. `exact` and `firstHits` may be null, and the rows that need them then
// give the runs' own figures. With no finished run the table is skipped, but the moments on the
// last line are still printed for a day counted in games.
void printText(std::ostream& out, const Options& o, std::uint64_t seed, const StudyResults& res, const Exact& moments,
               const ExactDay* exact, const Law* firstHits) {
    const std::int64_t runs = *o.runs;
    const auto done = static_cast<std::int64_t>(res.runs.size());
    if (res.partial) out << "PARTIAL: interrupted after " << done << " of " << runs << " runs\n";
    out << "study: " << done << " runs of ";
    if (o.hoursMs)
        out << static_cast<double>(*o.hoursMs) / 3.6e6 << " hours";
    else
        out << *o.simulate;
    out << (o.hoursMs ? "" : " games") << ", seed " << seed << " (run i plays the seed in column 2 of --csv)\n";
    out << std::fixed << std::setprecision(1);
    if (done == 0) {
        out << "no runs finished\n";
    } else {
        // The exact laws are left out for a day of hours, beyond kStudyExactGames, or when a Ctrl-C cut the
        // study short.
        const char* noExact = o.hoursMs                         ? " (not worked out for a day of hours)"
                              : *o.simulate <= kStudyExactGames ? " (not worked out: the study was interrupted)"
                                                                : " (not worked out for this many games)";
        out << "each figure: the runs', then the exact law's" << (exact ? "" : noExact)
            << ", then its standard error" << (exact ? " from the exact law" : " from the runs' spread")
            << "; ! marks a figure more than 4 standard errors off (a quantile: beyond the exact law of its rank "
               "among the runs, at the same chance)\n";
        if (exact && (done < kRunsToJudgeMean || done < kRunsToJudgeSd))
            out << "too few runs to judge " << (done < kRunsToJudgeMean ? "the means and sds" : "the sds") << " (they need "
                << (done < kRunsToJudgeMean ? kRunsToJudgeMean : kRunsToJudgeSd) << " and " << kRunsToJudgeSd
                << " runs); ? marks a figure not judged\n";
        out << std::left << std::setw(18) << "" << std::right << std::setw(10) << "mean" << std::setw(10) << "sd";
        // A heading is 8 wide plus the percent sign, 9 in all, the width of the quantile cells
        // below it: 0.5 is headed 50%.
        for (double q : kQuantiles) out << std::setw(8) << std::lround(q * 100) << '%';
        out << '\n';
        // The last place of a cell is kept for the mark, a blank when there is none, so marked and
        // unmarked numbers line up. A width of 10 gives the number 9 places.
        auto cell = [&](int width, double x, bool mark) {
            out << std::setw(width - 1) << x << (mark ? '!' : ' ');
        };
        // `e` numbers the figures as a Judgement does: 0 is the mean, 1 the sd, and from 2 on the
        // quantiles, hence the k + 2 below. The question mark needs an exact law that was there
        // but not used for judging; without a law the place stays blank.
        auto judgedCell = [&](int width, double x, const Judgement& j, std::size_t e) {
            out << std::setw(width - 1) << x << (j.marked[e] ? '!' : j.exact && !j.judged[e] ? '?' : ' ');
        };
        auto seCell = [&](int width, double se) {
            if (std::isnan(se))
                out << std::setw(width - 1) << "-" << ' ';
            else
                cell(width, se, false);
        };
        // A figure's three rows: the runs', the exact law's, the standard errors.
        auto rows = [&](const char* caption, const Judgement& sm, const Law* law, std::int64_t count) {
            out << std::left << std::setw(18) << caption << std::right;
            judgedCell(10, sm.s.mean, sm, 0);
            // A single value has no spread, so a dash takes the place of its sd.
            if (count > 1)
                judgedCell(10, sm.s.sd, sm, 1);
            else
                out << std::setw(10) << "-";
            for (std::size_t k = 0; k < kQuantiles.size(); ++k) judgedCell(9, sm.s.q[k], sm, k + 2);
            out << '\n';
            if (law) {
                const LawFigures e = figuresOf(*law);
                out << std::left << std::setw(18) << "  exact" << std::right;
                cell(10, e.mean, false);
                cell(10, e.sd, false);
                for (std::int64_t q : e.q) cell(9, static_cast<double>(q), false);
                out << '\n';
            }
            // With one value and no law there is nothing to take a standard error from, so the row
            // is left out.
            if (count > 1 || law) {
                out << std::left << std::setw(18) << "  standard error" << std::right;
                for (std::size_t e = 0; e < kJudgedFigures; ++e) seCell(e < 2 ? 10 : 9, sm.se[e]);
                out << '\n';
            }
        };
        for (std::size_t f = 0; f < std::size(kFields); ++f) {
            // Indexing and the dot bind tighter than ->*, so the table entry's member pointer is
            // fetched first and then applied to the day.
            const Law* law = exact ? &(exact->*kExactFigures[f].law) : nullptr;
            rows(kExactFigures[f].caption, judgedOf(res.runs, kFields[f], law), law, done);
        }
        // Printed apart from the loop because its law is worked out separately and is not a member
        // of ExactDay.
        rows("first hits", judgedOf(res.runs, &RunResult::firstHits, firstHits), firstHits, done);
        out << "streaks: " << res.streaks.n << " begun by the runs' first hits (jackpots each); spins between: "
            << res.between.n << " spells from the runs' jackpots to the next; each played on past the day's end to "
               "its own end\n";
        // These laws take no number of games, so streaks and spells are judged even for a day of
        // hours or one too long for the other laws. Their count is the number of streaks or
        // spells, not of runs.
        const StreakLaws& laws = streakLaws();
        // A streak is a jackpot or two: its figures need a second decimal.
        out << std::setprecision(2);
        if (res.streaks.n > 0) rows("streak", judge(res.streaks, laws.jackpots), &laws.jackpots, res.streaks.n);
        out << std::setprecision(1);
        if (res.between.n > 0) rows("spins between", judge(res.between, laws.between), &laws.between, res.between.n);
        const double ahead = aheadShare(res.runs);
        out << std::setprecision(2) << "ahead at the end: " << ahead * 100 << " % of runs";
        if (exact) {
            // The standard error of a share, sqrt(p(1 - p) / n). With an exact share of 0.4 and
            // 100 runs it is sqrt(0.24 / 100), about 0.049, printed as 4.90 %, and a gap of more
            // than 19.6 percentage points is marked.
            const double se = std::sqrt(exact->ahead * (1 - exact->ahead) / static_cast<double>(done));
            out << ", exact " << exact->ahead * 100 << " %, standard error " << se * 100 << " %"
                << (done >= kRunsToJudgeMean && std::abs(ahead - exact->ahead) > 4 * se ? " !" : "");
        }
        out << '\n';
        const PerHour h = perHourOf(res.runs);
        // Formats into a stream of its own and returns text, so that a NaN can become a dash in
        // the middle of the sentence.
        auto se = [&](double x) { return std::isnan(x) ? std::string("-") : (std::ostringstream() << std::fixed << std::setprecision(1) << x).str(); };
        out << std::setprecision(1) << "per hour of virtual time: " << h.games.mean << " games (standard error "
            << se(h.gamesSe) << "), " << h.points.mean << " points (standard error " << se(h.pointsSe) << ")\n";
    }
    if (!o.hoursMs)
        out << std::setprecision(1) << "final points from the odds: mean " << moments.mean << ", sd " << moments.sd
            << '\n';
}

// Writes the study as one JSON object on one line. Where the text report shows a dash or leaves
// something out, the value here is mostly null, as JSON has no way to write NaN.
void printJson(std::ostream& out, const Options& o, std::uint64_t seed, const StudyResults& res, const Exact& moments,
               const ExactDay* exact, const Law* firstHits, double wallMs) {
    out << std::setprecision(10);
    const auto done = static_cast<std::int64_t>(res.runs.size());
    out << "{\"runs\":" << *o.runs << ",\"runs_done\":" << done << ",\"partial\":"
        << (res.partial ? "true" : "false") << ",\"games\":";
    if (o.hoursMs)
        out << "null,\"hours\":" << static_cast<double>(*o.hoursMs) / 3.6e6;
    else
        out << *o.simulate;
    out << ",\"seed\":" << seed;
    // A figure's object: the values' mean, sd and quantiles, then how they are judged;
    // `count` values were judged (with `counted`, said as "count").
    auto figure = [&](const char* name, const Judgement& j, std::int64_t count, bool counted) {
        out << ",\"" << name << "\":";
        // With no values the whole figure is null and `j` is not looked at, which is why the
        // callers below may pass an empty Judgement when no run finished.
        if (count == 0) {
            out << "null";
            return;
        }
        std::ostringstream figures;
        // A new stream starts with its own default precision and does not take over that of `out`,
        // so it is set again.
        figures << std::setprecision(10);
        writeFiguresJson(figures, j.s.mean, j.s.sd, count > 1, j.s.q.data());
        std::string text = figures.str();
        text.pop_back();  // the closing brace: the judgement goes inside
        out << text;
        // Writes one object with an entry per judged figure, keyed mean, sd and then by
        // percentage, so that a quantile of 0.5 becomes q50. The quantiles start at entry 2, hence
        // the e - 2. `value` prints the entry itself.
        auto entries = [&](const char* key, auto value) {
            out << ",\"" << key << "\":{";
            for (std::size_t e = 0; e < kJudgedFigures; ++e) {
                out << (e ? "," : "") << '"'
                    << (e == 0 ? std::string("mean") : e == 1 ? std::string("sd")
                                                              : "q" + std::to_string(std::lround(kQuantiles[e - 2] * 100)))
                    << "\":";
                value(e);
            }
            out << '}';
        };
        auto number = [&](double x) {
            if (std::isnan(x))
                out << "null";
            else
                out << x;
        };
        entries("se", [&](std::size_t e) { number(j.se[e]); });
        entries("z", [&](std::size_t e) { number(j.z[e]); });
        entries("judged", [&](std::size_t e) { out << (j.judged[e] ? "true" : "false"); });
        entries("marked", [&](std::size_t e) { out << (j.marked[e] ? "true" : "false"); });
        if (counted) out << ",\"count\":" << count;
        out << '}';
    };
    for (std::size_t f = 0; f < std::size(kFields); ++f) {
        const Law* law = exact ? &(exact->*kExactFigures[f].law) : nullptr;
        figure(kExactFigures[f].key, done == 0 ? Judgement{} : judgedOf(res.runs, kFields[f], law), done, false);
    }
    figure("first_hits", done == 0 ? Judgement{} : judgedOf(res.runs, &RunResult::firstHits, firstHits), done, false);
    const StreakLaws& laws = streakLaws();
    figure("streak", judge(res.streaks, laws.jackpots), res.streaks.n, true);
    figure("between", judge(res.between, laws.between), res.between.n, true);
    out << ",\"ahead_share\":";
    if (done == 0)
        out << "null";
    else
        out << aheadShare(res.runs);
    // Unlike the figures above, per_hour is left out altogether when no run finished, so a reader
    // must allow for the key being absent.
    if (done > 0) {
        const PerHour h = perHourOf(res.runs);
        out << ",\"per_hour\":{\"games\":" << h.games.mean << ",\"games_se\":";
        if (std::isnan(h.gamesSe)) out << "null"; else out << h.gamesSe;
        out << ",\"points\":" << h.points.mean << ",\"points_se\":";
        if (std::isnan(h.pointsSe)) out << "null"; else out << h.pointsSe;
        out << '}';
    }
    out << ",\"exact_final_points\":";
    if (o.hoursMs)
        out << "null";
    else
        out << "{\"mean\":" << moments.mean << ",\"sd\":" << moments.sd << '}';
    out << ",\"exact\":";
    if (exact) {
        out << '{';
        // The braces are written here and the two calls fill them, so the first-hit and streak
        // laws end up in the same object as the day's.
        writeExactJson(out, *exact);
        if (firstHits) writeStreakJson(out, *firstHits);
        out << '}';
    } else {
        out << "null";
    }
    out << ",\"wall_ms\":" << static_cast<std::int64_t>(wallMs + 0.5) << "}\n";
}

}  // namespace

// Estimates the bytes a study holds, for the check before it starts. The product is formed in
// double, so a huge number of runs gives a large figure instead of overflowing an integer.
double studyBytes(std::int64_t runs, bool plot) {
    // A slot per run, its copy among the results, and while the figures are
    // summed up, a value or two per run; a plot holds four more.
    constexpr std::size_t kPerRun = sizeof(PlayedRun) + sizeof(RunResult) + 2 * sizeof(double) + sizeof(std::int64_t);
    // Final points, deepest fall, longest drought and first hits, 8 bytes each: a million plotted
    // runs add 32 MB.
    constexpr std::size_t kPerPlottedRun = 4 * sizeof(std::int64_t);
    return static_cast<double>(runs) * static_cast<double>(kPerRun + (plot ? kPerPlottedRun : 0));
}

namespace {

// The memory a study can still take: what the system has free and what is
// left under this process's limits.
double freeBytes() {
    const double page = static_cast<double>(sysconf(_SC_PAGE_SIZE));
    // Physical memory is the first bound, and what follows can only lower it. Where /proc cannot
    // be read, this bound and the process limits still hold.
    double left = static_cast<double>(sysconf(_SC_PHYS_PAGES)) * page;
    if (std::ifstream info("/proc/meminfo"); info) {
        std::string key;
        double kb = 0;
        std::string unit;
        // Reads key, number and unit, the number being in kB. A line without a unit, such as the
        // HugePages counts, breaks the pattern and ends the loop, but MemAvailable comes before
        // those.
        while (info >> key >> kb >> unit)
            if (key == "MemAvailable:") left = std::min(left, kb * 1024);
    }
    // What this process already holds counts against its limits: the
    // address space (ulimit -v) and the data segment (ulimit -d).
    double size = 0, resident = 0, shared = 0, text = 0, lib = 0, data = 0;
    // statm counts in pages, hence the factor `page` below. If it cannot be opened the values stay
    // 0 and the limits count in full.
    if (std::ifstream statm("/proc/self/statm"); statm) statm >> size >> resident >> shared >> text >> lib >> data;
    for (const auto& [resource, used] : {std::pair{RLIMIT_AS, size * page}, std::pair{RLIMIT_DATA, data * page}}) {
        rlimit rl{};
        // An unlimited resource sets no bound. With a limit of 4 GB and 1 GB already used, 3 GB
        // are left; a process already over its limit gets 0, not a negative number.
        if (getrlimit(resource, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
            left = std::min(left, std::max(0.0, static_cast<double>(rl.rlim_cur) - used));
    }
    return left;
}

}  // namespace

// Runs the whole study and returns its exit status. `o.runs` and `o.simulate` must be set, as both
// are read unchecked. `stop` may be raised at any time from elsewhere: the runs finished by then
// are still reported and the files still replaced, with the status for an interrupted study.
int study(const Options& o, std::ostream& out, std::ostream& err, const StudyPlotWriter& plot,
          const std::atomic<bool>& stop, const std::function<void()>& armStop, bool progressBar) {
    // Checked before a file is opened or a run played, so a study that would not fit is refused at
    // once.
    const double need = studyBytes(*o.runs, o.plot.has_value());
    const double have = freeBytes();
    if (need > have) {
        err << std::fixed << std::setprecision(1) << "kd: --runs " << *o.runs << " would keep " << need / 1e9
            << " GB of figures in memory, more than the " << have / 1e9 << " GB free for it; see kd --help\n";
        return kExitUsage;
    }
    if (!ReportOutputs::plotAvailable(o.plot.has_value(), static_cast<bool>(plot), err)) return kExitUsage;
    // Armed before the files are opened, so that a signal that comes once a
    // temporary exists always stops the study rather than ends it.
    if (armStop) armStop();
    ReportOutputs outputs(out, err);
    std::ostream* csv = outputs.add("--csv", o.csv);
    std::ostream* png = outputs.add("--plot", o.plot);
    if (!outputs.open()) return outputs.refused();
    const std::uint64_t seed = o.seed ? *o.seed : freshSeed();
    // hardware_concurrency returns 0 when the number of cores is unknown, which would leave no job
    // to start.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int jobs = o.jobs ? *o.jobs : cores;
    const auto t0 = std::chrono::steady_clock::now();
    StudyResults res;
    {
        // A bar on stderr, once the study has taken a second; erased at the end.
        Progress bar(err, {"study", "runs", *o.runs, 0, 1, progressBar ? Progress::terminalColumns(2) : 80},
                     progressBar);
        try {
            res = runStudy(*o.simulate, *o.runs, jobs, seed, stop, [&](std::int64_t done) { bar.update(done); },
                           o.hoursMs.value_or(kNoTimeLimit));
        } catch (const std::bad_alloc&) {
            outputs.abandon();
            // The bar is ended before the message is written, so that the two do not share a line
            // of the terminal.
            bar.end();
            err << std::fixed << std::setprecision(1) << "kd: out of memory during the study (--runs " << *o.runs
                << " keeps " << need / 1e9 << " GB of figures); no file was replaced\n";
            return kExitNoResources;
        }
    }
    const double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (res.stalled) {
        outputs.abandon();
        err << "kd: a run of the study stalled; play it alone with --simulate and its seed to see where\n";
        return kExitStalled;
    }
    // For a day of hours this is an empty filler, which both printers skip by testing hoursMs.
    const Exact moments = o.hoursMs ? Exact{} : exactFinalPoints(*o.simulate);
    // The laws take a second at 10,000 games and grow with N times the depth
    // of the fall; beyond kStudyExactGames only the moments. A Ctrl-C skips them.
    std::optional<ExactDay> day;
    // The stop flag is passed on because a Ctrl-C may also come while the laws are being worked
    // out. `day` is then empty, the first-hit law is not tried, and the report goes on without
    // either.
    if (!o.hoursMs && *o.simulate <= kStudyExactGames) day = exactDay(*o.simulate, &stop);
    const ExactDay* exact = day ? &*day : nullptr;
    const std::optional<Law> hits = day ? firstHitsLaw(*o.simulate, &stop) : std::nullopt;
    const Law* firstHits = hits ? &*hits : nullptr;
    if (csv) {
        // A day of hours has games of its own: they and its time go last.
        *csv << "run,seed,final_points,jackpots,pc_jackpots,deepest_fall,longest_drought"
             << (o.hoursMs ? ",games,virtual_ms\n" : "\n");
        // Holds the finished runs only, in run order, so a partial study can have gaps in the run
        // column.
        for (const RunResult& r : res.runs) {
            *csv << r.run << ',' << r.seed << ',' << r.finalPoints << ',' << r.jackpots << ',' << r.pcJackpots << ','
                 << r.deepestFall << ',' << r.longestDrought;
            if (o.hoursMs) *csv << ',' << r.games << ',' << r.virtualMs;
            *csv << '\n';
        }
    }
    if (png) {
        StudyPlotData d;
        d.games = *o.simulate;
        d.hours = o.hoursMs ? static_cast<double>(*o.hoursMs) / 3.6e6 : 0;
        // The plot data points at the laws and tallies and does not copy them; they are locals of
        // this function and outlive the call to `plot`.
        d.exact = exact;
        for (const RunResult& r : res.runs) {
            d.finalPoints.push_back(r.finalPoints);
            d.deepestFall.push_back(r.deepestFall);
            d.longestDrought.push_back(r.longestDrought);
            d.firstHits.push_back(r.firstHits);
        }
        d.firstHitsLaw = firstHits;
        d.streaks = &res.streaks;
        d.between = &res.between;
        if (!plot(d, *png)) return outputs.plotFailed();
    }
    if (!outputs.finishFiles()) return outputs.writeFailed();
    if (o.json)
        printJson(out, o, seed, res, moments, exact, firstHits, wallMs);
    else
        printText(out, o, seed, res, moments, exact, firstHits);
    // A partial study is committed like a whole one, so its files do replace the old ones; the
    // status tells the two apart.
    return outputs.commit(res.partial ? kExitInterrupted : kExitOk);
}

}  // namespace kd
