#pragma once
// kd --days: the record of days the window keeps, printed or cleared.
#include <iosfwd>
#include <string>

namespace kd {

struct Options;
// Returns the exit status (sim/exit_status.h). `path` is the record's file;
// `in` answers the question of --forget.
int days(const Options& options, const std::string& path, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace kd
