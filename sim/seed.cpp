/*
 * Turns text into a seed, giving nothing for malformed or out-of-range input, and draws fresh
 * seeds.
 */
#include "sim/seed.h"

#include "machine/random.h"
#include "sim/number.h"

namespace kd {

std::optional<std::uint64_t> parseSeed(std::string_view text) {
    std::uint64_t v = 0;
    if (readInteger<std::uint64_t>(text, 0, UINT64_MAX, v) != NumberFault::None) return std::nullopt;
    return v;
}

std::uint64_t freshSeed() { return SeededRandom::freshSeed(); }

}  // namespace kd
