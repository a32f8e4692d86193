/*
 * Joins two 32-bit entropy words into one 64-bit value and XORs in the steady clock's count.
 */
#include "machine/random.h"

#include <chrono>

namespace kd {

std::uint64_t SeededRandom::freshSeed() {
    std::random_device rd;
    const auto t = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return ((static_cast<std::uint64_t>(rd()) << 32) | rd()) ^ t;
}

}  // namespace kd
