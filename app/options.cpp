/*
 * Turns the command line into Options or one error text, and builds the usage and help texts. The
 * table in rows() drives it: each row holds an option's names, its value's placeholder, its help
 * line and the function that checks and stores the value. In parseOptions(), readWords() splits
 * the words, applyValues() calls the rows' functions, and the check functions judge which options
 * go together. In all of these an empty string means accepted, and the first refusal is reported.
 * helpText() lists the same rows, while usage() is separate text to be kept in step by hand.
 */
#include "app/options.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <set>

#include "sim/number.h"
#include "sim/quote.h"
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
    // A lone "-" has one character and gives false, so it goes on as a value and fileName() can
    // refuse it with its own message. "-5" gives false because of the digit, which lets --quit-at
    // -300 be written without an equals sign. The cast is needed because isdigit() is undefined
    // for negative values other than EOF.
    return v.size() > 1 && v[0] == '-' && !std::isdigit(static_cast<unsigned char>(v[1]));
}

// An output's file name. "-" is refused rather than made a file of that
// name: the report itself goes to the standard output, so a file there
// is asked for by name (/dev/stdout), which puts it before the report.
std::string fileName(const char* option, const std::string& v, std::optional<std::string>& out) {
    if (v == "-") return std::string(option) + ": '-' is not a file name (the standard output is /dev/stdout)";
    out = v;
    return {};
}

// Every numeric option reads its value the one way (sim/number.h) and
// says the same things when it is refused.
template <class T>
std::string readNumber(const std::string& option, const std::string& v, T lo, T hi, T& out) {
    // Both bounds are allowed values. Callers that fill an optional read into a local and copy it
    // only when the returned text is empty, so a refused value leaves the option unset.
    switch (readInteger<T>(v, lo, hi, out)) {
        case NumberFault::None: return {};
        case NumberFault::NotANumber: return option + ": " + quote(v) + " is not a number";
        // Leaves the switch for the return below, which needs the bounds for its message.
        case NumberFault::OutOfRange: break;
    }
    // The upper bound goes through an unsigned type because that of --seed, 2^64−1, does not fit a
    // signed one.
    return option + ": " + quote(v) + " is out of range (" +
           rangeText(static_cast<std::int64_t>(lo), static_cast<std::uint64_t>(hi)) + ")";
}

// "+X,-Y", "+X" or "-Y": the bounds of a quit rule.
std::string readQuitRule(const std::string& v, std::optional<QuitRule>& out) {
    // Collected here and copied to `out` only at the end, so a refused value leaves no half-read
    // rule. For "+500,-300" the first round sets win to 500 and moves `from` to 5, the second sets
    // loss to 300 and finds no further comma.
    QuitRule rule;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = v.find(',', from);
        // After a trailing comma, as in "+5,", `from` equals the length: substr() allows that and
        // gives an empty part, which is refused below.
        const std::string part = v.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        // A part that does not start with '+' is aimed at the loss bound for now; the test below
        // refuses it unless its sign is '-'.
        std::optional<std::int64_t>& bound = !part.empty() && part[0] == '+' ? rule.win : rule.loss;
        // The size is tested first, so part[0] exists when it is read. A bound that is already set
        // means the same sign came twice, as in "+5,+6"; this also limits a rule to two parts.
        if (part.size() < 2 || (part[0] != '+' && part[0] != '-') || bound)
            return "--quit-at: " + quote(v) + " is not +X,-Y (X, Y points, either left out)";
        std::int64_t n = 0;
        // The sign is cut off before reading, and the lower limit of 1 rules out a bound of 0.
        // Both bounds are therefore stored as positive amounts, and users of the loss bound must
        // negate it.
        if (std::string e = readNumber<std::int64_t>("--quit-at", part.substr(1), 1, 1000000, n);
            !e.empty())
            return e;
        bound = n;
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    out = rule;
    return {};
}

// One row per option: its names, the value it takes (none for a switch), its
// help line, and what it does to Options ("" or why the value is refused).
struct Row {
    // The name that stands for the option everywhere else: duplicates and has() go by it, even
    // when the user typed the alias.
    const char* name;
    const char* alias;  // or nullptr
    // Besides being shown in the help, this text selects the message in missing(), so a changed
    // placeholder needs a change there as well.
    const char* value;  // nullptr for a switch
    // Not owned: the text must live as long as the table, as a string literal does.
    const char* help;
    // Gets the value as typed, or an empty string for a switch.
    std::function<std::string(Options&, const std::string&)> set;
};

const std::vector<Row>& rows() {
    // Static because the --event row keeps a pointer into this string. It is declared before the
    // table, so it is built before the table and destroyed after it.
    static const std::string eventHelp = "with --record: the game of a kind (" + gameKindList() + ")";
    // Built on the first call and never changed afterwards, so the pointers to rows that findRow()
    // hands out stay valid.
    static const std::vector<Row> table = {
        {"--seed", nullptr, "S", "the random draws of seed S (0 … 2^64−1): the same seed gives the same run, in the window "
         "too, game for game, however busy the computer (a window that falls behind waits rather than skips)",
         [](Options& o, const std::string& v) {
             // The page reads ?seed= with the same number reader.
             std::uint64_t seed = 0;
             // The range covers the whole type, so a number is refused only when it is negative or
             // needs more than 64 bits.
             std::string e = readNumber<std::uint64_t>("--seed", v, 0, UINT64_MAX, seed);
             if (e.empty()) o.seed = seed;
             return e;
         }},
        {"--speed", nullptr, "X", "the window at 1, 2, 4 or 8 times real time",
         [](Options& o, const std::string& v) -> std::string {
             if (v != "1" && v != "2" && v != "4" && v != "8") return "--speed: " + quote(v) + " is not 1, 2, 4 or 8";
             // The test above leaves only one-digit strings, so the first character is the whole
             // number.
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
             std::string e = readNumber<std::int64_t>("--simulate", v, 1, std::numeric_limits<std::int64_t>::max(), n);
             if (e.empty()) o.simulate = n;
             return e;
         }},
        {"--hours", nullptr, "H",
         "plays headless (as --simulate) for H hours of virtual time (0 < H <= 100000, decimals allowed): the day "
         "ends where the first game would start after H hours; with --simulate N as well, also after N games",
         [](Options& o, const std::string& v) {
             double h = 0;
             // from_chars() ignores the locale and stops at the first character it cannot use, so
             // the end pointer has to be compared as well: "5h" reads as 5 but does not reach the
             // end.
             const auto r = std::from_chars(v.data(), v.data() + v.size(), h);
             // Written as !(h > 0) so that "nan", which from_chars() accepts, is refused too: a
             // comparison with NaN is false. Infinity fails the upper limit.
             if (v.empty() || r.ptr != v.data() + v.size() || r.ec != std::errc() || !(h > 0) || h > 100000)
                 return "--hours: " + quote(v) + " is not a number of hours (0 < H <= 100000)";
             // 1.5 hours become 5400000 ms. The limit of 100000 hours gives 3.6e11, far within 64
             // bits.
             o.hoursMs = static_cast<std::int64_t>(std::llround(h * 3600000.0));
             // A tiny positive value such as 1e-9 hours rounds to 0 ms; it is raised to 1 so that
             // the span is never empty.
             if (*o.hoursMs < 1) o.hoursMs = 1;
             return std::string();
         }},
        {"--exact", nullptr, "N",
         "prints the exact law of a day of N games (1 … 1000000) from Start, worked out from the odds: mean, sd "
         "and quantiles of the final points, the deepest fall, the longest drought and the jackpots, the "
         "chance to end ahead (and behind, where ahead rounds to 1) and the first hits of the day; and, not cut "
         "by a day's end, the streaks: a first hit (初当たり) is a jackpot won in normal mode, its streak "
         "(連チャン) is it and every jackpot after it while probability-change mode lasts, which goes on at each "
         "jackpot with the continuation rate; jackpots, points paid and probability-change games per streak, "
         "the spins from Start to the first jackpot and between jackpots (the next one's game included)",
         [](Options& o, const std::string& v) {
             std::int64_t n = 0;
             std::string e = readNumber<std::int64_t>("--exact", v, 1, kMaxExactGames, n);
             if (e.empty()) o.exact = n;
             return e;
         }},
        {"--quit-at", nullptr, "+X,-Y",
         "with --exact N: a quit rule. The day quits at the end of the first game whose points are >= X or <= -Y "
         "(each 1 … 1000000; either may be left out), or after N games; prints the chance of each end, the "
         "expected games and points, and the law of the points at quitting",
         [](Options& o, const std::string& v) { return readQuitRule(v, o.quitAt); }},
        {"--json", nullptr, nullptr, "with --simulate or --exact: prints the board or the law as one JSON object",
         [](Options& o, const std::string&) {
             o.json = true;
             return std::string();
         }},
        {"--trace", nullptr, "FILE", "with --simulate: writes \"<ms> <stage>\" for every stage tick to FILE",
         [](Options& o, const std::string& v) { return fileName("--trace", v, o.trace); }},
        {"--csv", nullptr, "FILE",
         "with --simulate: writes one row per game (with --runs: per run) to FILE, the game's start_ms (virtual, "
         "from the Start click) and duration_ms (to the next game's start) last; with --exact: each law's "
         "values of chance at least 1e-14 (or the law's own error bound, if larger) with their CDF, and one "
         "\"beyond\" row for the rest",
         [](Options& o, const std::string& v) { return fileName("--csv", v, o.csv); }},
        {"--plot", nullptr, "FILE.png",
         "with --simulate: draws the slump graph and the spins between jackpots into a PNG; with --runs: "
         "the runs' figures, streaks and spins between jackpots as histograms under their exact laws; with "
         "--exact: each law",
         [](Options& o, const std::string& v) { return fileName("--plot", v, o.plot); }},
        {"--runs", nullptr, "R",
         "with --simulate: a study of R runs (1 … 2^63−1) of N games each, summed up beside the exact figures: "
         "standard errors from the exact law where it is known (a quantile's from the law of its rank among the "
         "runs), ! where a figure is more than 4 of them off (a mean judged from 10 runs, an sd from 30), and "
         "games and points per hour of virtual time. Figures: final points, deepest fall, longest drought, "
         "jackpots, pc jackpots and first hits per run; jackpots per streak and spins between jackpots over "
         "every streak and spell the runs began, each played on past the day's end to its own end",
         [](Options& o, const std::string& v) {
             std::int64_t n = 0;
             std::string e = readNumber<std::int64_t>("--runs", v, 1, std::numeric_limits<std::int64_t>::max(), n);
             if (e.empty()) o.runs = n;
             return e;
         }},
        {"--jobs", nullptr, "J", "with --runs: the study on J threads (1 … 1024; every core if not given)",
         [](Options& o, const std::string& v) {
             int n = 0;
             std::string e = readNumber<int>("--jobs", v, 1, 1024, n);
             if (e.empty()) o.jobs = n;
             return e;
         }},
        {"--record", nullptr, "FILE",
         "renders a span of a seeded run to FILE.mp4 (H.264, AAC) or FILE.webm (VP9, Opus), with its sound, "
         "headless; needs --seed and --games or --event; prints one line saying what it made",
         [](Options& o, const std::string& v) -> std::string {
             // The container, and so the codecs, come from the extension, in any case.
             if (!clipContainer(v))
                 return "--record: " + quote(v) + " must end in .mp4 (H.264, AAC) or .webm (VP9, Opus)";
             o.record.file = v;
             return {};
         }},
        {"--games", nullptr, "A-B", "with --record: games A to B, counted from Start as on the board",
         [](Options& o, const std::string& v) -> std::string {
             // The first dash divides the range: "5-10" gives "5" and "10".
             const auto dash = v.find('-');
             std::int64_t from = 0, to = 0;
             // The conditions stop at the first failure, so `to < from` is compared only once both
             // numbers have been read. The texts from readNumber() are dropped in favour of one
             // message that shows the whole range.
             if (dash == std::string::npos ||
                 !readNumber<std::int64_t>("--games", v.substr(0, dash), 1, kMaxGame, from).empty() ||
                 !readNumber<std::int64_t>("--games", v.substr(dash + 1), 1, kMaxGame, to).empty() || to < from)
                 return "--games: " + quote(v) + " is not a range A-B with 1 <= A <= B <= " + std::to_string(kMaxGame);
             o.record.games = {from, to};
             return {};
         }},
        {"--event", nullptr, "KIND",
         eventHelp.c_str(),
         [](Options& o, const std::string& v) -> std::string {
             if (!parseGameKind(v)) return "--event: unknown kind " + quote(v) + " (" + gameKindList() + ")";
             // parseGameKind() only checks the name here; what is kept is the text, which has to
             // be parsed again where it is used.
             o.record.event = v;
             return {};
         }},
        {"--nth", nullptr, "K", "with --event: the K-th game of the kind (default the first)",
         [](Options& o, const std::string& v) {
             // Written straight into the field, which has a default and so cannot show whether the
             // option was given. checkClip() asks has() for that. The same field serves --event
             // and --from-event.
             return readNumber<std::int64_t>("--nth", v, 1, std::numeric_limits<std::int64_t>::max(), o.record.nth);
         }},
        {"--from-game", nullptr, "G", "the window opens at game G's start, Start pressed (the games before it played "
         "flat out, as the board shows)",
         [](Options& o, const std::string& v) {
             std::int64_t g = 0;
             std::string e = readNumber<std::int64_t>("--from-game", v, 1, std::numeric_limits<std::int64_t>::max(), g);
             if (e.empty()) o.fromGame = g;
             return e;
         }},
        {"--from-event", nullptr, "KIND", "the window opens at the start of the first game of a kind (--nth K: the K-th)",
         [](Options& o, const std::string& v) -> std::string {
             if (!parseGameKind(v)) return "--from-event: unknown kind " + quote(v) + " (" + gameKindList() + ")";
             o.fromEvent = v;
             return {};
         }},
        {"--before", nullptr, "MS", "with --record: starts the clip MS earlier (0 … 60000)",
         [](Options& o, const std::string& v) {
             // Read in place as well; 0 is allowed and widens nothing.
             return readNumber<std::int64_t>("--before", v, 0, kMaxWidenMs, o.record.beforeMs);
         }},
        {"--after", nullptr, "MS", "with --record: ends the clip MS later (0 … 60000)",
         [](Options& o, const std::string& v) {
             return readNumber<std::int64_t>("--after", v, 0, kMaxWidenMs, o.record.afterMs);
         }},
        {"--long", nullptr, nullptr, "with --record: allows a clip longer than an hour",
         [](Options& o, const std::string&) {
             o.record.allowLong = true;
             return std::string();
         }},
        {"--fps", nullptr, "30|60", "with --record: frames per second (default 60)",
         [](Options& o, const std::string& v) -> std::string {
             if (v != "30" && v != "60") return "--fps: " + quote(v) + " is not 30 or 60";
             // Only "30" and "60" get this far, so what is not 30 is 60.
             o.record.fps = v == "30" ? 30 : 60;
             return {};
         }},
        {"--scale", nullptr, "1|2", "with --record: 703 × 666 or, painted at twice the pixel ratio, 1406 × 1332",
         [](Options& o, const std::string& v) -> std::string {
             if (v != "1" && v != "2") return "--scale: " + quote(v) + " is not 1 or 2";
             o.record.scale = v[0] - '0';
             return {};
         }},
        {"--version", nullptr, nullptr, "prints the program's name and version",
         [](Options& o, const std::string&) {
             o.version = true;
             return std::string();
         }},
        {"--days", nullptr, nullptr,
         "prints the record of days the window keeps (one row per day, then the lifetime totals and the kinds "
         "seen); with --json as one JSON object, with --csv FILE one row per day to FILE",
         [](Options& o, const std::string&) {
             o.days = true;
             return std::string();
         }},
        {"--forget", nullptr, nullptr, "with --days: clears the record of days, after asking",
         [](Options& o, const std::string&) {
             o.forget = true;
             return std::string();
         }},
        {"--yes", nullptr, nullptr, "with --forget: without asking",
         [](Options& o, const std::string&) {
             o.yes = true;
             return std::string();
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
    // Needs a row that takes a value: a std::string made from a null pointer is undefined.
    // readWords() calls this only after it has tested row->value.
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
    return "usage: kd [--seed S] [--speed 1|2|4|8] [--mute] [--simulate N | --hours H [--json] [--trace FILE] [--csv FILE] "
           "[--plot FILE.png] [--runs R [--jobs J]]] [--exact N [--quit-at +X,-Y] [--json] [--csv FILE] [--plot FILE.png]] "
           "[--record FILE.mp4|FILE.webm --seed S (--games A-B | --event KIND [--nth K]) [--before MS] [--after MS] "
           "[--long] [--fps 30|60] [--scale 1|2] [--mute]] [--from-game G | --from-event KIND [--nth K]] "
           "[--days [--json] [--csv FILE] | --days --forget [--yes]]";
}

// The two literals are joined at compile time, so KD_VERSION must expand to a string literal.
const char* version() { return "kd " KD_VERSION; }

// Built once, on the first call; the reference stays valid until the program ends.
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
            "An option's value is the next word or follows an equals sign: --seed 5 and --seed=5 are the same.",
        };
        // Follows the order of the table, so moving a row moves its help line. The terms come out
        // as "--help, -h" for an alias and "--seed S" for a value.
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
            {"G", "gentle flashing: no light flashes more than three times a second, at any speed (remembered)"},
            {"Z", "fit the screen: a window too big for the screen drawn smaller, all in proportion; Z again for "
                  "the full size (remembered)"},
            {"P", "previous days: the record of days in a panel beside the window; the menu's \"Record days\" "
                  "turns the record off and on (remembered)"},
            {"F1", "read me: opens the read-me"},
            {"Ctrl+Q", "quit (as End and the close box)"},
            {"R", "jump to the next reach (its game's start; stop conditions stop a jump too)"},
            {"J", "jump to the next jackpot"},
        };
        // These statuses are written out by hand and have to follow the exit constants. The
        // three-digit ones are 128 plus the signal's number: 1 for SIGHUP, 2 for SIGINT, 15 for
        // SIGTERM and 13 for SIGPIPE.
        x.exits = {
            {"0", "done; the window ends so too on SIGINT, SIGTERM or SIGHUP, which close it as End does"},
            {"1", "the window could not open a display, or its display went away"},
            {"2", "refused before anything ran: bad arguments, or an output that cannot be written "
                  "(the line says which and why)"},
            {"3", "the machine stalled (no progress for 60 s of virtual time); the files hold the run up to there"},
            {"4", "an output could not be written or made (disk full, I/O error, closed stdout, a plot or a clip that "
                  "could not be drawn); no file was replaced, or every replaced one was put back"},
            {"5", "out of memory or threads during the run (the line says which); no file was replaced"},
            {"129, 130, 143", "the headless runs and clips ended by SIGHUP (a closed terminal), SIGINT (Ctrl-C) or "
                              "SIGTERM; unfinished files removed. A signal ignored when kd started (nohup, a "
                              "script's background job) stays ignored"},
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
    // The column reached so far, in characters and not bytes.
    std::size_t at = column;
    // True while no word stands on the current line: the next word then gets no space before it
    // and no line break.
    bool lineStart = true;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        std::size_t width = 0;
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted: "×" is two
        // bytes and adds 1.
        for (unsigned char c : word) width += (c & 0xC0) != 0x80;
        // The 1 is the space before the word. At column 75 a word of 3 still fits, ending at 79,
        // while one of 4 goes to the next line. A word too long for any line is put on a line of
        // its own and not split, because a line without words is never broken.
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
        // Steps over the space. After the last word this is one past the end of the text, which
        // ends the loop.
        start = end + 1;
    }
    return out;
}
}  // namespace

std::string helpText() {
    const Help& h = help();
    std::string s = h.usage + "\n\n";
    for (const std::string& p : h.description) s += wrap(p, 0, 0) + "\n\n";
    // Appends a titled table to `s`, with the texts starting at column `width`. The blank lines
    // between tables are left to the caller.
    auto table = [&](const char* title, const std::vector<HelpRow>& items, std::size_t width) {
        s += std::string(title) + ":\n";
        for (const HelpRow& r : items) {
            s += "  " + r.term;
            // "--mute" takes 8 columns with its indent, so 14 spaces bring it to 22. A term that
            // reaches the column, such as "129, 130, 143" at width 12, gets two spaces. The sizes
            // are added before comparing because the subtraction is unsigned and would wrap around
            // for such a term.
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

// Goes by the end of the name alone, without opening the file: "Run.MP4" is Mp4, and a name with
// neither extension gives an empty result.
std::optional<ClipContainer> clipContainer(std::string_view file) {
    auto endsWith = [&](std::string_view ext) {
        // Also refuses a name that is nothing but the extension, and keeps the index in the loop
        // from going below 0.
        if (file.size() <= ext.size()) return false;
        // Only the file's characters are lowered, so `ext` must be given in lower case.
        for (std::size_t i = 0; i < ext.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(file[file.size() - ext.size() + i])) != ext[i]) return false;
        return true;
    };
    if (endsWith(".mp4")) return ClipContainer::Mp4;
    if (endsWith(".webm")) return ClipContainer::WebM;
    return std::nullopt;
}

namespace {

// One option as given: its row and its value ("" for a switch).
struct Given {
    // Points into the static table of rows(); nothing to free.
    const Row* row;
    std::string value;
};

// Names must match in full: a shortened "--sim" finds nothing. Returns null for an unknown name.
const Row* findRow(std::string_view name) {
    for (const Row& r : rows())
        if (name == r.name || (r.alias && name == r.alias)) return &r;
    return nullptr;
}

// The words of the command line as options and their values: "--opt value"
// or "--opt=value"; each option at most once. "" or why the words are refused.
std::string readWords(const std::vector<std::string>& args, std::vector<Given>& given) {
    // Holds views of the rows' names and not of the words typed, so --help and -h together count
    // as the same option given twice.
    std::set<std::string_view> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The rfind() from position 0 tests whether the word starts with "--". Only such words are
        // split, and at the first '=', so a value may contain further ones: "--csv=a=b" names the
        // file "a=b".
        const std::size_t eq = a.rfind("--", 0) == 0 ? a.find('=') : std::string::npos;
        // In "--seed=5" the sign is at 6, so "--seed" is looked up. The view is made before
        // substr() to avoid copying the word.
        const Row* row = findRow(eq == std::string::npos ? std::string_view(a) : std::string_view(a).substr(0, eq));
        if (!row) return "unknown option " + quote(eq == std::string::npos ? a : a.substr(0, eq));
        if (!seen.insert(row->name).second) return std::string(row->name) + " is given twice";
        Given g{row, {}};
        if (eq != std::string::npos) {
            // Joined by '=', the value is whatever follows, even "-5" or "-".
            if (!row->value) return std::string(row->name) + " takes no value";
            g.value = a.substr(eq + 1);
            // "--csv=" with nothing after the sign counts as a missing value, not as an empty one.
            if (g.value.empty()) return missing(*row);
        } else if (row->value) {
            // The index is tested first, so that args[i + 1] exists when the other two conditions
            // read it. An empty word, as from "" in a shell, counts as missing too.
            if (i + 1 >= args.size() || args[i + 1].empty() || looksLikeOption(args[i + 1])) return missing(*row);
            // Moves past the value, which would otherwise be read as the next option.
            g.value = args[++i];
        }
        // `given` keeps what was read before a refused word; parseOptions() relies on that to find
        // earlier errors.
        given.push_back(std::move(g));
    }
    return {};
}

// Each value into Options, in the order given; "" or the first refused.
std::string applyValues(const std::vector<Given>& given, Options& o) {
    // Stops at the first refusal, with the values before it already stored, so `o` is incomplete
    // whenever a text is returned.
    for (const Given& g : given)
        if (std::string e = g.row->set(o, g.value); !e.empty()) return e;
    return {};
}

// Tells whether an option was typed, for fields that have a default: --fps 60 leaves the same
// value as no --fps at all. It compares full names, so an alias would not be found under its short
// form.
bool has(const std::vector<Given>& given, std::string_view name) {
    for (const Given& g : given)
        if (name == g.row->name) return true;
    return false;
}

// Which options go together: "" or the first pair that does not.
std::string checkJumps(const Options& o, const std::vector<Given>&) {
    // The second parameter is unused; it gives this check the same type as the others, which the
    // list in parseOptions() needs.
    if (o.fromGame && o.fromEvent) return "--from-game and --from-event do not go together";
    if ((o.fromGame || o.fromEvent) && (o.simulate || o.exact || o.record.file || o.days || o.hoursMs))
        return "--from-game and --from-event go with the window";
    return {};
}

std::string checkClip(const Options& o, const std::vector<Given>& given) {
    // --nth goes with --from-event too.
    bool clipOption = has(given, "--nth") && !o.fromEvent;
    for (const char* n : {"--games", "--event", "--before", "--after", "--fps", "--scale", "--long"})
        clipOption = clipOption || has(given, n);
    // Stray clip options are reported first; without --record there is then nothing left to check
    // here.
    if (!o.record.file && clipOption)
        return "--games, --event, --nth, --before, --after, --long, --fps and --scale go with --record";
    if (!o.record.file) return {};
    if (o.simulate) return "--record and --simulate do not go together";
    if (has(given, "--speed")) return "--speed goes with the window, not --record";
    if (!o.seed) return "--record needs --seed";
    // Equal means both or neither was given, and exactly one is needed to say which span the clip
    // shows.
    if (o.record.games.has_value() == o.record.event.has_value()) return "--record needs either --games A-B or --event KIND";
    // Reached with --games, where there is no kind whose K-th game could be counted.
    if (has(given, "--nth") && !o.record.event) return "--nth goes with --event";
    return {};
}

// --hours with --exact is not covered here; checkTime() refuses it.
std::string checkExact(const Options& o, const std::vector<Given>& given) {
    if (!o.exact) return {};
    if (o.simulate || o.record.file) return "--exact goes alone, without --simulate or --record";
    if (o.seed || o.trace || has(given, "--speed") || o.mute || o.runs || o.jobs)
        return "--exact takes only --json, --csv and --plot: the law has no seed, trace or runs";
    return {};
}

std::string checkDays(const Options& o, const std::vector<Given>& given) {
    // These two tests come before the return for a missing --days, or a stray --forget or --yes
    // would pass unnoticed. Together they make --yes require --days as well.
    if (o.forget && !o.days) return "--forget goes with --days";
    if (o.yes && !o.forget) return "--yes goes with --forget";
    if (!o.days) return {};
    if (o.simulate || o.exact || o.record.file || o.seed || o.trace || o.plot || has(given, "--speed") || o.mute ||
        o.runs || o.jobs || o.hoursMs)
        return "--days takes only --json, --csv, --forget and --yes";
    // days() returns from its forgetting branch before it opens an output, so a --csv file would
    // never be written.
    if (o.forget && (o.json || o.csv)) return "--forget prints nothing: no --json or --csv";
    return {};
}

std::string checkTime(const Options& o, const std::vector<Given>&) {
    if (o.quitAt && !o.exact) return "--quit-at goes with --exact";
    // --hours without --simulate is accepted here, because parseOptions() supplies the number of
    // games afterwards.
    if (o.hoursMs && (o.exact || o.record.file)) return "--hours goes with --simulate, not --exact or --record";
    return {};
}

std::string checkReports(const Options& o, const std::vector<Given>& given) {
    if (o.days) return {};  // checkDays said what goes with it
    // By now --hours alone has set `simulate`, so "--hours 2 --json" passes.
    if (!o.simulate && !o.exact && (o.json || o.trace || o.csv || o.plot))
        return "--json, --trace, --csv and --plot go with --simulate (--json, --csv and --plot with --exact too)";
    if ((o.runs || o.jobs) && !o.simulate) return "--runs and --jobs go with --simulate";
    // Comes after the test for --simulate, so "--jobs 4" alone is told about --simulate first.
    if (o.jobs && !o.runs) return "--jobs goes with --runs";
    if (o.runs && o.trace) return "--trace follows one run, not a study of --runs";
    // The headless run has no clock to pace and no sound.
    if (o.simulate && (has(given, "--speed") || o.mute)) return "--speed and --mute go with the window, not --simulate";
    return {};
}

}  // namespace

ParseResult parseOptions(const std::vector<std::string>& args) {
    ParseResult res;
    std::vector<Given> given;
    // A word refused, or a value before it: whichever comes first on the line.
    const std::string wordError = readWords(args, given);
    // `given` holds only options that stand before the refused word, so an error in one of their
    // values comes earlier on the line and wins: "--speed 3 --bogus" reports --speed.
    res.error = applyValues(given, res.options);
    if (res.error.empty()) res.error = wordError;
    // Each check runs only while there is no error, so the order of this list decides which of
    // several conflicts is reported.
    for (auto check : {checkJumps, checkClip, checkExact, checkDays, checkTime})
        if (res.error.empty()) res.error = check(res.options, given);
    // --hours alone: as many games as the hours hold.
    if (res.options.hoursMs && !res.options.simulate) res.options.simulate = std::numeric_limits<std::int64_t>::max();
    // Kept out of the list above because it must see the number of games that --hours has just
    // filled in; before that, --json with --hours alone would be refused.
    if (res.error.empty()) res.error = checkReports(res.options, given);
    // With an error set, the options may be partly filled, so callers must look at `error` first,
    // as main() does.
    return res;
}

}  // namespace kd
