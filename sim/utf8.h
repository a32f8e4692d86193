#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kd {

// The length of the well-formed UTF-8 sequence that starts at `s[i]` (1 for
// ASCII), and its code point; length 0 where the bytes there are not one (a
// stray continuation byte, an overlong form, a surrogate, beyond U+10FFFF,
// cut short by the end).
struct Utf8Sequence {
    std::size_t length = 0;
    std::uint32_t codePoint = 0;
};
Utf8Sequence utf8At(std::string_view s, std::size_t i);

}  // namespace kd
