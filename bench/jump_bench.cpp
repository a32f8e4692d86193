// A jump to the next premium ring from a fresh day (the window's aim: under
// 50 ms): the look-ahead session finds the game, the day's session runs flat
// out to its start. Over seeds 1..64 in turn, as the distance to the ring
// varies a lot from seed to seed (1 in 1,209.6 normal games).
//   build/bin/bench_jump
#include <benchmark/benchmark.h>

#include "sim/jump.h"

namespace {

void JumpToNextPremiumRing(benchmark::State& state) {
    std::uint64_t seed = 0;
    std::int64_t games = 0;
    for (auto _ : state) {
        seed = seed % 64 + 1;
        kd::Session day(seed);
        kd::Jumper jumper(day);
        const kd::JumpResult r = jumper.toNext(kd::GameKind::PremiumRing);
        games += r.game;
        benchmark::DoNotOptimize(r.game);
    }
    state.counters["games_skipped"] = benchmark::Counter(double(games), benchmark::Counter::kAvgIterations);
}
BENCHMARK(JumpToNextPremiumRing)->Unit(benchmark::kMillisecond);

// A jump from where a long day already stands: the look-ahead session has
// caught up once, so the next ring costs the games to it, twice.
void JumpToTheRingAfterTheNext(benchmark::State& state) {
    kd::Session day(7);
    kd::Jumper jumper(day);
    for (auto _ : state) {
        const kd::JumpResult r = jumper.toNext(kd::GameKind::PremiumRing);
        benchmark::DoNotOptimize(r.game);
        if (!r.arrived()) state.SkipWithError("no ring");
        day.runGames(1);  // the ring's game, so that the next jump looks past it
    }
}
BENCHMARK(JumpToTheRingAfterTheNext)->Unit(benchmark::kMillisecond);

void GalleryInstances(benchmark::State& state) {
    for (auto _ : state) {
        // Worked out afresh each time (instanceOf remembers, so call the search itself).
        for (const kd::GameKindRow& k : kd::kGameKinds) {
            for (std::uint64_t s = 1;; ++s) {
                kd::KindIndex index(s);
                if (index.next(k.kind, 0, 1, 20)) break;
            }
        }
    }
}
BENCHMARK(GalleryInstances)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
