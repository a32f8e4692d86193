// One error, one line: a value or name in a message never carries a line
// break or anything a terminal acts on, and says which bytes were given.
#include <gtest/gtest.h>

#include "sim/quote.h"

namespace kd {
namespace {

TEST(Quote, ControlCharactersAndBrokenUtf8AreEscapedTextStaysAsItIs) {
    struct Case {
        const char* name;
        std::string text, shown;
    };
    const Case cases[] = {
        {"plain", "run.csv", "'run.csv'"},
        {"Japanese stays readable", "大当たり.csv", "'大当たり.csv'"},
        {"newline", "5\n6", "'5\\n6'"},
        {"tab and carriage return", "a\tb\rc", "'a\\tb\\rc'"},
        {"escape sequence", "a\x1b[31mred", "'a\\x1b[31mred'"},
        {"NUL inside", std::string("a\0b", 3), "'a\\x00b'"},
        {"DEL", "a\x7f", "'a\\x7f'"},
        {"backslash doubled so escapes are unambiguous", "a\\n", "'a\\\\n'"},
        {"C1 control (CSI) as UTF-8", "a\xc2\x9b" "31m", "'a\\xc2\\x9b31m'"},
        {"a lone 8-bit CSI byte", "a\x9b" "31m", "'a\\x9b31m'"},
        {"a cut UTF-8 sequence", "a\xe5\xa4", "'a\\xe5\\xa4'"},
        {"overlong slash", "\xc0\xaf", "'\\xc0\\xaf'"},
        {"surrogate", "\xed\xa0\x80", "'\\xed\\xa0\\x80'"},
    };
    for (const Case& c : cases) EXPECT_EQ(quote(c.text), c.shown) << c.name;
}

}  // namespace
}  // namespace kd
