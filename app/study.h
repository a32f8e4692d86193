#pragma once
// kd --simulate N --runs R: R independent days of N games on every core,
// summed up, beside what the odds say.
#include <atomic>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "stats/exact.h"
#include "stats/study.h"
#include "sim/run.h"

namespace kd {

struct Options;

// Plays run `run` of a study seeded with `seed`: the same games as
// `kd --simulate games --seed studySeed(seed, run)`. Empty when `stop` was
// set before it finished.
// Its streaks (jackpots each) and spells between jackpots (spins each), every
// one that began in the day, played on past the day's end to its own end.
struct PlayedRun {
    RunResult result;
    std::vector<std::int64_t> streaks, between;
    bool finished = false;
    bool stalled = false;
};
// With `startBefore`, the run also ends where a game would start at or
// after that virtual ms.
PlayedRun playRun(std::int64_t games, std::uint64_t seed, std::int64_t run, const std::atomic<bool>& stop,
                  Millis startBefore = kNoTimeLimit);

// Runs 1..runs on `jobs` threads, each run on a machine of its own. The
// results come back in run order whatever the threads did; after `stop`,
// only the runs that finished. `progress(done)` is called on the calling
// thread about ten times a second. With fewer threads to be had than `jobs`,
// it plays on those (down to the calling thread alone); a run that could not
// be played (out of memory) is thrown here once every thread has ended.
struct StudyResults {
    std::vector<RunResult> runs;
    Tally streaks, between;  // over the finished runs
    bool partial = false;
    bool stalled = false;
    int threads = 1;  // the threads it was played on (fewer than asked when the system had no more)
};
StudyResults runStudy(std::int64_t games, std::int64_t runs, int jobs, std::uint64_t seed,
                      const std::atomic<bool>& stop, const std::function<void(std::int64_t)>& progress = {},
                      Millis startBefore = kNoTimeLimit);

// What --plot draws for a study: histograms of the final points, the deepest
// fall, the longest drought and the first hits, with the exact laws when
// they are known, and of the streaks and spins between jackpots, with theirs.
struct StudyPlotData {
    std::int64_t games = 0;
    double hours = 0;  // a day of hours, or 0
    std::vector<std::int64_t> finalPoints;
    std::vector<std::int64_t> deepestFall;
    std::vector<std::int64_t> longestDrought;
    std::vector<std::int64_t> firstHits;
    const Tally* streaks = nullptr;
    const Tally* between = nullptr;
    const ExactDay* exact = nullptr;
    const Law* firstHitsLaw = nullptr;
};
using StudyPlotWriter = std::function<bool(const StudyPlotData&, std::ostream& out)>;

// The study shows the exact laws beside the runs up to this many games a run
// (beyond, they would take longer than the runs; the moments are always shown).
inline constexpr std::int64_t kStudyExactGames = 100000;

// The memory a study of `runs` runs keeps, in bytes: each run's figures, held
// until all are summed up (and drawn, with `plot`).
double studyBytes(std::int64_t runs, bool plot);

// kd --simulate N --runs R: returns the exit status (app/outputs.h; 130 when
// `stop` cut it short, the finished runs written all the same). `armStop` is
// called before the output files are opened, to let Ctrl-C set `stop` from
// then on. `progressBar`: stderr is a terminal, so a bar may be drawn there.
int study(const Options& options, std::ostream& out, std::ostream& err, const StudyPlotWriter& plot,
          const std::atomic<bool>& stop, const std::function<void()>& armStop, bool progressBar);

}  // namespace kd
