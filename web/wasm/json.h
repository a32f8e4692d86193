// The page's JSON, built by appending.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "model/model.h"

namespace kd::web {

// JSON text built by appending. The changes go out on every step of the
// page, where a stream's formatting cost more than the step itself.
class Json {
public:
    Json& raw(std::string_view s) {
        s_ += s;
        return *this;
    }
    Json& num(std::int64_t v) {
        char buf[24];
        s_.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
        return *this;
    }
    Json& num(int v) { return num(std::int64_t(v)); }
    Json& num(std::uint32_t v) { return num(std::int64_t(v)); }
    Json& num(std::size_t v) { return num(std::int64_t(v)); }
    // As a stream writes it by default (%g): 9, 10.5.
    Json& num(double v) {
        char buf[32];
        const int n = std::snprintf(buf, sizeof buf, "%g", v);
        s_.append(buf, std::size_t(std::max(0, n)));
        return *this;
    }
    // Booleans as 0 and 1, as the page has always read them.
    Json& flag(bool v) {
        s_ += v ? '1' : '0';
        return *this;
    }
    Json& str(std::string_view t) {
        s_ += '"';
        for (char c : t) {
            if (c == '"' || c == '\\') {
                s_ += '\\';
                s_ += c;
            } else if (static_cast<unsigned char>(c) < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c));
                s_ += buf;
            } else {
                s_ += c;
            }
        }
        s_ += '"';
        return *this;
    }
    Json& rect(const Rect& r) {
        return raw("[").num(r.left).raw(",").num(r.top).raw(",").num(r.width).raw(",").num(r.height).raw("]");
    }
    Json& font(const Font& f) {
        return raw("{\"face\":").str(f.face).raw(",\"points\":").num(f.points).raw(",\"bold\":").flag(f.bold)
            .raw(",\"italic\":").flag(f.italic).raw(",\"underline\":").flag(f.underline).raw("}");
    }
    std::string take() { return std::move(s_); }

private:
    std::string s_;
};

}  // namespace kd::web
