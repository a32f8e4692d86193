/*
 * Builds JSON text by appending to a single string. Each value and key first calls separate(),
 * which consults a stack with one flag per open object or array to decide on a comma. Nesting is
 * the caller's duty: begin and end calls must pair up, and inside an object each value must follow
 * a key().
 */
#include "sim/json.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <algorithm>

#include "sim/utf8.h"

namespace kd {

namespace {

void appendQuoted(std::string& out, std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    // Plain ASCII goes in runs: the page writes its widgets on every frame.
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
            ++i;
            continue;
        }
        // Copies the plain run waiting since `plain` before handling the byte that ended it; each
        // branch then moves `i` on, and the next run starts there.
        out.append(text.substr(plain, i - plain));
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x20) {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
            ++i;
        } else if (const std::size_t n = utf8At(text, i).length) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            // Replaces a single byte and tries again at the next, so one bad byte does not swallow
            // the good text after it.
            out += "\\ufffd";
            ++i;
        }
        plain = i;
    }
    out.append(text.substr(plain));
    out += '"';
}

}  // namespace

void JsonWriter::separate() {
    // A value right after its key takes no comma, as the key has already dealt with it. In
    // {"a":1,"b":2} the only comma is written by the second key.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (filled_.empty()) return;
    if (filled_.back()) s_ += ',';
    filled_.back() = true;
}

void JsonWriter::open(char c) {
    // Must run before the push, so that the comma is judged by the parent and not by the new,
    // empty level.
    separate();
    s_ += c;
    filled_.push_back(false);
}

void JsonWriter::close(char c) {
    if (!filled_.empty()) filled_.pop_back();
    s_ += c;
}

JsonWriter& JsonWriter::beginObject() {
    open('{');
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    close('}');
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    open('[');
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    close(']');
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    separate();
    appendQuoted(s_, name);
    s_ += ':';
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::string(std::string_view text) {
    separate();
    appendQuoted(s_, text);
    return *this;
}

JsonWriter& JsonWriter::boolean(bool b) {
    separate();
    s_ += b ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::null() {
    separate();
    s_ += "null";
    return *this;
}

JsonWriter& JsonWriter::integer(std::int64_t v) {
    separate();
    // 24 characters are enough: the longest 64-bit integer takes 20, sign included. to_chars adds
    // no terminating zero, so the returned pointer marks the end.
    char buf[24];
    s_.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
    return *this;
}

JsonWriter& JsonWriter::unsignedInteger(std::uint64_t v) {
    separate();
    char buf[24];
    s_.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
    return *this;
}

JsonWriter& JsonWriter::number(double v) {
    // Returns before separate(), since null() calls it itself; calling it twice could add a second
    // comma.
    if (!std::isfinite(v)) return null();
    separate();
    char buf[40];
    const int n = std::snprintf(buf, sizeof buf, "%.*g", digits_, v);
    s_.append(buf, static_cast<std::size_t>(n > 0 ? n : 0));
    return *this;
}

JsonWriter& JsonWriter::fixed(double v, int decimals) {
    if (!std::isfinite(v)) return null();
    separate();
    // Up to 309 digits before the point.
    char buf[384];
    const int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    // snprintf returns the length the full text would have, which can exceed the buffer when
    // `decimals` is large; the limit keeps append() within what was written.
    s_.append(buf, static_cast<std::size_t>(n > 0 ? std::min<int>(n, int(sizeof buf) - 1) : 0));
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view json) {
    // The text goes in unescaped and unchecked, so it must be one complete JSON value.
    separate();
    s_ += json;
    return *this;
}

std::string JsonWriter::quoted(std::string_view text) {
    std::string out;
    appendQuoted(out, text);
    return out;
}

}  // namespace kd
