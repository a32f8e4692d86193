#pragma once
// The one JSON writer of kd: every JSON text the program prints (the board,
// studies, exact laws, the record of days, the page's widgets and lamp) is
// written through it, so they escape and format alike.
//
// - Commas go in by themselves: key() and every value add one after an
//   earlier member of the same object or array.
// - Strings: '"' and '\' are escaped, control characters (below U+0020) as
//   \u00XX, and a byte that is not part of well-formed UTF-8 as \ufffd (the
//   replacement character), so the text is always valid JSON in UTF-8 even
//   for a file name of odd bytes. Everything else goes as it is.
// - Numbers: integers in full, doubles as printf's %.*g with the writer's
//   significant digits (a stream's default formatting at that precision),
//   or fixed with fixed(). A number that is not finite (NaN, an infinity) is
//   written as null: JSON has no such number, and a reader takes null as "no
//   figure".
#include <concepts>
#include <type_traits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kd {

class JsonWriter {
public:
    // `digits`: the significant digits of every double (6, as a stream's default).
    explicit JsonWriter(int digits = 6) : digits_(digits) {}

    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    // A member's name; its value follows.
    JsonWriter& key(std::string_view name);

    JsonWriter& string(std::string_view text);
    JsonWriter& boolean(bool b);
    JsonWriter& null();
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    JsonWriter& number(T v) {
        if constexpr (std::is_signed_v<T>)
            return integer(static_cast<std::int64_t>(v));
        else
            return unsignedInteger(static_cast<std::uint64_t>(v));
    }
    JsonWriter& number(double v);
    // With `decimals` digits after the point (printf's %.*f).
    JsonWriter& fixed(double v, int decimals);
    // A JSON text made by another writer, as one value.
    JsonWriter& value(std::string_view json);

    // key(name) then the value.
    template <typename T>
    JsonWriter& member(std::string_view name, const T& v) {
        key(name);
        if constexpr (std::same_as<T, bool>)
            return boolean(v);
        else if constexpr (std::is_convertible_v<const T&, std::string_view>)
            return string(v);
        else
            return number(v);
    }

    const std::string& text() const { return s_; }
    std::string take() { return std::move(s_); }

    // `text` as a JSON string, quotes included.
    static std::string quoted(std::string_view text);

private:
    JsonWriter& integer(std::int64_t v);
    JsonWriter& unsignedInteger(std::uint64_t v);
    void separate();  // the comma before a value or a key, where one is due
    void open(char c);
    void close(char c);

    std::string s_;
    int digits_;
    std::vector<bool> filled_;  // per open object or array: has a member
    bool afterKey_ = false;
};

}  // namespace kd
