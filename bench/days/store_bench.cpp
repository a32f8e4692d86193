// What the record of days costs a game: one transaction in a WAL file on
// the disk (the day's row updated, the game's row added, the kinds seen),
// and reading the days back as the previous-days view does.
//   build/bin/bench_days
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "days/keeper.h"
#include "days/store.h"
#include "sim/session.h"

namespace {

namespace fs = std::filesystem;

std::string tempFile() {
    std::string t = (fs::temp_directory_path() / "kd-bench-days-XXXXXX").string();
    return (fs::path(mkdtemp(t.data())) / "days.sqlite").string();
}

// Whole games flat out with the record on, per game: the machine's own time
// (a few microseconds) plus the transaction.
void BM_GameWithRecord(benchmark::State& state) {
    const std::string path = tempFile();
    kd::Session s(7);
    kd::DayKeeper keeper(s.machine(), 7, path, state.range(0) != 0);
    s.clickStart();
    for (auto _ : state) s.runGames(1);
    state.SetLabel(state.range(0) ? "record on" : "record off");
    fs::remove_all(fs::path(path).parent_path());
}
BENCHMARK(BM_GameWithRecord)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Reading 30 days of 700 games each: the list and the slump graphs of eight.
void BM_ReadPreviousDays(benchmark::State& state) {
    const std::string path = tempFile();
    for (int d = 0; d < 30; ++d) {
        kd::Session s(static_cast<std::uint64_t>(d));
        kd::DayKeeper keeper(s.machine(), static_cast<std::uint64_t>(d), path, true);
        s.clickStart();
        s.runGames(700);
    }
    auto opened = kd::DayStore::openToRead(path);
    for (auto _ : state) {
        const auto days = opened.store->days(8);
        std::size_t points = 0;
        for (const auto& d : days) points += opened.store->slump(d.id).size();
        benchmark::DoNotOptimize(points);
        benchmark::DoNotOptimize(opened.store->seen());
    }
    fs::remove_all(fs::path(path).parent_path());
}
BENCHMARK(BM_ReadPreviousDays)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
