#include "sim/number.h"

namespace kd {

NumberFault readDecimal(std::string_view text, bool& negative, std::uint64_t& magnitude) {
    negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    if (text.empty()) return NumberFault::NotANumber;
    bool tooBig = false;
    std::uint64_t v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return NumberFault::NotANumber;
        const auto d = static_cast<std::uint64_t>(c - '0');
        // Leading zeros add nothing, however many there are; a number too
        // big is still read to the end, so "12x…" is no number rather than
        // out of range.
        if (v > (UINT64_MAX - d) / 10) tooBig = true;
        if (!tooBig) v = v * 10 + d;
    }
    magnitude = v;
    return tooBig ? NumberFault::OutOfRange : NumberFault::None;
}

std::string rangeText(std::int64_t lo, std::uint64_t hi) {
    auto name = [](std::uint64_t v) -> std::string {
        if (v == UINT64_MAX) return "2^64−1";
        if (v == static_cast<std::uint64_t>(INT64_MAX)) return "2^63−1";
        return std::to_string(v);
    };
    return std::to_string(lo) + " … " + name(hi);
}

}  // namespace kd
