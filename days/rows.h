#pragma once
// A day's rows as JSON, for a store that is not SQLite (the page keeps them
// in IndexedDB): the day's summary and one finished game, with the same
// names as the desktop's tables and `kd --days --json`.
#include <string>

#include "days/day.h"

namespace kd {

// {"seed":"…","started_ms":…,"last_ms":…,"ended":false,"games":…,<board>…,
//  "longest_drought":…,"deepest_fall":…,"first_hits":…,"longest_streak":…,"jackpots":[…],"seen":{kind:count…}}
// The seed is a string: a JavaScript number cannot hold every 64-bit seed.
std::string dayJson(const DayBook& day);
// {"number":…,"pc_mode":…,"reach":…,"performance":"…","hit":…,"jackpot":"…",
//  "relottery":…,"spins_at_hit":…,"points":…,"notice":"…","premium_lamp":…}
std::string gameJson(const GameRecord& g);

}  // namespace kd
