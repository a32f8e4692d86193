#pragma once
// What the exact laws' files share among themselves: the laws of one figure
// each, worked out by the file named beside it. Not for readers outside stats/.
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "stats/exact.h"

namespace kd::exact_detail {

inline bool stopped(const std::atomic<bool>* stop) { return stop && stop->load(std::memory_order_relaxed); }

// exact_sums.cpp: the law of a sum over the games of an integer value per
// outcome, by the characteristic function and one FFT.
std::optional<std::vector<Law>> sumLaws(std::int64_t games, const std::array<int, 3 * kModes>& value, bool byMode,
                                        const std::atomic<bool>* stop);
std::optional<Law> sumLaw(std::int64_t games, const std::array<int, 3 * kModes>& value,
                          const std::atomic<bool>* stop);
std::array<int, 3 * kModes> pointsOfOutcomes();

// exact_drought.cpp: the longest drought.
double noSpellLonger(std::int64_t games, std::int64_t longest);
std::optional<Law> droughtLaw(std::int64_t games, const std::atomic<bool>* stop);

// exact_fall.cpp: the deepest fall.
std::optional<Law> fallLaw(std::int64_t games, const std::atomic<bool>* stop);

}  // namespace kd::exact_detail
