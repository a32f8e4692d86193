#pragma once
// Draw(n): a uniform integer in 0..n-1.
#include <cstdint>
#include <random>

namespace kd {

class Random {
public:
    virtual ~Random() = default;
    virtual int draw(int n) = 0;
};

// One stream, seeded once. (Re-seeding from the clock on every call would make
// two draws in one handler equal whenever the clock has not moved on.)
// mt19937 is fully specified by the standard, so a seed gives the same run on
// every machine; the integer part of n*u for a 32-bit u in [0,1).
class SeededRandom final : public Random {
public:
    explicit SeededRandom(std::uint64_t seed) {
        std::seed_seq seq{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32)};
        gen_.seed(seq);
    }
    int draw(int n) override {
        return static_cast<int>((static_cast<std::uint64_t>(gen_()) * static_cast<std::uint64_t>(n)) >> 32);
    }
    // A seed from the clock and the system's entropy, for runs without --seed.
    static std::uint64_t freshSeed();

private:
    std::mt19937 gen_;
};

}  // namespace kd
