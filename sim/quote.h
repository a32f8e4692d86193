#pragma once
// A value or file name as kd's messages show it: between single quotes, on
// one line, with nothing a terminal would act on. Control characters, DEL,
// the C1 controls and bytes that are not UTF-8 are written as escapes (\n,
// \t, \r, \x1b, …) and a backslash as \\, so every message stays one line
// that says exactly which bytes were given.
#include <string>
#include <string_view>

namespace kd {

std::string escaped(std::string_view text);               // without the quotes
inline std::string quote(std::string_view text) { return "'" + escaped(text) + "'"; }

}  // namespace kd
