// The one JSON writer: whatever text or number goes in, what comes out is
// valid JSON, with the commas in place and the numbers as the program has
// always printed them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "sim/json.h"

namespace kd {
namespace {

TEST(Json, StringsEscapeQuotesBackslashesControlsAndBrokenUtf8) {
    struct Case {
        const char* name;
        std::string text, written;
    };
    // The row with a NUL inside passes its length, 3, because a std::string built from the bare
    // literal would end at the NUL and test only "a".
    const Case cases[] = {
        {"plain", "run.csv", "\"run.csv\""},
        {"Japanese stays as it is", "大当たり", "\"大当たり\""},
        {"quote", "say \"hi\"", "\"say \\\"hi\\\"\""},
        {"backslash", "a\\b", "\"a\\\\b\""},
        {"newline and tab", "5\n6\t", "\"5\\u000a6\\u0009\""},
        {"NUL inside", std::string("a\0b", 3), "\"a\\u0000b\""},
        {"escape character", "\x1b[31m", "\"\\u001b[31m\""},
        {"unit separator, the last control", "\x1f", "\"\\u001f\""},
        {"DEL needs no escape", "a\x7f", "\"a\x7f\""},
        {"slash needs no escape", "a/b", "\"a/b\""},
        {"a lone 8-bit byte", "a\xff", "\"a\\ufffd\""},
        {"a cut sequence", "a\xe5\xa4", "\"a\\ufffd\\ufffd\""},
        {"overlong slash", "\xc0\xaf", "\"\\ufffd\\ufffd\""},
        {"surrogate", "\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
        {"four bytes", "\xf0\x9f\x8e\xb0", "\"\xf0\x9f\x8e\xb0\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JsonWriter().string(c.text).text(), c.written) << c.name;
        EXPECT_EQ(JsonWriter::quoted(c.text), c.written) << c.name;
    }
    // Names are strings too.
    EXPECT_EQ(JsonWriter().beginObject().member("a\"b", 1).endObject().text(), "{\"a\\\"b\":1}");
}

// The digits given to the constructor are significant digits, not decimals: at 6, 1234567.0 rounds
// to 1.23457e+06, and a third gains four more places at 10. JSON has no NaN or infinity, so these
// must come out as null.
TEST(Json, NumbersAsAStreamPrintsThemAndNotFiniteAsNull) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        int digits;
        double v;
        const char* written;
    };
    const Case cases[] = {
        {"whole", 6, 9, "9"},
        {"half", 6, 10.5, "10.5"},
        {"six digits", 6, 1.0 / 3, "0.333333"},
        {"ten digits", 10, 1.0 / 3, "0.3333333333"},
        {"large in exponent form", 6, 1234567.0, "1.23457e+06"},
        {"small in exponent form", 10, 2.5e-7, "2.5e-07"},
        {"negative", 10, -60.48, "-60.48"},
        {"NaN", 6, nan, "null"},
        {"infinity", 6, inf, "null"},
        {"minus infinity", 10, -inf, "null"},
    };
    for (const Case& c : cases) EXPECT_EQ(JsonWriter(c.digits).number(c.v).text(), c.written) << c.name;
    // Here 6 counts the places after the point, so 60.48 is padded to 60.480000. A null still
    // counts as an array element and takes its comma.
    EXPECT_EQ(JsonWriter().beginArray().fixed(60.48, 6).fixed(nan, 6).fixed(-inf, 6).endArray().text(),
              "[60.480000,null,null]");
    // Integers in full, the unsigned 64-bit seed too.
    EXPECT_EQ(JsonWriter()
                  .beginArray()
                  .number(std::numeric_limits<std::uint64_t>::max())
                  .number(std::numeric_limits<std::int64_t>::min())
                  .number(0)
                  .number(std::uint32_t{7})
                  .endArray()
                  .text(),
              "[18446744073709551615,-9223372036854775808,0,7]");
}

TEST(Json, CommasBetweenMembersAtEveryDepth) {
    JsonWriter w;
    // The value after a key follows the colon with no comma, so key() has to suppress the
    // separator that beginArray() would otherwise write.
    w.beginObject().member("a", 1).key("b").beginArray();
    // An empty array or object is still a value of its parent. Closing it must bring back the
    // parent's state, or the {} and the 2 that follow would lose their commas.
    w.beginArray().endArray().beginObject().endObject().number(2);
    w.beginObject().member("c", true).member("d", "x").key("e").null().endObject();
    // value() inserts finished JSON as it is, where string() would quote and escape it. The member
    // h after it checks that the pasted text counted as a value.
    w.endArray().key("f").value("{\"g\":[1,2]}").member("h", false).endObject();
    EXPECT_EQ(w.text(), "{\"a\":1,\"b\":[[],{},2,{\"c\":true,\"d\":\"x\",\"e\":null}],\"f\":{\"g\":[1,2]},\"h\":false}");
    // Texts made elsewhere take their commas as any value does.
    EXPECT_EQ(JsonWriter().beginArray().value("[]").value("{}").endArray().take(), "[[],{}]");
}

}  // namespace
}  // namespace kd
