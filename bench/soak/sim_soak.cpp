// Simulator soak: millions of games per seed with the board's invariants
// checked at every tick, and peak RSS reported as the run grows.
// Usage: sim_soak [games per seed, default 5000000] [seed...] (default 1 2 3)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tests/support/board_check.h"
#include "sim/run.h"

namespace {
long peakRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}
}  // namespace

int main(int argc, char** argv) {
    using namespace kd;
    const std::int64_t games = argc > 1 ? std::atoll(argv[1]) : 5000000;
    std::vector<std::uint64_t> seeds;
    for (int i = 2; i < argc; ++i) seeds.push_back(std::strtoull(argv[i], nullptr, 10));
    if (seeds.empty()) seeds = {1, 2, 3};
    int bad = 0;
    for (std::uint64_t seed : seeds) {
        Window w;
        SeededRandom r(seed);
        SilentCues c;
        Machine m(w, r, c);
        BoardCheck check(m);
        m.clickStart();
        const auto t0 = std::chrono::steady_clock::now();
        std::printf("seed %llu:", static_cast<unsigned long long>(seed));
        RunStats st;
        // In five legs, to show that memory stays flat as the run grows.
        for (int leg = 1; leg <= 5 && !st.stalled; ++leg) {
            st = runGames(m, games / 5, [&](Stage s) { check.after(s, m); });
            std::printf(" %lld games %ld KB;", static_cast<long long>(games * leg / 5), peakRssKb());
            std::fflush(stdout);
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("\n  %.1f s, %.0f games/s, %lld reaches, %lld hits, violations %lld%s%s, %s\n", s,
                    static_cast<double>(games) / s, static_cast<long long>(check.finishedReaches()),
                    static_cast<long long>(check.settledHits()), static_cast<long long>(check.violations()),
                    check.violations() ? ", first: " : "", check.first().c_str(), st.stalled ? "STALLED" : "never stalled");
        if (check.violations() || st.stalled) ++bad;
    }
    return bad == 0 ? 0 : 1;
}
