#pragma once
#include <cstdint>

namespace bench_baseline {
// Runs `games` full games of the baseline engine from Start; returns the
// virtual time reached, which must equal today's engine's on the same seed.
std::int64_t fullGames(std::int64_t games, std::uint64_t seed);
}
