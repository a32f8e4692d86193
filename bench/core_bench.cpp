// Speed of the machine on the virtual clock: scheduler ticks, spin-only games
// and full games. Run: build/bin/bench_core
#include <benchmark/benchmark.h>

#include "sim/run.h"
#include "machine/machine.h"
#include "stats/exact_streak.h"
#include "stats/luck_meter.h"
#ifdef KD_BENCH_BASELINE
#include "baseline_games.h"
#endif

namespace {

using namespace kd;

// Every game ends without a reach: the right reel never copies the left and
// its free draw always differs from it.
class SpinOnlyRandom final : public Random {
public:
    int draw(int n) override {
        if (n != 14) return 0;
        last_ = (last_ + 1) % 14;
        return last_;
    }

private:
    int last_ = 0;
};

void SpinOnlyGames(benchmark::State& state) {
    const std::int64_t games = state.range(0);
    for (auto _ : state) {
        Window w;
        SpinOnlyRandom r;
        SilentCues c;
        Machine m(w, r, c);
        m.clickStart();
        const RunStats st = runGames(m, games);
        benchmark::DoNotOptimize(st.virtualMs);
    }
    state.counters["games/s"] = benchmark::Counter(static_cast<double>(games * state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(SpinOnlyGames)->Arg(100000)->Unit(benchmark::kMillisecond);

void FullGames(benchmark::State& state) {
    const std::int64_t games = state.range(0);
    std::uint64_t ticks = 0;
    for (auto _ : state) {
        Window w;
        SeededRandom r(1);
        SilentCues c;
        Machine m(w, r, c);
        m.clickStart();
        const RunStats st = runGames(m, games);
        ticks += m.timers().ticks();
        benchmark::DoNotOptimize(st.virtualMs);
    }
    state.counters["games/s"] = benchmark::Counter(static_cast<double>(games * state.iterations()),
                                                   benchmark::Counter::kIsRate);
    state.counters["ticks/s"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
}
BENCHMARK(FullGames)->Arg(100000)->Unit(benchmark::kMillisecond);

#ifdef KD_BENCH_BASELINE
// The same games on the engine of the baseline commit (bench/CMakeLists.txt),
// which must reach the same virtual time.
void FullGamesBaseline(benchmark::State& state) {
    const std::int64_t games = state.range(0);
    Millis expected = 0;
    {
        Window w;
        SeededRandom r(1);
        SilentCues c;
        Machine m(w, r, c);
        m.clickStart();
        expected = runGames(m, games).virtualMs;
    }
    for (auto _ : state) {
        const std::int64_t reached = bench_baseline::fullGames(games, 1);
        if (reached != expected) state.SkipWithError("the baseline engine played a different run");
        benchmark::DoNotOptimize(reached);
    }
    state.counters["games/s"] = benchmark::Counter(static_cast<double>(games * state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(FullGamesBaseline)->Arg(100000)->Unit(benchmark::kMillisecond);
#endif

// The scheduler alone: three 30 ms reels and a 70 ms and a 700 ms stage.
void SchedulerTicks(benchmark::State& state) {
    Scheduler s;
    for (Stage st : {Stage::Timer1, Stage::Timer2, Stage::Timer3, Stage::Sp, Stage::Ttai}) s.enable(st);
    std::uint64_t n = 0;
    auto handler = [&n](Stage) { ++n; };
    for (auto _ : state) s.runUntil(s.now() + 1000, handler);
    state.counters["ticks/s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}
BENCHMARK(SchedulerTicks);

// The data lamp's luck meter at n games: one game of its law (what every
// game costs the window), the lamp's question once the law is there (the sum
// over the law), the two together with a standing drought (what a paint
// after every game costs), the question just after the day's longest drought
// grew (the drought's O(n) pass), and a meter that starts there (the exact
// law instead of n steps).
void LuckMeterGame(benchmark::State& state) {
    std::int64_t games = state.range(0);
    LuckMeter meter;
    meter.advance(games);
    for (auto _ : state) meter.advance(++games);
}
BENCHMARK(LuckMeterGame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void LuckMeterAsk(benchmark::State& state) {
    const std::int64_t games = state.range(0);
    LuckMeter meter;
    meter.advance(games);
    for (auto _ : state) benchmark::DoNotOptimize(meter.at(games, games / 10, 300));
}
BENCHMARK(LuckMeterAsk)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void LuckMeterPaint(benchmark::State& state) {
    std::int64_t games = state.range(0);
    LuckMeter meter;
    benchmark::DoNotOptimize(meter.at(games, games / 10, 300));
    for (auto _ : state) {
        ++games;
        benchmark::DoNotOptimize(meter.at(games, games / 10, 300));
    }
}
BENCHMARK(LuckMeterPaint)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void LuckMeterLongerDrought(benchmark::State& state) {
    const std::int64_t games = state.range(0);
    LuckMeter meter;
    meter.advance(games);
    std::int64_t drought = 300;
    for (auto _ : state) {
        drought = drought == 300 ? 301 : 300;  // another drought than last asked
        benchmark::DoNotOptimize(meter.at(games, games / 10, drought));
    }
}
BENCHMARK(LuckMeterLongerDrought)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void LuckMeterStart(benchmark::State& state) {
    const std::int64_t games = state.range(0);
    for (auto _ : state) {
        LuckMeter meter;
        meter.advance(games);
        benchmark::DoNotOptimize(meter.games());
    }
}
BENCHMARK(LuckMeterStart)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A quit rule of +X,-X with a cap of a million games: the chain solved once
// (the aim is under 2 s at X = 10,000), and with a cap near the typical day,
// played game by game.
void QuitRuleSolved(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(quitDay(1000000, {state.range(0), state.range(0)}));
}
BENCHMARK(QuitRuleSolved)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void QuitRuleByGames(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(quitDay(state.range(0), {10000, 10000}));
}
BENCHMARK(QuitRuleByGames)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
