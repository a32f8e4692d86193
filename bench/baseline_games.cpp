// The engine of an earlier commit, built beside today's for bench_core: this
// file and that commit's sources are compiled with its namespace renamed, so
// both engines run in one process on the same seeds.
#include "baseline_games.h"

#include "app/simulate.h"
#include "machine/machine.h"

namespace bench_baseline {

std::int64_t fullGames(std::int64_t games, std::uint64_t seed) {
    kd::Window w;
    kd::SeededRandom r(seed);
    kd::SilentCues c;
    kd::Machine m(w, r, c);
    m.clickStart();
    return kd::runGames(m, games).virtualMs;
}

}  // namespace bench_baseline
