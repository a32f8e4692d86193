#pragma once
// The statistics board keeps its counters nowhere but in the value labels'
// texts; Bump reads a label's number, adds, and writes it back.
#include <cstdint>
#include <string>
#include <string_view>

#include "model/model.h"

namespace kd {

// An optional minus sign and decimal digits; empty text reads as 0.
std::int64_t parseCount(std::string_view text);
// Shortest decimal text: "-11", "0", "359".
std::string countText(std::int64_t value);

void Bump(Window& w, int row, std::int64_t delta);

inline std::int64_t count(const Window& w, int row) { return parseCount(w.Date1[row].text); }

}  // namespace kd
