#pragma once
// Seeds as people write them: one parser for the command line and the page,
// so `--seed S` and `?seed=S` always play the same run.
#include <cstdint>
#include <optional>
#include <string_view>

namespace kd {

// A decimal number 0 ... 2^64 - 1 as every numeric option reads one
// (sim/number.h: digits, leading zeros allowed, "-0" is 0; no '+', spaces
// or fraction); anything else is no seed.
std::optional<std::uint64_t> parseSeed(std::string_view text);

// A seed from the clock and the system's entropy, for runs without one.
std::uint64_t freshSeed();

}  // namespace kd
