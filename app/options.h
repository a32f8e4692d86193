#pragma once
// Command line of kd.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "stats/exact_streak.h"

namespace kd {

// kd --record FILE: a clip of a seeded run, either games A-B or the nth game
// of a kind, widened by `beforeMs` and `afterMs`.
struct Record {
    std::optional<std::string> file;
    std::optional<std::pair<std::int64_t, std::int64_t>> games;
    std::optional<std::string> event;  // one of kGameKindNames
    std::int64_t nth = 1;
    std::int64_t beforeMs = 0;
    std::int64_t afterMs = 0;
    bool allowLong = false;  // --long: over an hour
    int fps = 60;
    int scale = 1;
};

// A clip's container, from its file name's extension in any case.
enum class ClipContainer { Mp4, WebM };
std::optional<ClipContainer> clipContainer(std::string_view file);

struct Options {
    std::optional<std::uint64_t> seed;
    std::optional<std::int64_t> simulate;  // number of games
    bool json = false;
    std::optional<std::string> trace;      // file for --trace
    std::optional<std::string> csv;        // one row per game
    std::optional<std::string> plot;       // PNG: slump graph and spins between jackpots
    bool help = false;
    bool version = false;                  // --version: "kd 0.1.0"
    int speed = 1;                         // window pace: 1, 2, 4 or 8 times real time
    bool mute = false;                     // window starts with its sound off (a clip: no audio track)
    std::optional<std::int64_t> runs;      // a study: this many runs of `simulate` games
    std::optional<int> jobs;               // threads of a study; the number of cores if not given
    std::optional<std::int64_t> exact;     // the exact law of a day of this many games
    std::optional<QuitRule> quitAt;
    std::optional<std::int64_t> hoursMs;   // --hours: no game starts at or after this virtual ms        // with exact: a quit rule, the day capped at `exact` games
    Record record;                         // --record FILE and its span
    bool days = false;                     // prints the record of days
    bool forget = false;                   // with --days: clears it (after asking)
    bool yes = false;                      // with --forget: without asking
    std::optional<std::int64_t> fromGame;     // the window opens at this game's start
    std::optional<std::string> fromEvent;     // ... or at the next game of this kind (--nth: the K-th)
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line is good
};

ParseResult parseOptions(const std::vector<std::string>& args);
const char* usage();  // the one-line synopsis that follows an error
const char* version();  // "kd 0.1.0"

// The help, from the option table itself: --help prints it as text and the
// manual page is generated from it, so the two never differ.
struct HelpRow {
    std::string term, text;
};
struct Help {
    std::string usage, summary;
    std::vector<std::string> description;  // paragraphs
    std::vector<HelpRow> options, keys, exits;  // keys: the window's, as its menu lists them
};
const Help& help();
std::string helpText();

}  // namespace kd
