#pragma once
// The statistics board keeps its counters as numbers and renders the value
// labels' texts from them: readers ask for the numbers, never parse texts.
#include <cstdint>
#include <string>

#include "model/model.h"

namespace kd {

// Shortest decimal text: "-11", "0", "359".
std::string countText(std::int64_t value);

// Adds to a counter and shows the new number on its label.
void Bump(Window& w, int row, std::int64_t delta);
// Sets a counter outright ("0" after a jackpot).
void setCount(Window& w, int row, std::int64_t value);

inline std::int64_t count(const Window& w, int row) { return w.Count[static_cast<std::size_t>(row)]; }

}  // namespace kd
