#include "app/options.h"

#include <cctype>
#include <charconv>
#include <functional>
#include <limits>
#include <set>

#include "sim/seed.h"
#include "stats/game_kinds.h"

namespace kd {

namespace {

// A clip is widened by at most a minute each side.
constexpr std::int64_t kMaxWidenMs = 60000;
// Games of a clip lie within the first million (an hour's run is ~700 games).
constexpr std::int64_t kMaxGame = 1000000;
// The exact law's deepest fall takes time in proportion to the games times
// the depth it covers: a million games is minutes.
constexpr std::int64_t kMaxExactGames = 1000000;

// A value that starts like an option ("--json", "-x", "-") is an option the
// user forgot a value before; only a negative number is read as a value.
bool looksLikeOption(const std::string& v) {
    return !v.empty() && v[0] == '-' && !(v.size() > 1 && std::isdigit(static_cast<unsigned char>(v[1])));
}

// Reads a whole decimal number within [lo, hi]; "" when it is one, else why not.
template <class T>
std::string readNumber(const std::string& option, const std::string& v, T lo, T hi, const char* range, T& out) {
    const bool negative = !v.empty() && v[0] == '-';
    const char* first = v.data() + (negative ? 1 : 0);
    const char* last = v.data() + v.size();
    std::uint64_t magnitude = 0;
    const auto r = std::from_chars(first, last, magnitude);
    if (first == last || r.ptr != last || (r.ec != std::errc() && r.ec != std::errc::result_out_of_range))
        return option + ": '" + v + "' is not a number";
    const auto tooBig = [&] { return option + ": '" + v + "' is out of range (" + range + ")"; };
    if (r.ec == std::errc::result_out_of_range) return tooBig();
    if (negative) {
        if (magnitude == 0 && lo <= 0) {
            out = 0;
            return {};
        }
        if constexpr (std::is_signed_v<T>) {
            if (magnitude <= std::uint64_t(std::numeric_limits<T>::max()) && -T(magnitude) >= lo) {
                out = -T(magnitude);
                return {};
            }
        }
        return tooBig();
    }
    if (magnitude > std::uint64_t(hi) || T(magnitude) < lo) return tooBig();
    out = T(magnitude);
    return {};
}

// One row per option: its names, the value it takes (none for a switch), its
// help line, and what it does to Options ("" or why the value is refused).
struct Row {
    const char* name;
    const char* alias;  // or nullptr
    const char* value;  // nullptr for a switch
    const char* help;
    std::function<std::string(Options&, const std::string&)> set;
};

const std::vector<Row>& rows() {
    static const std::string eventHelp = "with --record: the game of a kind (" + gameKindList() + ")";
    static const std::vector<Row> table = {
        {"--seed", nullptr, "S", "the random draws of seed S (0 … 2^64−1): the same seed gives the same run, in the window "
         "too, game for game, however busy the computer (a window that falls behind waits rather than skips)",
         [](Options& o, const std::string& v) {
             // The page reads ?seed= with the same parser.
             if (const auto s = parseSeed(v)) {
                 o.seed = *s;
                 return std::string();
             }
             const bool digits = !v.empty() && v != "-" && v.find_first_not_of("0123456789", v.size() > 1 && v[0] == '-' ? 1 : 0) ==
                                 std::string::npos;
             return "--seed: '" + v + "' " + (digits ? "is out of range (0 … 2^64−1)" : "is not a number");
         }},
        {"--speed", nullptr, "X", "the window at 1, 2, 4 or 8 times real time",
         [](Options& o, const std::string& v) -> std::string {
             if (v != "1" && v != "2" && v != "4" && v != "8") return "--speed: '" + v + "' is not 1, 2, 4 or 8";
             o.speed = v[0] - '0';
             return {};
         }},
        {"--mute", nullptr, nullptr, "the window starts with its sound off",
         [](Options& o, const std::string&) {
             o.mute = true;
             return std::string();
         }},
        {"--simulate", nullptr, "N",
         "plays N games (1 … 2^63−1) headless on a virtual clock, with the window's own stages, and prints the board",
         [](Options& o, const std::string& v) {
             std::int64_t n = 0;
             std::string e = readNumber<std::int64_t>("--simulate", v, 1, std::numeric_limits<std::int64_t>::max(),
                                                      "1 … 2^63−1", n);
             if (e.empty()) o.simulate = n;
             return e;
         }},
        {"--exact", nullptr, "N",
         "prints the exact law of a day of N games (1 … 1000000) from Start, worked out from the odds: mean, sd "
         "and quantiles of the final points, the deepest fall, the longest drought and the jackpots, and the "
         "chance to end ahead",
         [](Options& o, const std::string& v) {
             std::int64_t n = 0;
             std::string e = readNumber<std::int64_t>("--exact", v, 1, kMaxExactGames, "1 … 1000000", n);
             if (e.empty()) o.exact = n;
             return e;
         }},
        {"--json", nullptr, nullptr, "with --simulate or --exact: prints the board or the law as one JSON object",
         [](Options& o, const std::string&) {
             o.json = true;
             return std::string();
         }},
        {"--trace", nullptr, "FILE", "with --simulate: writes \"<ms> <stage>\" for every stage tick to FILE",
         [](Options& o, const std::string& v) {
             o.trace = v;
             return std::string();
         }},
        {"--csv", nullptr, "FILE",
         "with --simulate: writes one row per game (with --runs: per run) to FILE; with --exact: each law's "
         "chances and CDF",
         [](Options& o, const std::string& v) {
             o.csv = v;
             return std::string();
         }},
        {"--plot", nullptr, "FILE.png",
         "with --simulate: draws the slump graph and the spins between jackpots into a PNG; with --exact: "
         "each law",
         [](Options& o, const std::string& v) {
             o.plot = v;
             return std::string();
         }},
        {"--runs", nullptr, "R",
         "with --simulate: a study of R runs (1 … 2^63−1) of N games each, summed up beside the exact figures",
         [](Options& o, const std::string& v) {
             std::int64_t n = 0;
             std::string e = readNumber<std::int64_t>("--runs", v, 1, std::numeric_limits<std::int64_t>::max(),
                                                      "1 … 2^63−1", n);
             if (e.empty()) o.runs = n;
             return e;
         }},
        {"--jobs", nullptr, "J", "with --runs: the study on J threads (1 … 1024; every core if not given)",
         [](Options& o, const std::string& v) {
             int n = 0;
             std::string e = readNumber<int>("--jobs", v, 1, 1024, "1 … 1024", n);
             if (e.empty()) o.jobs = n;
             return e;
         }},
        {"--record", nullptr, "FILE",
         "renders a span of a seeded run to FILE.mp4 (H.264, AAC) or FILE.webm (VP9, Opus), with its sound, "
         "headless; needs --seed and --games or --event; prints one line saying what it made",
         [](Options& o, const std::string& v) -> std::string {
             // The container, and so the codecs, come from the extension, in any case.
             if (!clipContainer(v))
                 return "--record: '" + v + "' must end in .mp4 (H.264, AAC) or .webm (VP9, Opus)";
             o.record.file = v;
             return {};
         }},
        {"--games", nullptr, "A-B", "with --record: games A to B, counted from Start as on the board",
         [](Options& o, const std::string& v) -> std::string {
             const auto dash = v.find('-');
             std::int64_t from = 0, to = 0;
             if (dash == std::string::npos ||
                 !readNumber<std::int64_t>("--games", v.substr(0, dash), 1, kMaxGame, "", from).empty() ||
                 !readNumber<std::int64_t>("--games", v.substr(dash + 1), 1, kMaxGame, "", to).empty() || to < from)
                 return "--games: '" + v + "' is not a range A-B with 1 <= A <= B <= " + std::to_string(kMaxGame);
             o.record.games = {from, to};
             return {};
         }},
        {"--event", nullptr, "KIND",
         eventHelp.c_str(),
         [](Options& o, const std::string& v) -> std::string {
             if (!parseGameKind(v)) return "--event: unknown kind '" + v + "' (" + gameKindList() + ")";
             o.record.event = v;
             return {};
         }},
        {"--nth", nullptr, "K", "with --event: the K-th game of the kind (default the first)",
         [](Options& o, const std::string& v) {
             return readNumber<std::int64_t>("--nth", v, 1, std::numeric_limits<std::int64_t>::max(), "1 … 2^63−1",
                                             o.record.nth);
         }},
        {"--from-game", nullptr, "G", "the window opens at game G's start, Start pressed (the games before it played "
         "flat out, as the board shows)",
         [](Options& o, const std::string& v) {
             std::int64_t g = 0;
             std::string e = readNumber<std::int64_t>("--from-game", v, 1, std::numeric_limits<std::int64_t>::max(),
                                                      "1 … 2^63−1", g);
             if (e.empty()) o.fromGame = g;
             return e;
         }},
        {"--from-event", nullptr, "KIND", "the window opens at the start of the first game of a kind (--nth K: the K-th)",
         [](Options& o, const std::string& v) -> std::string {
             if (!parseGameKind(v)) return "--from-event: unknown kind '" + v + "' (" + gameKindList() + ")";
             o.fromEvent = v;
             return {};
         }},
        {"--before", nullptr, "MS", "with --record: starts the clip MS earlier (0 … 60000)",
         [](Options& o, const std::string& v) {
             return readNumber<std::int64_t>("--before", v, 0, kMaxWidenMs, "0 … 60000", o.record.beforeMs);
         }},
        {"--after", nullptr, "MS", "with --record: ends the clip MS later (0 … 60000)",
         [](Options& o, const std::string& v) {
             return readNumber<std::int64_t>("--after", v, 0, kMaxWidenMs, "0 … 60000", o.record.afterMs);
         }},
        {"--long", nullptr, nullptr, "with --record: allows a clip longer than an hour",
         [](Options& o, const std::string&) {
             o.record.allowLong = true;
             return std::string();
         }},
        {"--fps", nullptr, "30|60", "with --record: frames per second (default 60)",
         [](Options& o, const std::string& v) -> std::string {
             if (v != "30" && v != "60") return "--fps: '" + v + "' is not 30 or 60";
             o.record.fps = v == "30" ? 30 : 60;
             return {};
         }},
        {"--scale", nullptr, "1|2", "with --record: 703 × 666 or, painted at twice the pixel ratio, 1406 × 1332",
         [](Options& o, const std::string& v) -> std::string {
             if (v != "1" && v != "2") return "--scale: '" + v + "' is not 1 or 2";
             o.record.scale = v[0] - '0';
             return {};
         }},
        {"--help", "-h", nullptr, "prints this help",
         [](Options& o, const std::string&) {
             o.help = true;
             return std::string();
         }},
    };
    return table;
}

// What each kind of value is called when it is missing.
std::string missing(const Row& r) {
    const std::string v = r.value;
    if (v == "N") return std::string(r.name) + " needs a number of games";
    if (v == "S" || v == "R" || v == "J") return std::string(r.name) + " needs a number";
    if (v == "X") return std::string(r.name) + " needs 1, 2, 4 or 8";
    if (v == "A-B") return std::string(r.name) + " needs a range A-B";
    if (v == "KIND") return std::string(r.name) + " needs a kind (" + gameKindList() + ")";
    if (v == "K" || v == "G") return std::string(r.name) + " needs a number";
    if (v == "MS") return std::string(r.name) + " needs milliseconds";
    if (v == "30|60") return std::string(r.name) + " needs 30 or 60";
    if (v == "1|2") return std::string(r.name) + " needs 1 or 2";
    return std::string(r.name) + " needs a file name";
}

}  // namespace

const char* usage() {
    return "usage: kd [--seed S] [--speed 1|2|4|8] [--mute] [--simulate N [--json] [--trace FILE] [--csv FILE] "
           "[--plot FILE.png] [--runs R [--jobs J]]] [--exact N [--json] [--csv FILE] [--plot FILE.png]] "
           "[--record FILE.mp4|FILE.webm --seed S (--games A-B | --event KIND [--nth K]) [--before MS] [--after MS] "
           "[--long] [--fps 30|60] [--scale 1|2] [--mute]] [--from-game G | --from-event KIND [--nth K]]";
}

const Help& help() {
    static const Help h = [] {
        Help x;
        x.usage = usage();
        x.summary = "digital lottery display of a pachinko machine";
        x.description = {
            "kd shows the digital lottery display of a pachinko machine in one window: three picture reels, "
            "a title, a statistics board and a premium lamp. Press Start and it plays game after game by itself.",
            "With --simulate it runs the same machine headless on a virtual clock, as fast as it can, and prints "
            "the board. Each file it writes is written whole or not at all: a temporary beside the file is renamed "
            "into place once everything was written; a failure, SIGINT, SIGTERM or SIGHUP removes it and leaves "
            "an existing file as it was. With several files, each replaced file keeps a second name until every "
            "rename has succeeded, and is put back if one fails (a file system without hard links cannot keep "
            "that second name). A link is followed, and a replaced file keeps its mode.",
        };
        for (const Row& r : rows()) {
            std::string term = r.name;
            if (r.alias) term += std::string(", ") + r.alias;
            if (r.value) term += std::string(" ") + r.value;
            x.options.push_back({term, r.help});
        }
        x.keys = {
            // The right-click menu lists them too.
            {"D", "data lamp: shows or hides the counter panel beside the window"},
            {"Space", "pause: holds the machine and its sound; Space again resumes"},
            {"+", "faster: ×1, ×2, ×4, ×8 (= works too)"},
            {"-", "slower"},
            {"M", "mute: sound off and on (above ×2 the sound is off anyway)"},
            {"G", "gentle flashing: the title holds lit during a reach instead of flashing (remembered)"},
            {"F1", "read me: opens the read-me"},
            {"Ctrl+Q", "quit (as End and the close box)"},
            {"R", "jump to the next reach (its game's start; stop conditions stop a jump too)"},
            {"J", "jump to the next jackpot"},
        };
        x.exits = {
            {"0", "done"},
            {"1", "the window could not open a display, or its display went away"},
            {"2", "refused before anything ran: bad arguments, or an output that cannot be written "
                  "(the line says which and why)"},
            {"3", "the machine stalled (no progress for 60 s of virtual time); the files hold the run up to there"},
            {"4", "an output could not be written (disk full, I/O error, closed stdout); no file was replaced, or "
                  "every replaced one was put back"},
            {"129, 130, 143", "ended by SIGHUP (a closed terminal), SIGINT (Ctrl-C) or SIGTERM; unfinished files "
                              "removed"},
            {"141", "the reader of a pipe went away (quietly, as by SIGPIPE); unfinished files removed"},
        };
        return x;
    }();
    return h;
}

namespace {
// Fills words into lines of at most 79 columns (counting UTF-8 characters),
// the first line going on after `column` characters already written, the
// next ones indented by `indent`.
std::string wrap(const std::string& text, std::size_t column, std::size_t indent) {
    std::string out;
    std::size_t at = column;
    bool lineStart = true;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        std::size_t width = 0;
        for (unsigned char c : word) width += (c & 0xC0) != 0x80;
        if (!lineStart && at + 1 + width > 79) {
            out += "\n" + std::string(indent, ' ');
            at = indent;
            lineStart = true;
        }
        if (!lineStart) {
            out += ' ';
            ++at;
        }
        out += word;
        at += width;
        lineStart = false;
        start = end + 1;
    }
    return out;
}
}  // namespace

std::string helpText() {
    const Help& h = help();
    std::string s = h.usage + "\n\n";
    for (const std::string& p : h.description) s += wrap(p, 0, 0) + "\n\n";
    auto table = [&](const char* title, const std::vector<HelpRow>& items, std::size_t width) {
        s += std::string(title) + ":\n";
        for (const HelpRow& r : items) {
            s += "  " + r.term;
            s += r.term.size() + 2 < width ? std::string(width - r.term.size() - 2, ' ') : std::string("  ");
            s += wrap(r.text, width, width) + "\n";
        }
    };
    table("options", h.options, 22);
    s += "\n";
    table("window keys", h.keys, 12);
    s += "\n";
    table("exit status", h.exits, 12);
    return s;
}

std::optional<ClipContainer> clipContainer(std::string_view file) {
    auto endsWith = [&](std::string_view ext) {
        if (file.size() <= ext.size()) return false;
        for (std::size_t i = 0; i < ext.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(file[file.size() - ext.size() + i])) != ext[i]) return false;
        return true;
    };
    if (endsWith(".mp4")) return ClipContainer::Mp4;
    if (endsWith(".webm")) return ClipContainer::WebM;
    return std::nullopt;
}

ParseResult parseOptions(const std::vector<std::string>& args) {
    ParseResult res;
    Options& o = res.options;
    auto fail = [&](std::string msg) {
        res.error = std::move(msg);
        return res;
    };
    std::set<std::string> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const Row* row = nullptr;
        for (const Row& r : rows())
            if (a == r.name || (r.alias && a == r.alias)) row = &r;
        if (!row) return fail("unknown option '" + a + "'");
        if (!seen.insert(row->name).second) return fail(std::string(row->name) + " is given twice");
        std::string v;
        if (row->value) {
            if (i + 1 >= args.size() || args[i + 1].empty() || looksLikeOption(args[i + 1])) return fail(missing(*row));
            v = args[++i];
        }
        if (std::string e = row->set(o, v); !e.empty()) return fail(e);
    }
    if (o.fromGame && o.fromEvent) return fail("--from-game and --from-event do not go together");
    if ((o.fromGame || o.fromEvent) && (o.simulate || o.exact || o.record.file))
        return fail("--from-game and --from-event go with the window");
    const bool clipOption = seen.count("--games") || seen.count("--event") || (seen.count("--nth") && !o.fromEvent) ||
                            seen.count("--before") || seen.count("--after") || seen.count("--fps") || seen.count("--scale") ||
                            seen.count("--long");
    if (!o.record.file && clipOption)
        return fail("--games, --event, --nth, --before, --after, --long, --fps and --scale go with --record");
    if (o.record.file) {
        if (o.simulate) return fail("--record and --simulate do not go together");
        if (seen.count("--speed")) return fail("--speed goes with the window, not --record");
        if (!o.seed) return fail("--record needs --seed");
        if (o.record.games.has_value() == o.record.event.has_value())
            return fail("--record needs either --games A-B or --event KIND");
        if (seen.count("--nth") && !o.record.event) return fail("--nth goes with --event");
    }
    if (o.exact) {
        if (o.simulate || o.record.file) return fail("--exact goes alone, without --simulate or --record");
        if (o.seed || o.trace || seen.count("--speed") || o.mute || o.runs || o.jobs)
            return fail("--exact takes only --json, --csv and --plot: the law has no seed, trace or runs");
    }
    if (!o.simulate && !o.exact && (o.json || o.trace || o.csv || o.plot))
        return fail("--json, --trace, --csv and --plot go with --simulate (--json, --csv and --plot with --exact too)");
    if ((o.runs || o.jobs) && !o.simulate) return fail("--runs and --jobs go with --simulate");
    if (o.jobs && !o.runs) return fail("--jobs goes with --runs");
    if (o.runs && o.trace) return fail("--trace follows one run, not a study of --runs");
    // The headless run has no clock to pace and no sound.
    if (o.simulate && (seen.count("--speed") || o.mute)) return fail("--speed and --mute go with the window, not --simulate");
    return res;
}

}  // namespace kd
