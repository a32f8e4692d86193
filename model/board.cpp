/*
 * Stores each counter as a number and rewrites its label from it.
 */
#include "model/board.h"

#include <charconv>

namespace kd {

std::string countText(std::int64_t value) {
    // The longest 64-bit value takes 20 characters, so to_chars always fits.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

void setCount(Window& w, int row, std::int64_t value) {
    const auto i = static_cast<std::size_t>(row);
    w.Count[i] = value;
    w.setText(w.Date1[i], countText(value));
}

void Bump(Window& w, int row, std::int64_t delta) { setCount(w, row, count(w, row) + delta); }

}  // namespace kd
