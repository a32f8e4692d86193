#include "sim/quote.h"

#include "sim/utf8.h"

namespace kd {

namespace {

// The length of the UTF-8 sequence at `s[i]` (not ASCII), or 0 when it is
// not one or is one of the C1 controls (U+0080 … U+009F): some terminals act
// on them.
std::size_t utf8Length(std::string_view s, std::size_t i) {
    const Utf8Sequence u = utf8At(s, i);
    return u.codePoint >= 0x80 && u.codePoint <= 0x9F ? 0 : u.length;
}

}  // namespace

std::string escaped(std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            if (c == '\\') out += '\\';
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        if (c >= 0x80) {
            if (const std::size_t n = utf8Length(text, i)) {
                out.append(text.substr(i, n));
                i += n;
                continue;
            }
        }
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default:
                out += "\\x";
                out += hex[c >> 4];
                out += hex[c & 0xF];
        }
        ++i;
    }
    return out;
}

}  // namespace kd
