#pragma once
// Whole decimal numbers as people type them, read one way for every numeric
// option, the seed and the page's ?seed=: digits with an optional leading
// minus, leading zeros allowed, nothing else (no '+', spaces, fraction,
// exponent or hex). "-0" is zero.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

namespace kd {

enum class NumberFault { None, NotANumber, OutOfRange };

// The sign and size of `text`; OutOfRange when the size passes 2^64 - 1.
NumberFault readDecimal(std::string_view text, bool& negative, std::uint64_t& magnitude);

// `text` as a T within [lo, hi], or why not.
template <class T>
NumberFault readInteger(std::string_view text, T lo, T hi, T& out) {
    static_assert(std::is_integral_v<T> && sizeof(T) <= 8);
    bool negative = false;
    std::uint64_t m = 0;
    if (const NumberFault f = readDecimal(text, negative, m); f != NumberFault::None) return f;
    if (!negative || m == 0) {
        if (m > static_cast<std::uint64_t>(hi) || (lo > 0 && m < static_cast<std::uint64_t>(lo)))
            return NumberFault::OutOfRange;
        out = static_cast<T>(m);
        return NumberFault::None;
    }
    if constexpr (std::is_signed_v<T>) {
        // -m for m up to 2^63 (the most negative int64 is -2^63).
        const std::uint64_t most = static_cast<std::uint64_t>(std::numeric_limits<T>::max()) + 1;
        if (m <= most) {
            const T v = m == most ? std::numeric_limits<T>::min() : static_cast<T>(-static_cast<T>(m));
            if (v >= lo && v <= hi) {
                out = v;
                return NumberFault::None;
            }
        }
    }
    return NumberFault::OutOfRange;
}

// "lo … hi" as the help writes a range: 2^63−1 and 2^64−1 by name.
std::string rangeText(std::int64_t lo, std::uint64_t hi);

}  // namespace kd
