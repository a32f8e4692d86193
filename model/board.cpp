#include "model/board.h"

#include <charconv>

namespace kd {

std::int64_t parseCount(std::string_view text) {
    std::int64_t v = 0;
    if (text.empty()) return 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

std::string countText(std::int64_t value) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

void Bump(Window& w, int row, std::int64_t delta) {
    Label& l = w.Date1[static_cast<std::size_t>(row)];
    w.setText(l, countText(parseCount(l.text) + delta));
}

}  // namespace kd
